#pragma once

namespace Project {
// Registers the helicopter folder's behaviours (the helicopter, its rope handler, the environment)
// with the content registry (idempotent).
void RegisterHelicopterTypes();
}  // namespace Project
