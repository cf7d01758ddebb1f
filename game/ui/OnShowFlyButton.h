#pragma once
// Request to show the joystick-style fly control.
#include "framework/signals/ISignal.h"

namespace Project::Scripts {

struct OnShowFlyButton : Template::Scripts::Signal::ISignal {
  bool ShowButton = false;
};

}  // namespace Project::Scripts
