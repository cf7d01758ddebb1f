#include "framework/utils/LookAtMyTarget.h"

#include <glm/geometric.hpp>

namespace Template::Scripts::Utils {

void LookAtMyTarget::LookAtThis(engine::Transform& lookingTransform, const engine::Vector3& target,
                                float rotationDeltaTime) {
  const engine::Vector3 forward = target - lookingTransform.position();
  if (glm::length(forward) < 1e-6f) return;
  const engine::Quaternion goal = engine::math::LookRotation(forward, engine::Vector3(0, 1, 0));
  lookingTransform.SetRotation(
      engine::math::Slerp(lookingTransform.rotation(), goal, engine::math::Clamp01(rotationDeltaTime)));
}

}  // namespace Template::Scripts::Utils
