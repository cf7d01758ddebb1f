#pragma once

namespace Project {
// Registers the look-and-feel behaviours with the content registry: the win's celebration
// (celebration/) and the places' weather and swaying props (scenery/).
void RegisterCelebrationTypes();
}  // namespace Project
