#pragma once

namespace Project {
// Registers the configs folder's types (the general, helicopter and rope configuration assets, the
// level positions) with the content registry (idempotent).
void RegisterConfigsTypes();
}  // namespace Project
