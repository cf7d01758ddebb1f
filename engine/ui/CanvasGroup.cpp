#include "engine/ui/CanvasGroup.h"

#include "engine/content/FieldTable.h"
#include "engine/core/GameObject.h"

#include <algorithm>
#include <cmath>

namespace engine::ui {

const content::FieldTable& CanvasGroup::Fields() {
  using namespace content;
  static const auto table = FieldTable::Of<CanvasGroup>({
      Property("alpha", &CanvasGroup::alpha, &CanvasGroup::SetAlpha),
      Property("interactable", &CanvasGroup::interactable, &CanvasGroup::SetInteractable),
      Property("blocksRaycasts", &CanvasGroup::blocksRaycasts, &CanvasGroup::SetBlocksRaycasts),
  });
  return table;
}

void CanvasGroup::SetAlpha(float a) {
  a = std::isfinite(a) ? std::clamp(a, 0.f, 1.f) : 1.f;
  if (a == alpha_) return;
  alpha_ = a;
  ++version_;
}

void CanvasGroup::SetInteractable(bool on) {
  interactable_ = on;
  ++version_;
}

void CanvasGroup::SetBlocksRaycasts(bool on) {
  blocksRaycasts_ = on;
  ++version_;
}

CanvasGroup::Effect CanvasGroup::Of(const GameObject& go) {
  Effect e;
  for (const Transform* t = &go.transform(); t; t = t->parent())
    for (const auto& c : t->gameObject().components())
      if (auto* g = dynamic_cast<const CanvasGroup*>(c.get()); g && g->enabled()) {
        e.alpha *= g->alpha_;
        e.interactable = e.interactable && g->interactable_;
        e.blocksRaycasts = e.blocksRaycasts && g->blocksRaycasts_;
      }
  return e;
}

}  // namespace engine::ui
