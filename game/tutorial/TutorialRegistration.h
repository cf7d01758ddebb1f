#pragma once

namespace Project {
// Registers the tutorial cursor and its points.
void RegisterTutorialTypes();
}  // namespace Project
