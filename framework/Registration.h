#pragma once

namespace Template {
// Registers every framework component and asset type with the content registry (idempotent).
void RegisterFrameworkTypes();
}  // namespace Template
