#pragma once
// Two level-authoring references of a level scene; nothing in the game reads them.
#include "engine/content/FieldTable.h"
#include "engine/core/Transform.h"
#include "framework/di/InjectedMono.h"

namespace Project::Scripts::General {

class LevelPositions : public Template::Scripts::DI::InjectedMono {
 public:
  static const engine::content::FieldTable& Fields();

  // Where the helicopter and the stretcher meet in the level.
  engine::Ref<engine::Transform> HelicopterStretcherPosition;
  // The level's path: there is no path package, so the object that stands for it.
  engine::Ref<engine::GameObject> BezierPath;
};

}  // namespace Project::Scripts::General
