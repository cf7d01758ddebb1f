#pragma once
// Angle wrapping in degrees.
//   WrapAngle: only the upper side is wrapped — the remainder of angle / 360 (sign of the angle),
//              less 360 when above 180; results lie in (−360, 180] (190 → −170, −190 stays −190).
//   UnwrapAngle: a negative angle becomes 360 − (remainder of −angle / 360), in (0, 360]
//              (−90 → 270, −360 → 360); a non-negative one is returned as it is (450 stays 450).
namespace Template::Scripts::Utils {

struct MathUtils {
  static float WrapAngle(float angle);
  static float UnwrapAngle(float angle);
};

}  // namespace Template::Scripts::Utils
