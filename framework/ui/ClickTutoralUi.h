#pragma once
// The tap-here overlay: an animated pointer shown on request, optionally at a screen position.
#include "engine/core/Math.h"
#include "framework/di/InjectedMono.h"
#include "framework/signals/ISignal.h"

namespace Template::Scripts::UI::Tutorial {

class ClickTutoralUi : public Template::Scripts::DI::InjectedMono {
 public:
  // Show (IsActive) or hide the tap-here animation.
  struct ClickTutorialSignal : Template::Scripts::Signal::ISignal {
    bool IsActive = false;
  };
  // The same, first placing the animation at Position (x and y become the view's anchored
  // position; z is ignored).
  struct ClickTutorialAnchorPositionSignal : Template::Scripts::Signal::ISignal {
    bool IsActive = false;
    engine::Vector3 Position{0, 0, 0};
  };
};

}  // namespace Template::Scripts::UI::Tutorial
