#pragma once

namespace Project {
// Registers the game camera and its asset.
void RegisterCameraTypes();
}  // namespace Project
