#include "utils/ExtensionMethods/VectorExtensionMethods.h"

#include <limits>

namespace PellarUtils::ExtensionMethods {

engine::Vector3 VectorExtensionMethods::GetClosest(const Vector3& position, std::span<const Vector3> otherPositions) {
  Vector3 closest(0.f);
  float best = std::numeric_limits<float>::infinity();
  for (const Vector3& p : otherPositions) {
    const Vector3 d = p - position;
    const float squared = glm::dot(d, d);
    if (squared < best) {
      best = squared;
      closest = p;
    }
  }
  return closest;
}

}  // namespace PellarUtils::ExtensionMethods
