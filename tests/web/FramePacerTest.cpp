// The page's frame pacing (web/FramePacer.h): the game's target rate on displays of any refresh
// rate, with the frames' times jittering, and no burst after a stall.
#include "web/FramePacer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// Steps in `seconds` of animation frames at `hz`, each frame's time off by up to `jitter` seconds
// (a fixed pseudo-random sequence), and the shortest gap between two steps.
struct Paced {
  int steps = 0;
  double shortestGap = 1e9;
};
Paced Pace(double hz, int targetFps, double seconds, double jitter) {
  web::FramePacer pacer;
  Paced out;
  std::uint32_t state = 12345;
  double last = -1;
  const int frames = static_cast<int>(std::lround(seconds * hz));
  for (int i = 0; i < frames; ++i) {
    state = state * 1664525u + 1013904223u;
    const double wobble = jitter * ((state >> 8) / double(1 << 24) * 2 - 1);
    const double now = i / hz + wobble;
    if (!pacer.Due(now, targetFps)) continue;
    ++out.steps;
    if (last >= 0) out.shortestGap = std::min(out.shortestGap, now - last);
    last = now;
  }
  return out;
}

TEST(FramePacer, KeepsTheTargetRateOnEveryDisplay) {
  struct Case {
    double hz;
    int target;
    double jitter;
    int perSecond;  // steps a second expected
  };
  const Case cases[] = {
      {60, 60, 0, 60},     {90, 60, 0, 60},        {120, 60, 0, 60},      {144, 60, 0, 60},
      {165, 60, 0, 60},    {240, 60, 0, 60},       {75, 60, 0, 60},       {59.94, 60, 0, 60},
      {50, 60, 0, 50},     {30, 60, 0, 30},        {60, 60, 0.002, 60},   {90, 60, 0.002, 60},
      {144, 60, 0.001, 60}, {120, 30, 0.002, 30},  {144, -1, 0, 144},     {90, 0, 0, 90},
  };
  for (const Case& c : cases) {
    const double seconds = 20;
    const Paced p = Pace(c.hz, c.target, seconds, c.jitter);
    EXPECT_NEAR(p.steps / seconds, c.perSecond, 0.6) << c.hz << " Hz, target " << c.target << ", jitter " << c.jitter;
    // Never two steps within one display frame of each other less the jitter.
    EXPECT_GT(p.shortestGap, 1 / c.hz - 2 * c.jitter - 1e-9) << c.hz << " Hz";
  }
}

TEST(FramePacer, AStallIsFollowedByOneStepNotABurst) {
  web::FramePacer pacer;
  const double frame = 1 / 144.0;
  double t = 0;
  for (int i = 0; i < 100; ++i, t += frame) pacer.Due(t, 60);
  t += 1.0;  // a second with no animation frame
  ASSERT_TRUE(pacer.Due(t, 60));
  int steps = 0;
  for (int i = 1; i <= 144; ++i)
    if (pacer.Due(t + i * frame, 60)) ++steps;
  EXPECT_NEAR(steps, 60, 1);
  // Reset: the very next frame steps.
  pacer.Reset();
  EXPECT_TRUE(pacer.Due(t + 145 * frame + 1e-4, 60));
}

}  // namespace
