#pragma once

namespace Project {
// Registers the celebration folder's behaviours (the win's confetti) with the content registry.
void RegisterCelebrationTypes();
}  // namespace Project
