#include "framework/utils/InputNormalized.h"

#include "engine/core/Application.h"
#include "engine/input/Input.h"

#include <algorithm>

namespace Template::Scripts::Utils {

engine::Vector2 InputNormalized::GetMousePos() {
  const glm::vec3 p = engine::Input::mousePosition();
  // A screen of no size (not yet known) counts as one pixel, so nothing divides by zero.
  const float w = static_cast<float>(std::max(engine::Screen::width(), 1));
  const float h = static_cast<float>(std::max(engine::Screen::height(), 1));
  return {p.x / w, p.y / h};
}

}  // namespace Template::Scripts::Utils
