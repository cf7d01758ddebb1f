#pragma once
// The points the tap tutorial's hand moves between, in order: the first is where it presses (a rope
// head), the second where it lifts (a connector). UiPoints are their screen positions through the
// main camera now (x, y pixels, z the distance from the camera), taken afresh on every read.
#include "engine/content/FieldTable.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Transform.h"

#include <vector>

namespace Project::Scripts::Tutorial {

class TutorialPoints : public engine::Behaviour {
 public:
  static const engine::content::FieldTable& Fields();

  std::vector<engine::Vector3> WorldPoints() const;
  // Empty, after one warning naming this object, when the scene has no main camera; a point whose
  // transform is gone is left out.
  std::vector<engine::Vector3> UiPoints() const;
  // The same into `out` (cleared first), for a caller that keeps its list from frame to frame.
  void UiPoints(std::vector<engine::Vector3>& out) const;

  std::vector<engine::Ref<engine::Transform>>& points() { return _points; }

 private:
  std::vector<engine::Ref<engine::Transform>> _points;
  mutable bool _warnedNoCamera = false;
};

}  // namespace Project::Scripts::Tutorial
