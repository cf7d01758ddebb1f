#pragma once
// Skipping a test for want of something the machine lacks (a GL context): a skip on a developer's
// machine, a failure where CI is set, so that CI never passes having tested nothing.
#include <gtest/gtest.h>

#include <cstdlib>

namespace engine::testing {

inline bool RunningInCi() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && *ci != '\0';
}

}  // namespace engine::testing

// As GTEST_SKIP(), streaming the reason: HELI_SKIP_UNLESS_CI() << "no GL 3.3 context: " << why;
#define HELI_SKIP_UNLESS_CI()                                                                           \
  return ::testing::internal::AssertHelper(::engine::testing::RunningInCi()                              \
                                               ? ::testing::TestPartResult::kFatalFailure                \
                                               : ::testing::TestPartResult::kSkip,                       \
                                           __FILE__, __LINE__,                                           \
                                           ::engine::testing::RunningInCi() ? "CI is set: cannot skip"   \
                                                                            : "Skipped") = ::testing::Message()
