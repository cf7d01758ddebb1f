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

namespace engine::platform {

// Sets the data directory (made absolute now, so a later change of working directory does not move
// it). An empty path goes back to the per-user default. A change makes the preferences reopen from
// the new place on their next access.
void SetDataDir(std::filesystem::path dir);

std::filesystem::path DataDir();

// Bumped on every change of the data directory; the preferences store compares it on each access.
std::uint64_t DataDirGeneration();

}  // namespace engine::platform
