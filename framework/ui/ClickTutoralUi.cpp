#include "framework/ui/ClickTutoralUi.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "framework/di/Markers.h"
#include "framework/runtime/WaitSystem.h"
#include "framework/signals/SignalBus.h"

#include <cmath>

namespace Template::Scripts::UI::Tutorial {

const engine::content::FieldTable& ClickTutoralUi::Fields() {
  using engine::content::Field;
  static const auto table = engine::content::FieldTable::Of<ClickTutoralUi>(
      &InjectedMono::Fields(), {
                                   HELI_FIELD(ClickTutoralUi, _view),
                                   HELI_FIELD(ClickTutoralUi, _animator1),
                                   HELI_FIELD(ClickTutoralUi, _waitSystem, DI::In),
                               });
  return table;
}

void ClickTutoralUi::OnSyncStart() {
  StopAnimation();
  SignalBus->Sub<&ClickTutoralUi::OnTutorialSignal>(this);
  SignalBus->Sub<&ClickTutoralUi::OnTutorialPos>(this);
}

void ClickTutoralUi::OnTutorialSignal(ClickTutorialSignal obj) { Show(obj.IsActive); }

void ClickTutoralUi::OnTutorialPos(ClickTutorialAnchorPositionSignal obj) {
  if (_view) _view->SetAnchoredPosition({obj.Position.x, obj.Position.y});
  Show(obj.IsActive);
}

void ClickTutoralUi::Show(bool value) {
  if (value)
    StartAnimation();
  else
    StopAnimation();
}

void ClickTutoralUi::StartAnimation() {
  if (_view) _view->gameObject().SetActive(true);
  if (_waitSystem) {
    _waitSystem->StopRoutine(_pendingReveal);
    _pendingReveal = _waitSystem->WaitRoutine(kRevealDelay, {this, [this] {
                                                 if (!_animator1) return;
                                                 _animator1->gameObject().SetActive(true);
                                                 _animator1->SetEnabled(true);
                                               }});
  }
}

void ClickTutoralUi::StopAnimation() {
  if (_waitSystem) _waitSystem->StopRoutine(_pendingReveal);
  if (_view) _view->gameObject().SetActive(false);
  if (_animator1) {
    _animator1->SetEnabled(false);
    _animator1->gameObject().SetActive(false);
  }
}

void TapPulse::OnEnable() {
  _rest = transform().localScale();
  _t = 0;
}

void TapPulse::OnDisable() { transform().SetLocalScale(_rest); }

void TapPulse::Update() {
  _t = std::fmod(_t + engine::Time::unscaledDeltaTime(), kPeriod);
  const float k = 0.5f - 0.5f * std::cos(_t / kPeriod * 6.2831853f);  // 0 → 1 → 0 over a period
  transform().SetLocalScale(_rest * (1.f - (1.f - kLow) * k));
}

}  // namespace Template::Scripts::UI::Tutorial
