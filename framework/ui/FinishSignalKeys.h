#pragma once
// A test and development aid: ends the level from the keyboard through the scene's signal bus, as
// the rescue rules would — key W fires a won FinishSignal worth 22 with the earned amount shown,
// key L a lost one. Placed only in test content (and in dev scenes), never in the game's levels,
// so headless runs can prove the finish flow with an input script ("1.0 keydown W", "1.1 keyup W").
#include "framework/di/InjectedMono.h"

namespace Template::Scripts::UI::WinLose {

class FinishSignalKeys : public Template::Scripts::DI::InjectedMono {
 public:
  static constexpr int kWinPoints = 22;

 protected:
  void Update() override;
};

}  // namespace Template::Scripts::UI::WinLose
