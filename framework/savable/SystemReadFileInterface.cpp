#include "framework/savable/FileInterface.h"

#include "engine/core/ReadFile.h"
#include "engine/core/WriteFile.h"
#include "engine/platform/WriterTempFiles.h"

#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>

namespace Template::Scripts::Savable {

namespace {

[[noreturn]] void Fail(int error, const std::string& what) {
  throw std::system_error(error, std::generic_category(), what);
}

}  // namespace

std::vector<std::uint8_t> SystemReadFileInterface::ReadBytes(const std::string& filePath) {
  // Only a regular file, and only up to kMaxSaveFileBytes: a device (/dev/zero) or a FIFO gives an
  // error instead of an endless read or a wait for a writer.
  const engine::ReadFileResult read = engine::ReadRegularFile(filePath, kMaxSaveFileBytes);
  switch (read.status) {
    case engine::ReadFileResult::Status::Ok:
      return {read.text.begin(), read.text.end()};
    case engine::ReadFileResult::Status::Missing:
      return {};
    case engine::ReadFileResult::Status::NotRegular: {
      std::error_code ec;
      if (std::filesystem::is_directory(filePath, ec)) Fail(EISDIR, "save file path is a directory: " + filePath);
      Fail(EINVAL, "save file " + filePath + " is not a regular file");
    }
    case engine::ReadFileResult::Status::TooLarge:
      Fail(EFBIG, "save file " + filePath + " is " + read.error);
    case engine::ReadFileResult::Status::Failed:
      break;
  }
  Fail(EIO, "cannot read save file " + filePath + ": " + read.error);
}

void SystemReadFileInterface::RemoveStaleTemporaryFiles(const std::string& filePath) {
  engine::platform::RemoveStaleWriterTempFiles(filePath);
}

void SystemReadFileInterface::WriteBytes(const std::string& filePath, std::span<const std::uint8_t> bytes) {
  engine::AtomicFile file;
  std::string why;
  if (file.Open(filePath, why)) {
    file.Write(bytes.data(), bytes.size());
    if (file.Commit(why)) return;
  }
  Fail(file.failure() != 0 ? file.failure() : EIO, "cannot write save file " + why);
}

}  // namespace Template::Scripts::Savable
