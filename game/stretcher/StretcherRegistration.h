#pragma once

namespace Project {
// Registers the stretcher folder's behaviours (the stretcher, its attach points, colliders and lose
// trigger, the character handler) with the content registry (idempotent).
void RegisterStretcherTypes();
}  // namespace Project
