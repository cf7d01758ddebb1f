#include "game/ui/ButtonPressed.h"

#include "framework/signals/SignalBus.h"
#include "game/ui/OnClickFlyButton.h"

namespace Project::Scripts::Ui {

const engine::content::FieldTable& ButtonPressed::Fields() {
  static const auto table = engine::content::FieldTable::Of<ButtonPressed>(&InjectedMono::Fields(), {});
  return table;
}

void ButtonPressed::OnPointerDown(engine::ui::PointerEventData&) {
  if (SignalBus) SignalBus->Fire(OnClickFlyButton{.Clicked = true});
}

void ButtonPressed::OnPointerUp(engine::ui::PointerEventData&) {
  if (SignalBus) SignalBus->Fire(OnClickFlyButton{.Clicked = false});
}

}  // namespace Project::Scripts::Ui
