#include "utils/ExtensionMethods/FloatExtensionMethods.h"

#include <cmath>

namespace PellarUtils::ExtensionMethods {

int FloatExtensionMethods::RoundToInt(float f) {
  if (std::isnan(f)) return 0;
  const double d = f;
  const double below = std::floor(d);
  const double diff = d - below;
  double r = below;
  if (diff > 0.5 || (diff == 0.5 && std::fmod(below, 2.0) != 0.0)) r = below + 1.0;
  if (r <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
  if (r >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  return static_cast<int>(r);
}

float FloatExtensionMethods::Clamp(float f, float min, float max) {
  if (f < min) return min;
  if (f > max) return max;
  return f;
}

float FloatExtensionMethods::Abs(float f) { return std::fabs(f); }

bool FloatExtensionMethods::IsEqualToZero(float floatA) { return std::fabs(floatA) < Epsilon; }

bool FloatExtensionMethods::NotEqualToZero(float floatA) { return std::fabs(floatA) > Epsilon; }

float FloatExtensionMethods::Wrap180(float toWrap) {
  const float r = std::fmod(toWrap, 360.f);
  if (r < -180.f) return r + 360.f;
  if (r > 180.f) return r - 360.f;
  return r;
}

float FloatExtensionMethods::Wrap1(float toWrap) {
  const float r = std::fmod(toWrap, 1.f);
  return r < 0.f ? r + 1.f : r;
}

float FloatExtensionMethods::GetFraction(float number) { return number - std::floor(number); }

}  // namespace PellarUtils::ExtensionMethods
