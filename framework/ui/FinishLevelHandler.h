#pragma once
// The end of a level: turns the scene's first finish signal into the win or the lose screen.
#include "framework/di/InjectedMono.h"
#include "framework/signals/ISignal.h"

#include <cstdint>

namespace Template::Scripts::UI::WinLose {

class FinishLevelHandler : public Template::Scripts::DI::InjectedMono {
 public:
  // The level has ended: won or lost, the money it pays (credited on a win), and whether the win
  // screen shows the earned amount.
  struct FinishSignal : Template::Scripts::Signal::ISignal {
    bool IsWin = false;
    std::int32_t AmountOfPoints = 0;
    bool ShowPoints = false;
  };
};

}  // namespace Template::Scripts::UI::WinLose
