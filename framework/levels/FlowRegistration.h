#pragma once
// Registers the level flow's content types: scene progression and the first scene, the meta
// screens and their helpers, analytics, ads, the framework utilities and their samples.
namespace Template::Scripts::Levels {

void RegisterFlowTypes();

}  // namespace Template::Scripts::Levels
