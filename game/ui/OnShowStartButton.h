#pragma once
// Whether the button that starts the flight should be visible.
#include "framework/signals/ISignal.h"

namespace Project::Scripts::Ui {

struct OnShowStartButton : Template::Scripts::Signal::ISignal {
  bool ShowButton = false;
};

}  // namespace Project::Scripts::Ui
