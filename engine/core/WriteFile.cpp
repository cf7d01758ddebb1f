/*
 * Replaces a file so that its name leads to either the old content or the complete new content.
 * Open creates a temporary file beside the target, Write and WriteAt fill it and remember the
 * first error, and Commit flushes it and renames it over the target. Until that rename succeeds
 * the target is untouched, and Discard, which the destructor also runs, removes the temporary
 * file.
 */
#include "engine/core/WriteFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <system_error>

namespace engine {

namespace fs = std::filesystem;

namespace {

// Atomic, so threads writing at once get different names; the process id in the prefix separates
// processes.
std::atomic<unsigned> g_tempCounter{0};

std::string ErrnoText(int error) { return std::system_category().message(error); }

fs::path FolderOf(const fs::path& file) {
  fs::path dir = file.parent_path();
  // A bare name such as "a.txt" has an empty parent path, which stands for the current folder.
  return dir.empty() ? fs::path(".") : dir;
}

}  // namespace

std::string WriterTempPrefix(const fs::path& file) {
  // In process 42, "a.txt" gives "a.txt.tmp-42-", and Open appends the counter. Staying in the
  // target's folder matters because rename cannot cross file systems.
  return file.string() + ".tmp-" + std::to_string(::getpid()) + "-";
}

// Returns the reason for refusal, or an empty string when the target is acceptable. stat follows
// links, so a link to a regular file passes; the rename then replaces the link itself.
std::string RefusedWriteTarget(const fs::path& target) {
  if (target.empty()) return "no file name";
  struct stat st {};
  if (::stat(target.c_str(), &st) != 0) {
    const int e = errno;
    if (e == ENOENT) {
      // A new file (or a dangling link, which the rename replaces), in a folder that must exist.
      struct stat dir {};
      if (::stat(FolderOf(target).c_str(), &dir) != 0) return "its folder " + FolderOf(target).string() + " does not exist";
      if (!S_ISDIR(dir.st_mode)) return "its folder " + FolderOf(target).string() + " is not a folder";
      return {};
    }
    return ErrnoText(e);
  }
  if (S_ISDIR(st.st_mode)) return "exists and is not a regular file (a folder)";
  if (!S_ISREG(st.st_mode)) return "exists and is not a regular file";
  return {};
}

AtomicFile::~AtomicFile() { Discard(); }

bool AtomicFile::Open(const fs::path& target, std::string& why) {
  // Drops an unfinished earlier file, so one object can be opened repeatedly.
  Discard();
  error_ = 0;
  failure_ = 0;
  if (std::string refused = RefusedWriteTarget(target); !refused.empty()) {
    why = target.string() + ": " + refused;
    struct stat st {};
    failure_ = ::stat(target.c_str(), &st) == 0 ? EEXIST : ENOENT;
    return false;
  }
  target_ = target;
  for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
    temp_ = WriterTempPrefix(target) + std::to_string(g_tempCounter++);
    // O_EXCL fails on an existing name instead of reusing that file; the loop then tries the next
    // counter value.
    fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ < 0 && errno != EEXIST) {
      const int e = errno;
      failure_ = e;
      why = target.string() + ": cannot create a file in " + FolderOf(target).string() + ": " + ErrnoText(e);
      temp_.clear();
      return false;
    }
  }
  if (fd_ < 0) {
    failure_ = EEXIST;
    why = target.string() + ": cannot create a temporary file beside it";
    temp_.clear();
    return false;
  }
  return true;
}

void AtomicFile::Write(const void* data, std::size_t size) {
  // After the first error further writes do nothing, so callers may skip checks and learn of it
  // from Commit.
  if (fd_ < 0 || error_ != 0) return;
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::write(fd_, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A return of 0 counts as an I/O error; retrying it could loop forever.
      error_ = n < 0 ? errno : EIO;
      return;
    }
    // A write may be partial: if 6 of 10 bytes were taken, the next turn sends the other 4.
    p += n;
    size -= static_cast<std::size_t>(n);
  }
}

void AtomicFile::WriteAt(std::size_t offset, const void* data, std::size_t size) {
  if (fd_ < 0 || error_ != 0) return;
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    // pwrite leaves the file position alone, so a later Write continues where the last Write
    // ended.
    const ssize_t n = ::pwrite(fd_, p, size, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error_ = n < 0 ? errno : EIO;
      return;
    }
    p += n;
    offset += static_cast<std::size_t>(n);
    size -= static_cast<std::size_t>(n);
  }
}

bool AtomicFile::Commit(std::string& why) {
  if (fd_ < 0) {
    failure_ = EBADF;
    why = target_.string() + ": not open for writing";
    return false;
  }
  // The error is passed in, read from errno before Discard's own calls can overwrite it.
  const auto fail = [&](const char* step, int error) {
    failure_ = error;
    why = target_.string() + ": " + step + ": " + ErrnoText(error);
    Discard();
    return false;
  };
  if (error_ != 0) return fail("cannot write", error_);
  // Keep the permissions of the file being replaced.
  struct stat old {};
  if (::stat(target_.c_str(), &old) == 0 && S_ISREG(old.st_mode) && ::fchmod(fd_, old.st_mode & 07777) != 0)
    return fail("cannot set the mode", errno);
  // Flushed before the rename; otherwise a crash could leave the target's name on incomplete data.
  if (::fsync(fd_) != 0) return fail("cannot flush", errno);
  const int fd = fd_;
  // Cleared before close, so Discard cannot close the same descriptor number twice.
  fd_ = -1;
  if (::close(fd) != 0) return fail("cannot close", errno);
  // Checked again just before the rename: what was put there meanwhile is not replaced either.
  if (std::string refused = RefusedWriteTarget(target_); !refused.empty()) {
    failure_ = EEXIST;
    why = target_.string() + ": " + refused;
    Discard();
    return false;
  }
  if (::rename(temp_.c_str(), target_.c_str()) != 0) return fail("cannot replace", errno);
  // The temporary name no longer exists, so Discard must not unlink it.
  temp_.clear();
  // Make the rename itself durable. Some file systems cannot sync a folder (EINVAL).
  const int dirFd = ::open(FolderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // A failure here does not fail the commit, since the new file is already in place.
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
  return true;
}

void AtomicFile::Discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temp_.empty()) ::unlink(temp_.c_str());
  temp_.clear();
}

bool WriteFileAtomically(const fs::path& target, std::string_view bytes, std::string& why) {
  AtomicFile file;
  // On an early return the destructor cleans up.
  if (!file.Open(target, why)) return false;
  file.Write(bytes);
  return file.Commit(why);
}

}  // namespace engine
