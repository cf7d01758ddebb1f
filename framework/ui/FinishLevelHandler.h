#pragma once
// The end of a level: turns the scene's first finish signal into the win or the lose screen.
//
// On the first FinishLevelHandler::FinishSignal of the scene (every later one logs the warning
// "Ignore second time call" and is dropped, whatever it says): a win waits _delayOnWin seconds of
// game time, credits AmountOfPoints to the money balance (stored at once) and opens the win screen
// with the earned amount when ShowPoints; a loss waits _delayOnLose seconds, reports the failure to
// analytics with the stored current scene index and opens the lose screen without the earned
// amount. The screens' buttons call OnPressNext (next level, random once all are done) or
// OnPressReplay (the same level) through SceneProgression.
#include "engine/content/FieldTable.h"
#include "framework/di/InjectedMono.h"
#include "framework/signals/ISignal.h"

#include <cstdint>

namespace Template::Scripts::Analytics {
class AnalyticsHandler;
}
namespace Template::Scripts::Monetization {
class MoneySystem;
}

namespace Template::Scripts::UI::WinLose {

class FinishView;

class FinishLevelHandler : public Template::Scripts::DI::InjectedMono {
 public:
  // The level has ended: won or lost, the money it pays (credited on a win), and whether the win
  // screen shows the earned amount.
  struct FinishSignal : Template::Scripts::Signal::ISignal {
    bool IsWin = false;
    std::int32_t AmountOfPoints = 0;
    bool ShowPoints = false;
  };

  static const engine::content::FieldTable& Fields();

  void OnPressReplay();
  void OnPressNext();
  // Seconds from a won finish signal to the credit and the win screen (a content value).
  float delayOnWin() const { return _delayOnWin; }

 protected:
  void OnSyncStart() override;

 private:
  void OnFinishLevel(FinishSignal obj);

  engine::Ref<Template::Scripts::Analytics::AnalyticsHandler> _analytics;
  engine::Ref<Template::Scripts::Levels::SceneProgression> _progression;
  engine::Ref<Template::Scripts::Monetization::MoneySystem> _money;
  engine::Ref<Template::Scripts::RuntimeUtils::WaitSystem> _wait;
  engine::Ref<FinishView> _success;
  engine::Ref<FinishView> _fail;
  float _delayOnWin = 2;
  float _delayOnLose = 2;
  bool _wasCalled = false;
};

}  // namespace Template::Scripts::UI::WinLose
