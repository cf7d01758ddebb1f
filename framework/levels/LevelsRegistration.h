#pragma once

namespace Template::Scripts::Levels {
// Registers the levels folder's behaviours (scene progression, the first scene, the restart and
// clear-preferences utilities) with the content registry (idempotent).
void RegisterLevelsTypes();
}  // namespace Template::Scripts::Levels
