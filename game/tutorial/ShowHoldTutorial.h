#pragma once
// Show (Enable true) or hide the hold-to-fly tutorial.
#include "framework/signals/ISignal.h"

namespace Project::Scripts::Tutorial {

struct ShowHoldTutorial : Template::Scripts::Signal::ISignal {
  bool Enable = false;
};

}  // namespace Project::Scripts::Tutorial
