#pragma once
// The primary pointer's position in screen fractions: (x ÷ screen width, y ÷ screen height), (0, 0)
// the bottom-left corner and (1, 1) the top-right.
#include "engine/core/Math.h"

namespace Template::Scripts::Utils {

struct InputNormalized {
  static engine::Vector2 GetMousePos();
};

}  // namespace Template::Scripts::Utils
