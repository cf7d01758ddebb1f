#pragma once
// The user data directory: where preferences, save files and analytics.jsonl live.
//
// DataDir() is the directory given to SetDataDir (the --data-dir option), else the per-user path
// that SDL_GetPrefPath("", "heli-rescue") gives on Linux: $XDG_DATA_HOME/heli-rescue when
// XDG_DATA_HOME is set and non-empty, else $HOME/.local/share/heli-rescue (the password database's
// home when HOME is unset, the working directory as a last resort). The directory is created on
// demand by every call; a failure to create it is logged once per path at error level and the path
// is returned anyway, so the writes that follow report their own failures.
#include <cstdint>
#include <filesystem>
#include <string>

namespace engine::platform {

// Sets the data directory (made absolute now, so a later change of working directory does not move
// it). An empty path goes back to the per-user default. A change makes the preferences reopen from
// the new place on their next access.
void SetDataDir(std::filesystem::path dir);

std::filesystem::path DataDir();

// Bumped on every change of the data directory; the preferences store compares it on each access.
std::uint64_t DataDirGeneration();

// One game per data directory: an advisory lock (flock) on the file ".lock" in it, held while the
// object lives and let go by the system when the process ends, however it ends. Two games on one
// directory would each write back their own preferences and lose the other's.
class DataDirLock {
 public:
  enum class Result {
    Locked,       // this process holds the directory
    Busy,         // another process holds it
    Unwritable,   // the directory cannot be made or no file can be made in it
    Unsupported,  // the file system cannot lock: the game runs unguarded
  };
  DataDirLock() = default;
  ~DataDirLock();
  DataDirLock(const DataDirLock&) = delete;
  DataDirLock& operator=(const DataDirLock&) = delete;

  // Locks `dir` (made first when missing); `why` says what went wrong for any result but Locked.
  Result Acquire(const std::filesystem::path& dir, std::string& why);
  void Release();

 private:
  int fd_ = -1;
};

}  // namespace engine::platform
