#pragma once

namespace Template::Scripts::Utils {
// Registers the framework utils folder's types (the basic camera controller, the round meshes, the
// gradient asset) with the content registry (idempotent).
void RegisterUtilsTypes();
}  // namespace Template::Scripts::Utils
