#include "engine/platform/WriterTempFiles.h"

#include "engine/core/WriteFile.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <string_view>
#include <system_error>

namespace engine::platform {

namespace fs = std::filesystem;

std::string WriterTempPrefix(const fs::path& file) { return engine::WriterTempPrefix(file); }

namespace {

// The pid in "<name>.tmp-<pid>-…", or 0 when `entry` is no temporary name of `name`.
pid_t WriterOf(std::string_view entry, std::string_view name) {
  constexpr std::string_view kTmp = ".tmp-";
  if (entry.size() <= name.size() + kTmp.size() || entry.substr(0, name.size()) != name ||
      entry.substr(name.size(), kTmp.size()) != kTmp)
    return 0;
  std::string_view rest = entry.substr(name.size() + kTmp.size());
  long long pid = 0;
  auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), pid);
  if (ec != std::errc{} || end == rest.data() || end == rest.data() + rest.size() || *end != '-' || pid <= 0 ||
      pid != static_cast<pid_t>(pid))
    return 0;
  return static_cast<pid_t>(pid);
}

bool ProcessHasEnded(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

}  // namespace

int RemoveStaleWriterTempFiles(const fs::path& file) {
  const std::string name = file.filename().string();
  fs::path dir = file.parent_path();
  if (dir.empty()) dir = ".";
  const pid_t self = ::getpid();
  int removed = 0;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string entry = it->path().filename().string();
    const pid_t writer = WriterOf(entry, name);
    if (writer == 0 || writer == self || !ProcessHasEnded(writer)) continue;
    std::error_code typeError;
    if (it->symlink_status(typeError).type() != fs::file_type::regular) continue;  // never a link or a folder
    std::error_code removeError;
    if (fs::remove(it->path(), removeError)) ++removed;
  }
  return removed;
}

}  // namespace engine::platform
