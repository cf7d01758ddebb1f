#include "engine/ui/Button.h"

#include "engine/content/FieldTable.h"
#include "engine/core/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"

namespace engine::ui {

const content::FieldTable& Button::Fields() {
  using namespace content;
  static const auto table = FieldTable::Of<Button>({
      Property("interactable", &Button::interactable, &Button::SetInteractable),
      Field("targetGraphic", &Button::targetGraphic_),
      Property("normalColor", &Button::normalColor, &Button::SetNormalColor),
      Property("pressedColor", &Button::pressedColor, &Button::SetPressedColor),
      Property("disabledColor", &Button::disabledColor, &Button::SetDisabledColor),
      Field("onClick", &Button::onClick_),
  });
  return table;
}

void Button::SetInteractable(bool on) {
  interactable_ = on;
  if (!on) pressedNow_ = false;
  ApplyTint();
}

Graphic* Button::targetGraphic() const {
  if (Graphic* g = targetGraphic_.get()) return g;
  return gameObject().GetComponent<Graphic>();
}

void Button::SetTargetGraphic(Graphic* g) {
  targetGraphic_ = Ref<Graphic>(g);
  ApplyTint();
}
void Button::SetNormalColor(const Color& c) {
  normal_ = c;
  ApplyTint();
}
void Button::SetPressedColor(const Color& c) {
  pressed_ = c;
  ApplyTint();
}
void Button::SetDisabledColor(const Color& c) {
  disabled_ = c;
  ApplyTint();
}

bool Button::IsInteractable() const { return interactable_ && CanvasGroup::InteractableAt(gameObject()); }

void Button::ApplyTint() {
  Graphic* g = targetGraphic();
  if (!g) return;
  if (!isActiveAndEnabled()) {
    g->SetTint(Color::white());
    return;
  }
  g->SetTint(!IsInteractable() ? disabled_ : pressedNow_ ? pressed_ : normal_);
}

void Button::OnPointerDown(PointerEventData&) {
  if (!IsInteractable()) return;
  pressedNow_ = true;
  ApplyTint();
}

void Button::OnPointerUp(PointerEventData&) {
  pressedNow_ = false;
  ApplyTint();
}

void Button::OnPointerClick(PointerEventData&) {
  if (!IsInteractable() || !isActiveAndEnabled()) return;
  onClick_.Invoke();
}

void Button::OnEnable() { ApplyTint(); }

void Button::OnDisable() {
  pressedNow_ = false;
  if (Graphic* g = targetGraphic()) g->SetTint(Color::white());
}

// A canvas group above may change its interactable flag at any time: the tint follows.
void Button::Update() { ApplyTint(); }

}  // namespace engine::ui
