#pragma once
// Vector comparisons for tests: EXPECT_VEC_NEAR(a, b, tolerance) prints both vectors and their
// distance when they differ; Finite(v) for the no-NaN checks.
#include "engine/core/Math.h"

#include <gtest/gtest.h>

#include <glm/gtx/string_cast.hpp>

#include <cmath>

namespace engine::testing {

inline ::testing::AssertionResult VecNear(const char* ae, const char* be, const char*, const Vector3& a, const Vector3& b,
                                          float tol) {
  if (glm::length(a - b) <= tol) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << ae << " = " << glm::to_string(a) << "\n"
                                       << be << " = " << glm::to_string(b) << "\n(distance " << glm::length(a - b)
                                       << ", tolerance " << tol << ")";
}

inline bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace engine::testing

#define EXPECT_VEC_NEAR(a, b, tol) EXPECT_PRED_FORMAT3(::engine::testing::VecNear, a, b, tol)
#define ASSERT_VEC_NEAR(a, b, tol) ASSERT_PRED_FORMAT3(::engine::testing::VecNear, a, b, tol)
