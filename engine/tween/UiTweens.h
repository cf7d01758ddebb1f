#pragma once
// Tweens of interface elements: a rect transform's anchored position and size delta, a graphic's
// (image's or text's) colour and alpha, a canvas group's alpha. The component is the target:
// destroying its object ends the tween silently.
//
//   tween::AnchorPos(panel, Vector2(0, 0), 0.4f).SetEase(Ease::OutBack);
//   tween::Fade(finishGroup, 1.f, 0.3f);
//   tween::ColorTo(flyButtonImage, Color(1, 1, 1, 0.5f), 0.2f);
#include "engine/core/Math.h"
#include "engine/tween/Tween.h"

namespace engine::ui {
class CanvasGroup;
class Graphic;
class RectTransform;
}  // namespace engine::ui

namespace engine::tween {

Tween AnchorPos(ui::RectTransform& rect, const Vector2& end, float duration);
Tween SizeDelta(ui::RectTransform& rect, const Vector2& end, float duration);
Tween ColorTo(ui::Graphic& graphic, const Color& end, float duration);
// Alpha only: the colour's other channels stay as they are during the tween.
Tween Fade(ui::Graphic& graphic, float endAlpha, float duration);
Tween Fade(ui::CanvasGroup& group, float endAlpha, float duration);

}  // namespace engine::tween
