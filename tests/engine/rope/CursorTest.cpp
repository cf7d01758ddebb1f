// RopeCursor: rope added and removed at the cursor, the spacing kept near the resolution, the rest
// length exactly as asked, and no particle that stays ever moved by the change itself.
#include "tests/engine/rope/RopeTestSupport.h"

#include <algorithm>
#include <vector>

namespace engine::testing {
namespace {

// Whether `small` appears in `big` in order (the kept particles, bit for bit).
bool IsSubsequence(const std::vector<Vector3>& small, const std::vector<Vector3>& big) {
  size_t j = 0;
  for (const Vector3& p : big)
    if (j < small.size() && p == small[j]) ++j;
  return j == small.size();
}

struct CursorCase {
  float mu;
  bool towardEnd;
  float newRest;
};

class CursorChange : public RopeWorldTest, public ::testing::WithParamInterface<CursorCase> {};

TEST_P(CursorChange, SetsTheRestLengthKeepsSpacingAndMovesNoKeptParticle) {
  const CursorCase c = GetParam();
  RopeSpec spec;
  spec.start = Vector3(0.f, 8.f, 0.f);
  spec.end = Vector3(2.f, 0.f, 0.f);  // slanted, 8.25 long
  Rope& rope = MakeRope("Rope", spec);
  auto& cursor = rope.gameObject().AddComponent<RopeCursor>();
  cursor.SetCursorMu(c.mu);
  cursor.SetDirection(c.towardEnd);
  Step(5);  // the rope sways a little: positions are no longer exactly on the line
  const std::vector<Vector3> before = rope.particlePositions();

  cursor.ChangeLength(c.newRest);

  const auto& after = rope.particlePositions();
  EXPECT_NEAR(rope.restLength(), std::max(c.newRest, Rope::kMinRestLength), 1e-4f * std::max(1.f, c.newRest));
  EXPECT_EQ(after.front(), before.front()) << "the rope's ends are never removed or moved";
  EXPECT_EQ(after.back(), before.back());
  if (after.size() >= before.size())
    EXPECT_TRUE(IsSubsequence(before, after)) << "growing moved a particle";
  else
    EXPECT_TRUE(IsSubsequence(after, before)) << "shrinking moved a particle";
  const auto& rest = rope.chain().rest;
  if (rest.size() > 1)
    for (size_t i = 0; i < rest.size(); ++i) {
      EXPECT_GE(rest[i], 0.5f * spec.resolution - 1e-5f) << "segment " << i;
      EXPECT_LE(rest[i], 1.5f * spec.resolution + 1e-5f) << "segment " << i;
    }
  const float expectedCount = rope.restLength() / spec.resolution + 1.f;
  EXPECT_NEAR(static_cast<float>(rope.particleCount()), std::max(2.f, expectedCount), 1.5f);
}

INSTANTIATE_TEST_SUITE_P(Cases, CursorChange,
                         ::testing::Values(CursorCase{0.f, true, 0.05f},   // reel in almost all, at the top
                                           CursorCase{0.f, true, 30.f},    // pay out to 30 at once
                                           CursorCase{0.f, true, 45.f},
                                           CursorCase{1.f, false, 0.05f},  // at the bottom, toward the top
                                           CursorCase{1.f, false, 30.f},
                                           CursorCase{1.f, true, 12.f},    // at the end, "toward the end"
                                           CursorCase{0.f, false, 3.f},    // at the start, "toward the start"
                                           CursorCase{0.5f, true, 3.f},    // in the middle, both ways
                                           CursorCase{0.5f, false, 16.f},
                                           CursorCase{0.3f, true, -4.f}));  // below zero: the shortest rope

// Reeling in to almost nothing and paying out to 30 units while the rope hangs and swings: every
// request lands exactly, and no particle ever jumps.
TEST_F(RopeWorldTest, ReelInAndPayOutWhileSimulatingWithoutJumps) {
  Rope& rope = MakeRope("Rope");
  GameObject& hook = Make("Hook", Vector3(0.f, 8.f, 0.f));
  Attach(rope, ParticleGroup::First(), &hook.transform());
  auto& cursor = rope.gameObject().AddComponent<RopeCursor>();
  Step(10);
  float worstStep = 0.f;
  auto run = [&](float target, float speed) {
    for (int frame = 0; frame < 2000; ++frame) {
      const float rest = rope.restLength();
      if (std::abs(rest - target) < 1e-5f) return;
      const float next = rest < target ? std::min(target, rest + speed * kDt) : std::max(target, rest - speed * kDt);
      cursor.ChangeLength(next);
      ASSERT_NEAR(rope.restLength(), next, 1e-4f);
      const auto before = rope.particlePositions();
      Step();
      // Particles that existed before the step: the bottom one is the fastest mover.
      const auto& now = rope.particlePositions();
      ASSERT_EQ(now.size(), before.size());
      for (size_t i = 0; i < now.size(); ++i) {
        ASSERT_TRUE(Finite(now[i]));
        worstStep = std::max(worstStep, glm::length(now[i] - before[i]));
      }
    }
    FAIL() << "did not reach " << target;
  };
  run(0.05f, 10.f);
  EXPECT_EQ(rope.particleCount(), 2);
  EXPECT_VEC_NEAR(rope.particlePosition(0), hook.transform().position(), 1e-4f);
  run(30.f, 10.f);
  EXPECT_NEAR(static_cast<float>(rope.particleCount()), 30.f / 0.25f + 1.f, 2.f);
  Step(250);
  // Paid-out rope appears at rest beside the hook and falls; by now it hangs from the hook, still
  // bouncing from the fall, not bunched up.
  EXPECT_GT(rope.strain(), 0.9f);
  EXPECT_LT(rope.strain(), 1.02f);
  EXPECT_LT(rope.particlePositions().back().y, 8.f - 0.8f * 30.f);
  // Falling freely the bottom moves g·t·dt per step; a jump would be far more.
  EXPECT_LT(worstStep, 0.6f);
}

// A cursor in the middle of the rope keeps working on the same spot: repeated small changes grow
// the segment next to the same particle, which itself stays put.
TEST_F(RopeWorldTest, CursorKeepsItsPlaceAcrossRepeatedChanges) {
  Rope& rope = MakeRope("Rope");
  auto& cursor = rope.gameObject().AddComponent<RopeCursor>();
  cursor.SetCursorMu(0.5f);
  cursor.SetDirection(false);  // rope appears on the start side of the cursor particle
  const int start = cursor.cursorParticle();
  const Vector3 cursorPoint = rope.particlePosition(start);
  for (int i = 0; i < 40; ++i) cursor.ChangeLength(rope.restLength() + 0.05f);
  EXPECT_NEAR(rope.restLength(), 8.f + 2.f, 1e-4f);
  EXPECT_EQ(rope.particlePosition(cursor.cursorParticle()), cursorPoint);
  EXPECT_EQ(cursor.cursorParticle(), start + 8) << "eight particles inserted before it";
  // Everything past the cursor is untouched: same spacing, same places.
  for (int i = cursor.cursorParticle(); i < rope.particleCount() - 1; ++i)
    EXPECT_NEAR(rope.chain().rest[static_cast<size_t>(i)], 0.25f, 1e-5f);
}

TEST_F(RopeWorldTest, CursorRefusesNonFiniteLengthsAndWarnsWithoutARope) {
  Rope& rope = MakeRope("Rope");
  auto& cursor = rope.gameObject().AddComponent<RopeCursor>();
  log::Capture cap;
  cursor.ChangeLength(std::nanf(""));
  cursor.ChangeLength(INFINITY);
  EXPECT_NEAR(rope.restLength(), 8.f, 1e-5f);
  EXPECT_EQ(cap.count(log::Level::Warning, "/Rope: RopeCursor: rest length"), 2);

  GameObject& loose = Make("Loose");
  auto& orphan = loose.AddComponent<RopeCursor>();
  orphan.ChangeLength(3.f);
  orphan.ChangeLength(3.f);
  EXPECT_EQ(cap.count(log::Level::Warning, "/Loose: RopeCursor: no rope"), 1) << "said once";
}

}  // namespace
}  // namespace engine::testing
