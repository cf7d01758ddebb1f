#pragma once
// A hand cursor on a screen-space canvas: a hand image with a ring at the finger tip. ClickDown()
// grows the ring to 1.5 × its laid-out size and fades it to alpha 0.2 over ClickTime; ClickUp()
// brings it back to its size and alpha 1 over the same time. A new click always replaces the
// running ring animation from wherever it had got to.
//
// The cursor's own rect transform is its finger tip: SetPosition() puts it under the pointer,
// SetScreenPosition() at any screen pixel (both through its parent's rect, so the canvas scale and
// anchors do not matter).
#include "engine/content/FieldTable.h"
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace Project::Scripts::Ui::CursorHand {

class Cursor : public engine::Behaviour {
 public:
  static const engine::content::FieldTable& Fields();

  static constexpr float ClickTime = 0.4f;
  static constexpr float kPressedAlpha = 0.2f;
  static constexpr float kRingGrowth = 1.5f;

  // Moves the cursor to the primary pointer's screen position.
  void SetPosition();
  // Moves the cursor to a screen pixel (origin bottom-left).
  void SetScreenPosition(const engine::Vector2& screen);
  // The anchored position that puts the cursor at this screen pixel (its current one when the
  // point cannot be mapped).
  engine::Vector2 AnchoredPositionFor(const engine::Vector2& screen) const;
  engine::ui::RectTransform* rectTransform() const { return _cursorRT.get(); }

  void ClickDown();
  void ClickUp();

  engine::Vector2 startRing() const { return _startRing; }
  engine::Vector2 maxRing() const { return _maxRing; }
  engine::ui::RectTransform* ringRect() const { return _ringRT.get(); }
  engine::ui::Image* ringImage() const { return _ringImg.get(); }

 protected:
  void Awake() override;

 private:
  // Fetches the parts once (Awake, or the first call from a caller that came first).
  void Init();
  void Click(const engine::Vector2& ringSize, float alpha);

  engine::Ref<engine::GameObject> _hand;
  engine::Ref<engine::GameObject> _ring;
  engine::Ref<engine::ui::RectTransform> _handRT;
  engine::Ref<engine::ui::RectTransform> _ringRT;
  engine::Ref<engine::ui::RectTransform> _cursorRT;
  engine::Vector2 _startRing{0.f};
  engine::Vector2 _maxRing{0.f};
  engine::Ref<engine::ui::Image> _ringImg;
  engine::Tween _ringScale;
  engine::Tween _ringFade;
  bool _initialised = false;
};

}  // namespace Project::Scripts::Ui::CursorHand
