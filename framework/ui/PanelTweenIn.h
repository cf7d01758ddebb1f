#pragma once
// Brings a panel in each time it is shown: on every enable its scale grows from kFromScale to the
// scale it rests at and its canvas group (if it has one) fades from 0 to its alpha, over kSeconds
// of unscaled time, so a slowed game does not hold the screen back. Disabled mid-way it is put back
// at rest at once.
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/tween/Tween.h"

namespace Template::Scripts::UI::Helpers {

class PanelTweenIn : public engine::Behaviour {
 public:
  static constexpr float kFromScale = 0.8f;
  static constexpr float kSeconds = 0.25f;

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  engine::Vector3 _restScale{1.f};
  float _restAlpha = 1;
  engine::Tween _scale, _fade;
};

}  // namespace Template::Scripts::UI::Helpers
