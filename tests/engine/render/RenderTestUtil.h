#pragma once
// Comparisons of vectors and rotations with a tolerance, printing both values on failure.
#include "engine/core/Math.h"

#include <gtest/gtest.h>

#include <glm/gtx/string_cast.hpp>

#include <ostream>

namespace engine {
inline void PrintTo(const Color& c, std::ostream* os) { *os << "Color(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")"; }
}  // namespace engine

namespace engine::testing {

inline ::testing::AssertionResult VecNear(const char* ae, const char* be, const char*, const Vector3& a,
                                          const Vector3& b, float tol) {
  if (glm::length(a - b) <= tol) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << ae << " = " << glm::to_string(a) << "\n" << be << " = " << glm::to_string(b)
                                       << "\n(distance " << glm::length(a - b) << ", tolerance " << tol << ")";
}

// Same rotation up to a tolerance in degrees (q and −q are the same rotation).
inline ::testing::AssertionResult RotNear(const char* ae, const char* be, const char*, const Quaternion& a,
                                          const Quaternion& b, float tolDegrees) {
  float angle = math::Angle(a, b);
  if (angle <= tolDegrees) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << ae << " = " << glm::to_string(a) << "\n" << be << " = " << glm::to_string(b)
                                       << "\n(" << angle << "° apart, tolerance " << tolDegrees << "°)";
}

}  // namespace engine::testing

#define EXPECT_VEC_NEAR(a, b, tol) EXPECT_PRED_FORMAT3(::engine::testing::VecNear, a, b, tol)
#define EXPECT_ROT_NEAR(a, b, tol) EXPECT_PRED_FORMAT3(::engine::testing::RotNear, a, b, tol)
