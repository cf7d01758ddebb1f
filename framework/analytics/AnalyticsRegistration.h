#pragma once

namespace Template::Scripts::Analytics {
// Registers the analytics folder's behaviour (the analytics handler) with the content registry
// (idempotent).
void RegisterAnalyticsTypes();
}  // namespace Template::Scripts::Analytics
