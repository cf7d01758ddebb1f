#include "game/ui/JoystickHandler.h"

#include "engine/core/Math.h"
#include "engine/core/Time.h"
#include "framework/signals/SignalBus.h"
#include "game/system/LevelSignals.h"
#include "game/ui/OnClickFlyButton.h"
#include "game/ui/OnShowFlyButton.h"

#include <cmath>

namespace Project::Scripts {

const engine::content::FieldTable& JoystickHandler::Fields() {
  using engine::content::Field;
  static const auto table = engine::content::FieldTable::Of<JoystickHandler>(
      &InjectedMono::Fields(), {
                                   HELI_FIELD(JoystickHandler, _animator),
                                   HELI_FIELD(JoystickHandler, _view),
                                   HELI_FIELD(JoystickHandler, _speed),
                                   HELI_FIELD(JoystickHandler, _blendVal),
                                   HELI_FIELD(JoystickHandler, _targetBlendVal),
                                   HELI_FIELD(JoystickHandler, _isActive),
                               });
  return table;
}

void JoystickHandler::OnSyncStart() {
  if (_view) _view->SetActive(false);
  if (!SignalBus) return;
  SignalBus->Sub<OnShowFlyButton>(this, [this](OnShowFlyButton) {
    if (_view) _view->SetActive(true);
    _isActive = true;
    StartRoutine(AnimeController());
  });
  SignalBus->Sub<FinishSignal>(this, [this](FinishSignal) {
    _isActive = false;
    if (_view) _view->SetActive(false);
  });
}

void JoystickHandler::OnMouseDown() {
  if (!_isActive) return;
  if (SignalBus) SignalBus->Fire(OnClickFlyButton{.Clicked = true});
  _targetBlendVal = 1;
}

void JoystickHandler::OnMouseUp() {
  if (!_isActive) return;
  if (SignalBus) SignalBus->Fire(OnClickFlyButton{.Clicked = false});
  _targetBlendVal = 0;
}

engine::Routine JoystickHandler::AnimeController() {
  while (_isActive) {
    const float next = engine::math::Lerp(_blendVal, _targetBlendVal, engine::Time::deltaTime() * _speed);
    if (std::isfinite(next)) _blendVal = next;
    if (_animator) _animator->SetFloat(Blend, _blendVal);
    co_await engine::WaitFrame{};
  }
}

}  // namespace Project::Scripts
