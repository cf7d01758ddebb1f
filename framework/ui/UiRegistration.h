#pragma once

namespace Template::Scripts::UI {
// Registers the framework ui folder's behaviours (the money balance, the start menu, the win/lose
// screens, settings, the click tutorial, the progress view and their text helpers) with the content
// registry (idempotent).
void RegisterUiTypes();
}  // namespace Template::Scripts::UI
