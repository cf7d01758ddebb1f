#pragma once
// Makes a hand cursor follow the real pointer and press with it (for scenes that show the player's
// touches on screen). Space shrinks the cursor to nothing in 0.3 s and then hides it; releasing
// Space shows it again and scales it back to its laid-out scale in 0.3 s (a release before the
// shrink is over cancels the hide). The cursor follows the pointer while hidden too.
#include "engine/content/FieldTable.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/tween/Tween.h"
#include "game/ui/Cursor.h"

namespace Project::Scripts::Ui::CursorHand {

class CursorHandler : public engine::Behaviour {
 public:
  static const engine::content::FieldTable& Fields();

  static constexpr float kResizeSeconds = 0.3f;

 protected:
  void Awake() override;
  void Update() override;

 private:
  engine::Ref<Cursor> _cursor;
  engine::Vector3 _startSize{1.f};
  engine::Vector3 _minSize{0.f};
  engine::Tween _deltaSizeTween;
};

}  // namespace Project::Scripts::Ui::CursorHand
