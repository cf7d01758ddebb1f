#include "framework/savable/FileInterface.h"

#include "engine/platform/WriterTempFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>
#include <system_error>

namespace Template::Scripts::Savable {

namespace {

[[noreturn]] void Fail(int error, const std::string& what) {
  throw std::system_error(error, std::generic_category(), what);
}

class Fd {
 public:
  explicit Fd(int fd) : _fd(fd) {}
  ~Fd() {
    if (_fd >= 0) ::close(_fd);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return _fd; }
  // Closes now, reporting the error that close() can carry for written data.
  int Close() {
    const int r = ::close(_fd);
    _fd = -1;
    return r == 0 ? 0 : errno;
  }

 private:
  int _fd;
};

std::string ParentDirectory(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::atomic<unsigned> g_tempCounter{0};

}  // namespace

std::vector<std::uint8_t> SystemReadFileInterface::ReadBytes(const std::string& filePath) {
  Fd fd(::open(filePath.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) {
    const int e = errno;
    if (e == ENOENT || e == ENOTDIR) return {};
    Fail(e, "cannot open save file " + filePath);
  }
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) Fail(errno, "cannot stat save file " + filePath);
  if (S_ISDIR(st.st_mode)) Fail(EISDIR, "save file path is a directory: " + filePath);

  std::vector<std::uint8_t> bytes(st.st_size > 0 ? static_cast<std::size_t>(st.st_size) : 0);
  std::size_t used = 0;
  for (;;) {
    if (used == bytes.size()) bytes.resize(bytes.size() + 4096);  // the file may have grown
    const ssize_t n = ::read(fd.get(), bytes.data() + used, bytes.size() - used);
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail(errno, "cannot read save file " + filePath);
    }
    if (n == 0) break;
    used += static_cast<std::size_t>(n);
  }
  bytes.resize(used);
  return bytes;
}

void SystemReadFileInterface::RemoveStaleTemporaryFiles(const std::string& filePath) {
  engine::platform::RemoveStaleWriterTempFiles(filePath);
}

void SystemReadFileInterface::WriteBytes(const std::string& filePath, std::span<const std::uint8_t> bytes) {
  std::string temp;
  int fdNumber = -1;
  for (int attempt = 0; attempt < 100 && fdNumber < 0; ++attempt) {
    temp = engine::platform::WriterTempPrefix(filePath) + std::to_string(g_tempCounter++);
    fdNumber = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fdNumber < 0 && errno != EEXIST) Fail(errno, "cannot create temporary file " + temp);
  }
  if (fdNumber < 0) Fail(EEXIST, "cannot create a temporary file beside " + filePath);
  Fd fd(fdNumber);

  // From here on every failure removes the temporary file.
  const auto fail = [&](int error, const std::string& what) {
    ::unlink(temp.c_str());
    Fail(error, what);
  };

  // Keep the permissions of the file being replaced.
  struct stat old {};
  if (::stat(filePath.c_str(), &old) == 0 && ::fchmod(fd.get(), old.st_mode & 07777) != 0)
    fail(errno, "cannot set the mode of " + temp);

  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd.get(), bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail(errno, "cannot write " + temp);
    }
    done += static_cast<std::size_t>(n);
  }
  if (::fsync(fd.get()) != 0) fail(errno, "cannot flush " + temp);
  if (const int e = fd.Close(); e != 0) fail(e, "cannot close " + temp);
  if (::rename(temp.c_str(), filePath.c_str()) != 0) fail(errno, "cannot replace " + filePath);

  // Make the rename itself durable. Some file systems cannot sync a directory (EINVAL).
  const std::string dir = ParentDirectory(filePath);
  Fd dirFd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dirFd.get() < 0) Fail(errno, "cannot open directory " + dir);
  if (::fsync(dirFd.get()) != 0 && errno != EINVAL) Fail(errno, "cannot flush directory " + dir);
}

}  // namespace Template::Scripts::Savable
