#include "engine/ui/CanvasGroup.h"

#include "engine/content/FieldTable.h"
#include "engine/core/GameObject.h"
#include "engine/ui/ExactComponent.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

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
      if (TypeOf(*c) == typeid(CanvasGroup))
        if (auto* g = static_cast<const CanvasGroup*>(c.get()); g->enabled()) {
          e.alpha *= g->alpha_;
          e.interactable = e.interactable && g->interactable_;
          e.blocksRaycasts = e.blocksRaycasts && g->blocksRaycasts_;
        }
  return e;
}

bool CanvasGroup::InteractableAt(const GameObject& go) {
  // Of(go).interactable, stopping at the first group that says no.
  for (const Transform* t = &go.transform(); t; t = t->parent())
    for (const auto& c : t->gameObject().components())
      if (TypeOf(*c) == typeid(CanvasGroup))
        if (auto* g = static_cast<const CanvasGroup*>(c.get()); g->enabled() && !g->interactable_) return false;
  return true;
}

}  // namespace engine::ui
