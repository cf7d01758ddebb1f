#pragma once
// The savable store's only access to the file system. The store reads once, on the caller's thread,
// when it opens; every write comes from its autosave worker.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace Template::Scripts::Savable {

class IFileInterface {
 public:
  virtual ~IFileInterface() = default;
  // Makes `bytes` the file's whole content. Throws on failure.
  virtual void WriteBytes(const std::string& filePath, std::span<const std::uint8_t> bytes) = 0;
  // The file's whole content; empty when no file exists at the path.
  virtual std::vector<std::uint8_t> ReadBytes(const std::string& filePath) = 0;
  // Called when a store opens over `filePath`, before it reads: removes what killed writers of
  // that file left behind. Nothing by default.
  virtual void RemoveStaleTemporaryFiles(const std::string& filePath) { (void)filePath; }
};

// Over the POSIX file system.
//
// WriteBytes replaces the file atomically: the bytes go to a new temporary file beside it
// ("<path>.tmp-<pid>-<n>"), which is flushed to disk (fsync) and then renamed over the path, and the
// directory is synced; a crash at any moment leaves either the previous file or the new one whole.
// On failure the temporary file is removed, the previous file is untouched and std::system_error is
// thrown. The parent directory must exist. A temporary file can only be left behind by a crash;
// RemoveStaleTemporaryFiles removes those whose writer process has ended (never a live one's).
//
// ReadBytes returns an empty array when nothing exists at the path (or a parent is not a directory).
// Any other failure (no permission, the path is a directory, an I/O error) throws std::system_error:
// reading such a file as empty would let the next save overwrite data that is still there, and so
// does a path that is not a regular file (a device, a FIFO) or a file over kMaxSaveFileBytes. A
// target that exists and is not a regular file is never written over either.
class SystemReadFileInterface final : public IFileInterface {
 public:
  // Far above what the 16-bit counts let a store hold, short of a size that takes the memory.
  static constexpr std::size_t kMaxSaveFileBytes = std::size_t{64} << 20;

  void WriteBytes(const std::string& filePath, std::span<const std::uint8_t> bytes) override;
  std::vector<std::uint8_t> ReadBytes(const std::string& filePath) override;
  void RemoveStaleTemporaryFiles(const std::string& filePath) override;
};

}  // namespace Template::Scripts::Savable
