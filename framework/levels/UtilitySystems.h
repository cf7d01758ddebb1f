#pragma once
// Two behaviours a scene may carry with no run-time behaviour at all: markers of a restart helper
// and of a preference-clearing helper, kept so that scenes that name them load.
#include "engine/core/Behaviour.h"

namespace Template::Scripts::Utils {

class RestartSceneUtilSystem : public engine::Behaviour {};
class ClearPreferencesSystem : public engine::Behaviour {};

}  // namespace Template::Scripts::Utils
