#pragma once
// Reading a whole input file (a content file, an input script, the preferences) that a user or
// another program may have put anywhere: only a regular file is read, and only up to a size
// limit, so that a device (/dev/zero), a FIFO or a huge file gives an error instead of a hang or
// an exhausted memory.
#include <cstddef>
#include <filesystem>
#include <string>

namespace engine {

struct ReadFileResult {
  enum class Status { Ok, Missing, NotRegular, TooLarge, Failed };
  Status status = Status::Ok;
  std::string text;   // the whole file, when Ok
  std::string error;  // otherwise: "no such file", "not a regular file", "larger than 64 MiB", …

  bool ok() const { return status == Status::Ok; }
};

ReadFileResult ReadRegularFile(const std::filesystem::path& file, std::size_t maxBytes);

// "64 MiB", "512 KiB", "100 bytes".
std::string ByteSizeText(std::size_t bytes);

}  // namespace engine
