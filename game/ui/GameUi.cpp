#include "game/ui/GameUi.h"

#include "framework/levels/SceneProgression.h"
#include "framework/signals/SignalBus.h"
#include "game/system/LevelSignals.h"
#include "game/ui/OnSetTimer.h"
#include "game/ui/OnShowStartButton.h"

#include <fmt/format.h>

#include <cmath>

namespace Project::Scripts::Ui {

const engine::content::FieldTable& GameUi::Fields() {
  using engine::content::Field;
  static const auto table = engine::content::FieldTable::Of<GameUi>(
      &InjectedMono::Fields(), {
                                   HELI_FIELD(GameUi, _view),
                                   HELI_FIELD(GameUi, _button),
                                   HELI_FIELD(GameUi, _timer),
                                   HELI_FIELD(GameUi, _timerEnabled),
                               });
  return table;
}

std::string GameUi::DefaultText(float value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  std::string s = fmt::format("{:.7G}", value);
  if (s == "-0") s = "0";
  return s;
}

void GameUi::OnSyncStart() {
  if (_button) _button->SetActive(false);
  if (_view) _view->SetActive(false);
  if (_timer) _timer->gameObject().SetActive(false);
  if (!SignalBus) return;
  SignalBus->Sub<OnShowStartButton>(this, [this](OnShowStartButton s) {
    if (_button) _button->SetActive(s.ShowButton);
  });
  SignalBus->Sub<OnStartLevel>(this, [this](OnStartLevel) {
    if (_view) _view->SetActive(true);
  });
  SignalBus->Sub<FinishSignal>(this, [this](FinishSignal) {
    if (_view) _view->SetActive(false);
  });
  SignalBus->Sub<OnSetTimer>(this, [this](OnSetTimer s) {
    if (!_timerEnabled || !_timer) return;
    _timer->gameObject().SetActive(true);
    _timer->SetText(DefaultText(s.Time));
  });
}

void GameUi::Replay() {
  if (SceneProgression) SceneProgression->ReloadScene();
}

}  // namespace Project::Scripts::Ui
