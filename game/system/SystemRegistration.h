#pragma once

namespace Project {
// Registers the system folder's behaviours (the system configs, the ropes system, the level helper,
// the slow-motion toggle) with the content registry (idempotent).
void RegisterSystemTypes();
}  // namespace Project
