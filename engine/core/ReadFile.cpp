#include "engine/core/ReadFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace engine {

std::string ByteSizeText(std::size_t bytes) {
  if (bytes >= (1u << 20) && bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
  if (bytes >= (1u << 10) && bytes % (1u << 10) == 0) return std::to_string(bytes >> 10) + " KiB";
  return std::to_string(bytes) + " bytes";
}

ReadFileResult ReadRegularFile(const std::filesystem::path& file, std::size_t maxBytes) {
  using Status = ReadFileResult::Status;
  ReadFileResult r;
  auto fail = [&](Status status, std::string error) {
    r.status = status;
    r.error = std::move(error);
    r.text.clear();
    return r;
  };
  // O_NONBLOCK: opening a FIFO must not wait for a writer; it is refused just below.
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    const int e = errno;
    if (e == ENOENT || e == ENOTDIR) return fail(Status::Missing, "no such file");
    return fail(Status::Failed, std::system_category().message(e));
  }
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0) return fail(Status::Failed, std::system_category().message(errno));
  if (!S_ISREG(st.st_mode)) return fail(Status::NotRegular, "not a regular file");
  if (st.st_size > 0 && static_cast<std::size_t>(st.st_size) > maxBytes)
    return fail(Status::TooLarge, "larger than " + ByteSizeText(maxBytes));
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail(Status::Failed, std::system_category().message(errno));
    if (n == 0) break;
    // The file may grow while it is read.
    if (r.text.size() + static_cast<std::size_t>(n) > maxBytes)
      return fail(Status::TooLarge, "larger than " + ByteSizeText(maxBytes));
    r.text.append(buffer, static_cast<std::size_t>(n));
  }
  return r;
}

}  // namespace engine
