#include "engine/platform/DataDir.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "engine/core/Log.h"

namespace engine::platform {

namespace {

constexpr const char* kAppName = "heli-rescue";

struct State {
  std::mutex mutex;
  std::optional<std::filesystem::path> explicitDir;
  std::set<std::filesystem::path> reportedFailures;  // paths whose creation failure was logged
  std::atomic<std::uint64_t> generation{0};
};

State& state() {
  static State s;
  return s;
}

std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

std::filesystem::path homeDir() {
  if (auto home = env("HOME"); !home.empty()) return home;
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buf(size > 0 ? static_cast<std::size_t>(size) : 16384);
  passwd pw{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_dir &&
      found->pw_dir[0] != '\0')
    return found->pw_dir;
  return {};
}

// The per-user default, as SDL computes its pref path on Linux.
std::filesystem::path defaultDir() {
  if (auto xdg = env("XDG_DATA_HOME"); !xdg.empty()) return std::filesystem::path(xdg) / kAppName;
  if (auto home = homeDir(); !home.empty()) return home / ".local" / "share" / kAppName;
  std::error_code ec;
  auto cwd = std::filesystem::current_path(ec);
  return (ec ? std::filesystem::path(".") : cwd) / kAppName;
}

}  // namespace

void SetDataDir(std::filesystem::path dir) {
  std::optional<std::filesystem::path> next;
  if (!dir.empty()) {
    std::error_code ec;
    auto abs = std::filesystem::absolute(dir, ec);
    next = (ec ? dir : abs).lexically_normal();
  }
  auto& s = state();
  std::lock_guard lock(s.mutex);
  if (next == s.explicitDir) return;
  s.explicitDir = std::move(next);
  s.generation.fetch_add(1, std::memory_order_acq_rel);
}

std::filesystem::path DataDir() {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  std::filesystem::path dir = s.explicitDir ? *s.explicitDir : defaultDir();
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec && s.reportedFailures.insert(dir).second)
    log::error("data dir: cannot create {}: {}", dir.string(), ec.message());
  return dir;
}

std::uint64_t DataDirGeneration() { return state().generation.load(std::memory_order_acquire); }

DataDirLock::~DataDirLock() { Release(); }

void DataDirLock::Release() {
  if (fd_ >= 0) ::close(fd_);  // closing the last descriptor lets the lock go
  fd_ = -1;
}

DataDirLock::Result DataDirLock::Acquire(const std::filesystem::path& dir, std::string& why) {
  Release();
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec || !std::filesystem::is_directory(dir, ec)) {
    why = "cannot make the data directory " + dir.string() + (ec ? ": " + ec.message() : ": it is not a directory");
    return Result::Unwritable;
  }
  const std::filesystem::path file = dir / ".lock";
  // O_NOFOLLOW | O_NONBLOCK: a link or a FIFO put in its place is neither followed nor waited on.
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0666);
  if (fd < 0) {
    why = "cannot write in the data directory " + dir.string() + ": " + std::system_category().message(errno);
    return Result::Unwritable;
  }
  // A file cannot tell whether this process may write beside it (root may, whatever the mode): a
  // write access check on the directory says so for everyone else.
  if (::access(dir.c_str(), W_OK) != 0) {
    ::close(fd);
    why = "cannot write in the data directory " + dir.string() + ": " + std::system_category().message(errno);
    return Result::Unwritable;
  }
  int r;
  do r = ::flock(fd, LOCK_EX | LOCK_NB);
  while (r != 0 && errno == EINTR);
  if (r != 0) {
    const int e = errno;
    ::close(fd);
    if (e == EWOULDBLOCK) {
      why = "another game is running on the data directory " + dir.string();
      return Result::Busy;
    }
    why = "cannot lock the data directory " + dir.string() + ": " + std::system_category().message(e);
    return Result::Unsupported;
  }
  fd_ = fd;
  return Result::Locked;
}

}  // namespace engine::platform
