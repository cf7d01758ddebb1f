#include "game/ui/Cursor.h"

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/tween/UiTweens.h"
#include "engine/ui/Canvas.h"

#include <cmath>

namespace Project::Scripts::Ui::CursorHand {

const engine::content::FieldTable& Cursor::Fields() {
  using engine::content::Field;
  static const auto table = engine::content::FieldTable::Of<Cursor>({
      HELI_FIELD(Cursor, _hand),
      HELI_FIELD(Cursor, _ring),
  });
  return table;
}

void Cursor::Awake() { Init(); }

void Cursor::Init() {
  if (_initialised) return;
  _initialised = true;
  if (_hand) _handRT = engine::Ref<engine::ui::RectTransform>(_hand->GetComponent<engine::ui::RectTransform>());
  if (_ring) {
    _ringRT = engine::Ref<engine::ui::RectTransform>(_ring->GetComponent<engine::ui::RectTransform>());
    _ringImg = engine::Ref<engine::ui::Image>(_ring->GetComponent<engine::ui::Image>());
  }
  _cursorRT = engine::Ref<engine::ui::RectTransform>(gameObject().GetComponent<engine::ui::RectTransform>());
  if (!_ringRT || !_ringImg || !_cursorRT)
    engine::log::warning("{}: Cursor: needs a rect transform and a ring with a rect transform and an image; the "
                         "missing parts do not animate",
                         gameObject().path());
  if (_ringRT) _startRing = _ringRT->sizeDelta();
  _maxRing = _startRing * kRingGrowth;
}

void Cursor::SetPosition() {
  const glm::vec3 p = engine::Input::mousePosition();
  SetScreenPosition(engine::Vector2(p.x, p.y));
}

engine::Vector2 Cursor::AnchoredPositionFor(const engine::Vector2& screen) const {
  engine::ui::RectTransform* rt = _cursorRT ? _cursorRT.get() : gameObject().GetComponent<engine::ui::RectTransform>();
  if (!rt) return engine::Vector2(0.f);
  engine::ui::Canvas* canvas = rt->canvas();
  const engine::Transform* parent = transform().parent();
  engine::Vector2 local(0.f);
  if (!canvas || !parent || !std::isfinite(screen.x) || !std::isfinite(screen.y) ||
      !canvas->ScreenPointToLocal(*parent, screen, local))
    return rt->anchoredPosition();
  // pivot point = lerp(anchor box, pivot) + anchoredPosition, in the parent's rect.
  const engine::ui::Rect p = rt->parentRect();
  const engine::Vector2 boxMin = p.min() + rt->anchorMin() * p.size();
  const engine::Vector2 boxMax = p.min() + rt->anchorMax() * p.size();
  const engine::Vector2 anchored = local - (boxMin + (boxMax - boxMin) * rt->pivot());
  if (!std::isfinite(anchored.x) || !std::isfinite(anchored.y)) return rt->anchoredPosition();
  return anchored;
}

void Cursor::SetScreenPosition(const engine::Vector2& screen) {
  Init();
  if (_cursorRT) _cursorRT->SetAnchoredPosition(AnchoredPositionFor(screen));
}

void Cursor::Click(const engine::Vector2& ringSize, float alpha) {
  _ringScale.Kill();
  _ringFade.Kill();
  if (_ringRT) _ringScale = engine::tween::SizeDelta(*_ringRT, ringSize, ClickTime);
  if (_ringImg) _ringFade = engine::tween::Fade(*_ringImg, alpha, ClickTime);
}

void Cursor::ClickDown() {
  Init();
  Click(_maxRing, kPressedAlpha);
}

void Cursor::ClickUp() {
  Init();
  Click(_startRing, 1.f);
}

}  // namespace Project::Scripts::Ui::CursorHand
