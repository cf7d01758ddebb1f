#pragma once

namespace Template::Scripts::RuntimeUtils {
// Registers the runtime folder's behaviours (the wait system, the time service) with the content
// registry (idempotent).
void RegisterRuntimeTypes();
}  // namespace Template::Scripts::RuntimeUtils
