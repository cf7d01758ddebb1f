#pragma once
// Number and flag helpers, in the engine's float conventions.
#include <limits>

namespace PellarUtils::ExtensionMethods {

class FloatExtensionMethods {
 public:
  FloatExtensionMethods() = delete;

  // The engine's float epsilon: the smallest positive float (a subnormal, about 1.4e-45).
  static constexpr float Epsilon = std::numeric_limits<float>::denorm_min();

  // Nearest integer, an exact half going to the even neighbour (0.5 → 0, 1.5 → 2, −2.5 → −2).
  // Values beyond the int range give its nearer end; not-a-number gives 0.
  static int RoundToInt(float f);
  // f limited to [min, max]: min when f < min, else max when f > max, else f.
  static float Clamp(float f, float min, float max);
  static float Clamp01(float f) { return Clamp(f, 0.f, 1.f); }
  static float Abs(float f);
  // |floatA| < Epsilon: in effect only for zero.
  static bool IsEqualToZero(float floatA);
  // |floatA| > Epsilon (the smallest subnormal itself is neither equal nor unequal to zero).
  static bool NotEqualToZero(float floatA);
  // Into [−180, 180]: the remainder of toWrap / 360 (sign of toWrap), moved by 360 when beyond ±180.
  static float Wrap180(float toWrap);
  // The remainder of toWrap / 1, plus 1 when negative.
  static float Wrap1(float toWrap);
  // number − floor(number).
  static float GetFraction(float number);
};

class BoolExtensionMethods {
 public:
  BoolExtensionMethods() = delete;
  static bool Invert(bool b) { return !b; }
  static int ToInt(bool b) { return b ? 1 : 0; }
};

}  // namespace PellarUtils::ExtensionMethods
