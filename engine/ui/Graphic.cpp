#include "engine/ui/Graphic.h"

#include "engine/content/FieldTable.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/ExactComponent.h"

#include <bit>

namespace engine::ui {

const content::FieldTable& Graphic::Fields() {
  using namespace content;
  static const auto table = FieldTable::Of<Graphic>({
      Property("color", &Graphic::color, &Graphic::SetColor),
      Property("raycastTarget", &Graphic::raycastTarget, &Graphic::SetRaycastTarget),
  });
  return table;
}

void Graphic::SetColor(const Color& c) {
  if (c == color_) return;
  color_ = c;
  Changed();
}

void Graphic::SetAlpha(float a) {
  Color c = color_;
  c.a = a;
  SetColor(c);
}

void Graphic::SetRaycastTarget(bool on) { raycastTarget_ = on; }

void Graphic::SetTint(const Color& c) {
  if (c == tint_) return;
  tint_ = c;
  Changed();
}

bool Graphic::IsActive() const { return enabled() && gameObject().activeInHierarchy(); }

RectTransform* Graphic::rectTransform() const { return ExactComponent<RectTransform>(gameObject()); }

Rect Graphic::rect() const {
  if (RectTransform* rt = rectTransform()) return rt->rect();
  if (Transform* p = transform().parent())
    if (auto* prt = ExactComponent<RectTransform>(p->gameObject())) return prt->rect();
  return {};
}

Canvas* Graphic::canvas() const {
  Canvas* found = nullptr;
  for (const Transform* t = &transform(); t; t = t->parent())
    if (auto* c = ExactComponent<Canvas>(t->gameObject()); c && c->enabled()) found = c;
  return found;
}

Color Graphic::DrawColor() const {
  return {color_.r * tint_.r, color_.g * tint_.g, color_.b * tint_.b, color_.a * tint_.a};
}

std::uint64_t Graphic::DrawSignature() const { return version_; }

}  // namespace engine::ui
