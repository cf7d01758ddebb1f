#pragma once
// The fly button went down (Clicked true) or up (Clicked false).
#include "framework/signals/ISignal.h"

namespace Project::Scripts {

struct OnClickFlyButton : Template::Scripts::Signal::ISignal {
  bool Clicked = false;
};

}  // namespace Project::Scripts
