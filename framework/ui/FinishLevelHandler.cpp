#include "framework/ui/FinishLevelHandler.h"

#include "engine/core/Log.h"
#include "framework/analytics/AnalyticsHandler.h"
#include "framework/di/Markers.h"
#include "framework/levels/SceneProgression.h"
#include "framework/runtime/WaitSystem.h"
#include "framework/signals/SignalBus.h"
#include "framework/ui/FinishView.h"
#include "framework/ui/MoneySystem.h"

namespace Template::Scripts::UI::WinLose {

using Template::Scripts::DI::In;

const engine::content::FieldTable& FinishLevelHandler::Fields() {
  using engine::content::Field;
  static const auto table = engine::content::FieldTable::Of<FinishLevelHandler>(
      &InjectedMono::Fields(), {
                                   HELI_FIELD(FinishLevelHandler, _analytics, In),
                                   HELI_FIELD(FinishLevelHandler, _progression, In),
                                   HELI_FIELD(FinishLevelHandler, _money, In),
                                   HELI_FIELD(FinishLevelHandler, _wait, In),
                                   HELI_FIELD(FinishLevelHandler, _success),
                                   HELI_FIELD(FinishLevelHandler, _fail),
                                   HELI_FIELD(FinishLevelHandler, _delayOnWin),
                                   HELI_FIELD(FinishLevelHandler, _delayOnLose),
                               });
  return table;
}

void FinishLevelHandler::OnSyncStart() { SignalBus->Sub<&FinishLevelHandler::OnFinishLevel>(this); }

void FinishLevelHandler::OnFinishLevel(FinishSignal obj) {
  if (_wasCalled) {
    engine::log::warning("Ignore second time call");
    return;
  }
  _wasCalled = true;
  const FinishSignal finish = obj;
  if (!_wait) {
    engine::log::error("{}: FinishLevelHandler: no WaitSystem in the scene's container; the level cannot finish",
                       gameObject().path());
    return;
  }
  if (finish.IsWin) {
    _wait->WaitRoutine(_delayOnWin, {this, [this, finish] {
                                       if (_money) _money->Add(finish.AmountOfPoints);
                                       if (_success) _success->Show(finish.ShowPoints, finish.AmountOfPoints);
                                     }});
  } else {
    _wait->WaitRoutine(_delayOnLose, {this, [this, finish] {
                                        if (_analytics && _progression) _analytics->LevelFail(_progression->CurrentScene());
                                        if (_fail) _fail->Show(false, finish.AmountOfPoints);
                                      }});
  }
}

void FinishLevelHandler::OnPressReplay() {
  if (SceneProgression) SceneProgression->ReloadScene();
}

void FinishLevelHandler::OnPressNext() {
  if (SceneProgression) SceneProgression->LoadNextScene(true);
}

}  // namespace Template::Scripts::UI::WinLose
