#pragma once

namespace PellarUtils {
// Registers every utility-library component type with the content registry (idempotent).
void RegisterUtilsTypes();
}  // namespace PellarUtils
