#include "engine/tween/UiTweens.h"

#include "engine/tween/Tweens.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace engine::tween {

Tween AnchorPos(ui::RectTransform& rect, const Vector2& end, float duration) {
  ui::RectTransform* r = &rect;
  return To(
      Ref<Object>(static_cast<Object*>(r)), [r] { return r->anchoredPosition(); },
      [r](const Vector2& v) { r->SetAnchoredPosition(v); }, end, duration);
}

Tween SizeDelta(ui::RectTransform& rect, const Vector2& end, float duration) {
  ui::RectTransform* r = &rect;
  return To(
      Ref<Object>(static_cast<Object*>(r)), [r] { return r->sizeDelta(); },
      [r](const Vector2& v) { r->SetSizeDelta(v); }, end, duration);
}

Tween ColorTo(ui::Graphic& graphic, const Color& end, float duration) {
  ui::Graphic* g = &graphic;
  return To(
      Ref<Object>(static_cast<Object*>(g)), [g] { return g->color(); }, [g](const Color& c) { g->SetColor(c); }, end,
      duration);
}

Tween Fade(ui::Graphic& graphic, float endAlpha, float duration) {
  ui::Graphic* g = &graphic;
  return To(
      Ref<Object>(static_cast<Object*>(g)), [g] { return g->alpha(); }, [g](float a) { g->SetAlpha(a); }, endAlpha,
      duration);
}

Tween Fade(ui::CanvasGroup& group, float endAlpha, float duration) {
  ui::CanvasGroup* g = &group;
  return To(
      Ref<Object>(static_cast<Object*>(g)), [g] { return g->alpha(); }, [g](float a) { g->SetAlpha(a); }, endAlpha,
      duration);
}

}  // namespace engine::tween
