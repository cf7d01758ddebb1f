#include "framework/utils/MathUtils.h"

#include <cmath>

namespace Template::Scripts::Utils {

float MathUtils::WrapAngle(float angle) {
  const float r = std::fmod(angle, 360.f);
  return r > 180.f ? r - 360.f : r;
}

float MathUtils::UnwrapAngle(float angle) {
  if (angle >= 0) return angle;
  return 360.f - std::fmod(-angle, 360.f);
}

}  // namespace Template::Scripts::Utils
