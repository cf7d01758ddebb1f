#pragma once
// The on-screen fly button (on the fly-button element of the in-game canvas): pointer down fires
// OnClickFlyButton with Clicked true, pointer up with Clicked false. No gate: every press and
// release is reported from the moment the button is visible; the receivers decide.
#include "engine/content/FieldTable.h"
#include "engine/ui/PointerEvents.h"
#include "framework/di/InjectedMono.h"

namespace Project::Scripts::Ui {

class ButtonPressed : public Template::Scripts::DI::InjectedMono,
                      public engine::ui::IPointerDownHandler,
                      public engine::ui::IPointerUpHandler {
 public:
  static const engine::content::FieldTable& Fields();

  void OnPointerDown(engine::ui::PointerEventData& eventData) override;
  void OnPointerUp(engine::ui::PointerEventData& eventData) override;
};

}  // namespace Project::Scripts::Ui
