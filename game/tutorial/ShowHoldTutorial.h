#pragma once
// Show (Enable true) or hide the hold-to-fly tutorial. A hide dismisses it for good (Dismiss true, a
// press of the fly button or the finish) or only while its fly button is hidden (Dismiss false:
// the prompt stays due and shows again with the button).
#include "framework/signals/ISignal.h"

namespace Project::Scripts::Tutorial {

struct ShowHoldTutorial : Template::Scripts::Signal::ISignal {
  bool Enable = false;
  bool Dismiss = true;  // with Enable false: store the prompt as dismissed
};

}  // namespace Project::Scripts::Tutorial
