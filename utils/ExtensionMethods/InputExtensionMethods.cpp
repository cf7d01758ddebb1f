#include "utils/ExtensionMethods/InputExtensionMethods.h"

#include "engine/input/Input.h"

namespace PellarUtils::ExtensionMethods {

namespace {
float SignOf(float d) { return d > 0.f ? 1.f : (d < 0.f ? -1.f : 0.f); }
}  // namespace

engine::Vector2 InputExtensionMethods::GetDragDirection(const engine::Vector2& clickPoint) {
  const glm::vec3 pointer = engine::Input::mousePosition();
  return {SignOf(pointer.x - clickPoint.x), SignOf(pointer.y - clickPoint.y)};
}

}  // namespace PellarUtils::ExtensionMethods
