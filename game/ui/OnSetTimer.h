#pragma once
// The value for the in-game timer label: the height still to climb.
#include "framework/signals/ISignal.h"

namespace Project::Scripts::Ui {

struct OnSetTimer : Template::Scripts::Signal::ISignal {
  float Time = 0;
};

}  // namespace Project::Scripts::Ui
