#pragma once

namespace Project {
// Registers every game component and asset type with the content registry (idempotent).
void RegisterGameTypes();
}  // namespace Project
