#pragma once
// Holds the helicopter's rope renderers; when the flight starts it makes them opaque (alpha 1 in
// each renderer's own material instance).
#include "engine/core/Behaviour.h"

namespace Project::Scripts::Helicopter {

class HelicopterRopeHandler : public engine::Behaviour {
 public:
  // The colour property of the rope materials.
  static constexpr const char* Color = "_Color";

  void StartRopes();
};

}  // namespace Project::Scripts::Helicopter
