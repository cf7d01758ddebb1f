#pragma once
// Writing a file that a user or another program may have pointed anywhere, so that a failed write
// never destroys what was there: the bytes go to a temporary file beside the target
// ("<target>.tmp-<pid>-<n>"), which is flushed to disk and renamed over the target only when whole.
// A target that exists and is not a regular file (a device, a FIFO, a folder) is refused and left
// as it was; it is never opened, so a FIFO cannot block the writer.
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

// "<file>.tmp-<this process's pid>-": the start of this process's temporary names for `file`.
std::string WriterTempPrefix(const std::filesystem::path& file);

// Empty when `target` may be written: missing, or a regular file (a link to one counts as one).
// Otherwise why not ("exists and is not a regular file").
std::string RefusedWriteTarget(const std::filesystem::path& target);

// One file written in pieces and put in place at the end. Nothing reaches the target before
// Commit; a writer destroyed or discarded before it removes its temporary file.
class AtomicFile {
 public:
  AtomicFile() = default;
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // Checks the target and makes the temporary file; false with `why` when either fails.
  bool Open(const std::filesystem::path& target, std::string& why);
  bool open() const { return fd_ >= 0; }
  // Appends; a failure is kept and reported by Commit.
  void Write(const void* data, std::size_t size);
  void Write(std::string_view text) { Write(text.data(), text.size()); }
  // Overwrites bytes already written at `offset` (a header finished at the end).
  void WriteAt(std::size_t offset, const void* data, std::size_t size);
  // Flushes, closes and renames over the target (keeping the mode of a file it replaces), then
  // flushes the folder. False with `why` when any step failed: the target is left as it was.
  bool Commit(std::string& why);
  // Drops the temporary file; the target is left as it was.
  void Discard();
  // The errno of the last failure of Open or Commit (EIO when there was none to give).
  int failure() const { return failure_; }

 private:
  std::filesystem::path target_;
  std::string temp_;
  int fd_ = -1;
  int error_ = 0;    // the first errno of a failed write
  int failure_ = 0;  // what failure() gives
};

// The whole of `bytes` as the file `target`, as AtomicFile writes it. False with `why`
// ("<target>: <reason>") when it was not written; the target is then left as it was.
bool WriteFileAtomically(const std::filesystem::path& target, std::string_view bytes, std::string& why);

}  // namespace engine
