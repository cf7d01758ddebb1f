#pragma once
// A smoothed look-at: turns a transform part of the way towards facing a point, once per call.
//   LookAtMyTarget::LookAtThis(camera, target, Time::deltaTime() * 3);
#include "engine/core/Math.h"
#include "engine/core/Transform.h"

namespace Template::Scripts::Utils {

struct LookAtMyTarget {
  // World rotation ← spherical interpolation from the current rotation towards the one whose
  // forward axis points at `target` (world up as up), at `rotationDeltaTime` limited to [0, 1].
  // A target at the transform's own position leaves it as it is.
  static void LookAtThis(engine::Transform& lookingTransform, const engine::Vector3& target, float rotationDeltaTime);
};

}  // namespace Template::Scripts::Utils
