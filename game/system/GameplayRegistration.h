#pragma once

namespace Project {
// Registers the rescue gameplay's components and configuration assets: configs, helicopter, ropes,
// stretcher, level rules.
void RegisterGameplayTypes();
}  // namespace Project
