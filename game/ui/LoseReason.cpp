#include "game/ui/LoseReason.h"

#include "framework/di/Markers.h"
#include "framework/signals/SignalBus.h"
#include "game/system/LevelSignals.h"
#include "game/system/RopesSystem.h"
#include "game/ui/OnClickFlyButton.h"

namespace Project::Scripts::Ui {

using Template::Scripts::DI::In;

const engine::content::FieldTable& LoseReason::Fields() {
  using engine::content::Field;
  static const auto table = engine::content::FieldTable::Of<LoseReason>(
      &InjectedMono::Fields(), {
                                   HELI_FIELD(LoseReason, _text),
                                   HELI_FIELD(LoseReason, _ropeFreeText),
                                   HELI_FIELD(LoseReason, _fellOffText),
                                   HELI_FIELD(LoseReason, _ropesSystem, In),
                               });
  return table;
}

void LoseReason::OnSyncStart() {
  if (!SignalBus) return;
  SignalBus->Sub<OnClickFlyButton>(this, [this](OnClickFlyButton) {
    if (_freeAtStart >= 0 || !_ropesSystem) return;  // the first press starts the flight
    _freeAtStart = static_cast<int>(_ropesSystem->ropesData().size()) - _ropesSystem->AttachedCount();
  });
  SignalBus->Sub<FinishSignal>(this, [this](FinishSignal s) {
    if (s.IsWin || !_text) return;
    _text->SetText(_freeAtStart > 0 ? _ropeFreeText : _fellOffText);
  });
}

}  // namespace Project::Scripts::Ui
