#pragma once

namespace Project {
// Registers the input reader, the fly controls, the in-game screen and the hand cursor.
void RegisterUiTypes();
}  // namespace Project
