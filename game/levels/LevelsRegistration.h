#pragma once
namespace Project {
// The level-wide types of game/levels: LevelInfo and Cargo.
void RegisterLevelsTypes();
}  // namespace Project
