#pragma once
// Temporary files of atomic writers: "<file>.tmp-<pid>-<anything>", made beside the file, filled,
// fsync'ed and renamed over it. A writer killed before its rename leaves one behind; the store
// that owns the file removes those when it opens.
//
// A temporary file is stale only when the process its name carries no longer exists: the files of
// this process and of every live process are kept, since one of them may still be writing.
#include <filesystem>
#include <string>

namespace engine::platform {

// "<file>.tmp-<this process's pid>-": the start of this process's temporary names for `file`.
std::string WriterTempPrefix(const std::filesystem::path& file);

// Removes the temporary files of `file` whose writer process has ended; returns how many.
int RemoveStaleWriterTempFiles(const std::filesystem::path& file);

}  // namespace engine::platform
