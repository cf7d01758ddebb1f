#pragma once
// Stored level progress and scene loading; sits on the scene's system container and reaches every
// injected behaviour through InjectedMono::SceneProgression.
#include "framework/di/InjectedMono.h"

namespace Template::Scripts::Levels {

class SceneProgression : public DI::InjectedMono {};

}  // namespace Template::Scripts::Levels
