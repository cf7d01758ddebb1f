#pragma once
// Pointer helpers over the engine's current input.
#include "engine/core/Math.h"

namespace PellarUtils::ExtensionMethods {

class InputExtensionMethods {
 public:
  InputExtensionMethods() = delete;

  // Per axis the sign of (current pointer position − clickPoint): 1 when the pointer is greater,
  // −1 when smaller, 0 when equal. Screen pixels, (0, 0) bottom-left.
  static engine::Vector2 GetDragDirection(const engine::Vector2& clickPoint);
};

}  // namespace PellarUtils::ExtensionMethods
