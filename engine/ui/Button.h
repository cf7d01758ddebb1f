#pragma once
// A pressable element: while interactable a press tints its target graphic with pressedColor
// (normalColor otherwise, disabledColor when not interactable) and a click (down and up over the
// button) invokes onClick. Content sets onClick as an event list:
//   { "type": "Button", "onClick": [ { "ref": "/Canvas/Finish", "component": "FinishLevelHandler",
//                                      "method": "OnPressNext" } ] }
// Code adds listeners with onClick().AddListener(fn, owner).
#include "engine/content/EventList.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/ui/PointerEvents.h"

namespace engine::content {
class FieldTable;
}

namespace engine::ui {

class Graphic;

class Button final : public Behaviour, public IPointerDownHandler, public IPointerUpHandler, public IPointerClickHandler {
 public:
  Button() = default;
  static const content::FieldTable& Fields();

  bool interactable() const { return interactable_; }
  void SetInteractable(bool on);
  // The graphic the tint goes to; without one set, the first Graphic on the button's object.
  Graphic* targetGraphic() const;
  void SetTargetGraphic(Graphic* g);
  const Color& normalColor() const { return normal_; }
  void SetNormalColor(const Color& c);
  const Color& pressedColor() const { return pressed_; }
  void SetPressedColor(const Color& c);
  const Color& disabledColor() const { return disabled_; }
  void SetDisabledColor(const Color& c);

  content::EventList& onClick() { return onClick_; }
  const content::EventList& onClick() const { return onClick_; }

  // Interactable and inside no canvas group that says otherwise.
  bool IsInteractable() const;
  bool isPressed() const { return pressedNow_; }

  void OnPointerDown(PointerEventData& e) override;
  void OnPointerUp(PointerEventData& e) override;
  void OnPointerClick(PointerEventData& e) override;

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  void ApplyTint();

  bool interactable_ = true;
  Ref<Graphic> targetGraphic_;
  Color normal_ = Color::white();
  Color pressed_{0.78431f, 0.78431f, 0.78431f, 1.f};
  Color disabled_{0.78431f, 0.78431f, 0.78431f, 0.50196f};
  content::EventList onClick_;
  bool pressedNow_ = false;
};

}  // namespace engine::ui
