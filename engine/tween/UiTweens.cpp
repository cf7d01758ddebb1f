#include "engine/tween/UiTweens.h"

#include "engine/tween/TweenSystem.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace engine::tween {

// The element tweens hand the tween system accessors that hold only the element's pointer, which a
// std::function keeps without allocating (the interface's pulses and fades start many of them).

Tween AnchorPos(ui::RectTransform& rect, const Vector2& end, float duration) {
  ui::RectTransform* r = &rect;
  return TweenSystem::Of(WorldOf(r)).MakeValue(
      Ref<Object>(static_cast<Object*>(r)), ValueType::Vector2,
      [r] { return Vector4(r->anchoredPosition(), 0.f, 0.f); },
      [r](const Vector4& v) { r->SetAnchoredPosition(Vector2(v)); }, Vector4(end, 0.f, 0.f), duration);
}

Tween SizeDelta(ui::RectTransform& rect, const Vector2& end, float duration) {
  ui::RectTransform* r = &rect;
  return TweenSystem::Of(WorldOf(r)).MakeValue(
      Ref<Object>(static_cast<Object*>(r)), ValueType::Vector2, [r] { return Vector4(r->sizeDelta(), 0.f, 0.f); },
      [r](const Vector4& v) { r->SetSizeDelta(Vector2(v)); }, Vector4(end, 0.f, 0.f), duration);
}

Tween ColorTo(ui::Graphic& graphic, const Color& end, float duration) {
  ui::Graphic* g = &graphic;
  return TweenSystem::Of(WorldOf(g)).MakeValue(
      Ref<Object>(static_cast<Object*>(g)), ValueType::Color, [g] { return g->color().vec(); },
      [g](const Vector4& v) { g->SetColor(Color(v.x, v.y, v.z, v.w)); }, end.vec(), duration);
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
