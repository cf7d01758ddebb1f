// The rope solver on its own: stretch against compliance under heavy loads, slack and over-stretched
// ropes between fixed points, rigid-body coupling through the body proxy (mass and inertia), and the
// chain edits a cursor uses.
#include "engine/rope/RopeSolver.h"

#include <gtest/gtest.h>
#include <glm/gtx/string_cast.hpp>

#include <cmath>
#include <vector>

namespace engine::rope {
namespace {

constexpr float kDt = 0.02f;
const Vector3 kGravity(0.f, -9.81f, 0.f);

// A rigid body integrated from the ropes' impulse alone: as a force over the step with gravity, then
// drag, then the pose (semi-implicit Euler over the fixed step). The physics layer also hands the
// body the proxy's end pose (CouplingTest); without it the solver must still hold a load.
struct TestBody {
  float mass = 50.f;
  glm::mat3 inertia = glm::mat3(10.f);
  Vector3 com{0.f};
  Quaternion rotation{1, 0, 0, 0};
  Vector3 v{0.f}, w{0.f};
  float drag = 0.f;

  glm::mat3 InvInertiaWorld() const {
    glm::mat3 r = glm::mat3_cast(rotation);
    return r * glm::inverse(inertia) * glm::transpose(r);
  }
  void Begin(BodyProxy& p) const {
    p.Begin(com, v, w, 1.f / mass, InvInertiaWorld(), kGravity, 0.f, 0.f);
  }
  void Integrate(const BodyProxy& p) {
    v += p.linearImpulse / mass;
    w += InvInertiaWorld() * p.angularImpulse;
    v = (v + kGravity * kDt) * std::max(0.f, 1.f - drag * kDt);
    com += v * kDt;
    float angle = glm::length(w) * kDt;
    if (angle > 0.f) rotation = glm::normalize(glm::angleAxis(angle, glm::normalize(w)) * rotation);
  }
  // A point fixed in the body, given in body space.
  Vector3 Point(const Vector3& local) const { return com + rotation * local; }
};

// One rope from a fixed point down to a body point, stepped together with the body.
struct HangingRig {
  Chain chain;
  TestBody body;
  Vector3 top{0.f, 8.f, 0.f};
  Vector3 bodyLocal{0.f, 0.1f, 0.f};  // attachment point in body space
  int substeps = 8;

  void Step() {
    BodyProxy proxy;
    body.Begin(proxy);
    std::vector<ChainStep> steps(1);
    steps[0].chain = &chain;
    Anchor pin;
    pin.particle = 0;
    pin.from = pin.to = top;
    Anchor bound;
    bound.particle = chain.count() - 1;
    bound.kind = Anchor::Kind::Body;
    bound.body = &proxy;
    bound.arm0 = body.Point(bodyLocal) - body.com;
    steps[0].anchors = {pin, bound};
    BodyProxy* list[] = {&proxy};
    StepSettings s;
    s.dt = kDt;
    s.substeps = substeps;
    s.gravity = kGravity;
    rope::Step(steps, list, s);
    body.Integrate(proxy);
  }
};

struct HangCase {
  int segments;
  float ropeMass;
  float load;
  int substeps;
  float compliance;
};

class HangingLoad : public ::testing::TestWithParam<HangCase> {};

// At rest a rope holding a load stretches by exactly what its compliance says, whatever the
// particle count, the mass ratio or the substep count: the direct chain solve has no iteration
// error to soften the rope.
TEST_P(HangingLoad, StretchMatchesComplianceAndTheLoadHangsStill) {
  const HangCase c = GetParam();
  HangingRig rig;
  rig.substeps = c.substeps;
  rig.body.mass = c.load;
  rig.body.drag = 1.f;
  rig.body.com = Vector3(0.f, -0.1f, 0.f);
  const float rest = 6.f;
  rig.chain.Layout(rig.top, rig.body.Point(rig.bodyLocal), rest, c.segments);
  rig.chain.compliance = c.compliance;
  rig.chain.stretchDamping = 500.f;
  rig.chain.damping = 0.1f;
  rig.chain.particleInvMass = static_cast<float>(c.segments + 1) / c.ropeMass;
  for (int i = 0; i < 600; ++i) rig.Step();

  // Tension grows from the load at the bottom to load + rope weight at the top. The end particles'
  // masses are the pin's and the body's, so segment k from the bottom carries the load and k
  // interior particles: on average the load plus half of the interior particles.
  const float particleMass = c.ropeMass / static_cast<float>(c.segments + 1);
  const float tension = (c.load + 0.5f * particleMass * static_cast<float>(c.segments - 1)) * 9.81f;
  const float expected = 1.f + c.compliance * tension;
  EXPECT_NEAR(rig.chain.currentLength() / rig.chain.restLength(), expected, 0.003f * expected);
  EXPECT_LT(glm::length(rig.body.v), 1e-3f);
  EXPECT_TRUE(rig.chain.finite());
  // Straight down under the pin.
  EXPECT_NEAR(rig.body.com.x, 0.f, 1e-3f);
  EXPECT_NEAR(rig.top.y - rig.body.Point(rig.bodyLocal).y, rest * expected, 0.02f);
}

INSTANTIATE_TEST_SUITE_P(Cases, HangingLoad,
                         ::testing::Values(HangCase{24, 1.f, 50.f, 8, 4e-4f},      // the stretcher's share
                                           HangCase{24, 1.f, 50.f, 1, 4e-4f},      // a single substep
                                           HangCase{100, 0.2f, 100.f, 8, 4e-4f},   // 1:50000 particle to load
                                           HangCase{8, 5.f, 10.f, 4, 1e-3f},       // heavy, few particles
                                           HangCase{31, 1.f, 100.f, 16, 1e-5f},    // nearly inextensible
                                           // Chains shorter than, and just past, the solver's runs of
                                           // four particles or segments at a time.
                                           HangCase{1, 1.f, 50.f, 8, 4e-4f}, HangCase{2, 1.f, 50.f, 8, 4e-4f},
                                           HangCase{5, 1.f, 50.f, 8, 4e-4f}));

// A body hung by a point off its centre turns until the centre is under the point: the coupling
// carries torque through the body's inertia, not just a pull on its centre.
TEST(RopeCoupling, OffCentreLoadSwingsUnderItsAttachmentAndSettles) {
  HangingRig rig;
  rig.body.mass = 20.f;
  rig.body.inertia = glm::mat3(20.f / 12.f * 2.f);
  rig.body.drag = 1.f;
  rig.bodyLocal = Vector3(0.8f, 0.f, 0.f);  // one end of a bar
  rig.body.com = Vector3(-0.8f, 1.f, 0.f);  // attachment point right under the pin
  rig.chain.Layout(rig.top, rig.body.Point(rig.bodyLocal), 7.f, 20);
  rig.chain.compliance = 1e-4f;
  rig.chain.stretchDamping = 500.f;
  rig.chain.particleInvMass = 21.f;
  float minAngular = 0.f;
  for (int i = 0; i < 2000; ++i) {
    rig.Step();
    rig.body.w *= 0.99f;  // angular drag
    minAngular = std::max(minAngular, glm::length(rig.body.w));
  }
  EXPECT_GT(minAngular, 0.1f) << "the bar should have swung";
  const Vector3 point = rig.body.Point(rig.bodyLocal);
  // The centre hangs 0.8 below the attachment, which hangs under the pin.
  EXPECT_NEAR(rig.body.com.x, point.x, 0.02f) << glm::to_string(rig.body.com) << " vs " << glm::to_string(point);
  EXPECT_NEAR(point.y - rig.body.com.y, 0.8f, 0.02f);
  EXPECT_NEAR(point.x, 0.f, 0.05f);
  EXPECT_TRUE(rig.chain.finite());
}

// Between two fixed points: far too short and far too long ropes stay finite and settle.
struct PinnedCase {
  float rest;
  float distance;
};
class PinnedEnds : public ::testing::TestWithParam<PinnedCase> {};

TEST_P(PinnedEnds, SettlesWithoutBlowingUp) {
  const auto [rest, distance] = GetParam();
  Chain chain;
  const Vector3 a(0.f, 5.f, 0.f), b(distance, 5.f, 0.f);
  chain.Layout(a, b, rest, 24);
  chain.compliance = 4e-4f;
  chain.damping = 0.5f;
  chain.particleInvMass = 25.f;
  std::vector<ChainStep> steps(1);
  steps[0].chain = &chain;
  Anchor first, last;
  first.particle = 0;
  first.from = first.to = a;
  last.particle = 24;
  last.from = last.to = b;
  steps[0].anchors = {first, last};
  StepSettings s;
  s.gravity = kGravity;
  for (int i = 0; i < 1000; ++i) Step(steps, {}, s);
  ASSERT_TRUE(chain.finite());
  float fastest = 0.f, lowest = 1e9f;
  for (int i = 0; i < chain.count(); ++i) {
    fastest = std::max(fastest, glm::length(chain.v[static_cast<size_t>(i)]));
    lowest = std::min(lowest, chain.x[static_cast<size_t>(i)].y);
  }
  EXPECT_LT(fastest, 0.05f) << "settled";
  EXPECT_EQ(chain.x.front(), a);
  EXPECT_EQ(chain.x.back(), b);
  if (rest < distance) {
    // Stretched straight between the pins, sagging only by its own weight.
    EXPECT_GT(chain.currentLength() / rest, distance / rest * 0.99f);
    EXPECT_GT(lowest, 5.f - 0.05f * distance);
  } else {
    // Slack: hangs well below the pins and is nowhere stretched much past its rest length.
    EXPECT_LT(lowest, 5.f - 0.3f * std::sqrt(rest * rest - distance * distance));
    EXPECT_LT(chain.currentLength(), rest * 1.02f);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, PinnedEnds,
                         ::testing::Values(PinnedCase{0.3f, 10.f},  // 33 times too short
                                           PinnedCase{8.f, 10.f}, PinnedCase{12.f, 10.f},
                                           PinnedCase{30.f, 3.f},    // ten times too long
                                           PinnedCase{2.f, 0.05f}));  // ends almost together

// A pin's path is followed linearly across the substeps: the pinned particle ends on `to` and its
// velocity is the path's.
TEST(RopePins, PinnedParticleFollowsItsPathAcrossTheStep) {
  Chain chain;
  chain.Layout(Vector3(0.f), Vector3(0.f, -2.f, 0.f), 2.f, 4);
  chain.particleInvMass = 5.f;
  std::vector<ChainStep> steps(1);
  steps[0].chain = &chain;
  Anchor a;
  a.particle = 0;
  a.from = Vector3(0.f);
  a.to = Vector3(0.1f, 0.f, 0.f);
  steps[0].anchors = {a};
  StepSettings s;
  s.gravity = Vector3(0.f);
  Step(steps, {}, s);
  EXPECT_EQ(chain.x[0], a.to);
  EXPECT_NEAR(chain.v[0].x, 0.1f / kDt, 1e-3f);
}

// The chain edits a cursor is built on: a split puts the new particle on the segment's line at the
// fraction of its rest, a removal merges rest lengths; no other particle moves.
TEST(RopeChainEdits, SplitAndRemoveKeepEveryOtherParticleInPlace) {
  Chain chain;
  chain.Layout(Vector3(0.f), Vector3(3.f, 0.f, 0.f), 3.3f, 3);  // stretched: rest 1.1 per unit segment
  chain.v = {Vector3(0.f), Vector3(1.f, 0.f, 0.f), Vector3(2.f, 0.f, 0.f), Vector3(3.f, 0.f, 0.f)};
  const auto before = chain.x;
  int p = chain.Split(1, 0.275f);  // a quarter of segment 1
  ASSERT_EQ(p, 2);
  ASSERT_EQ(chain.count(), 5);
  EXPECT_EQ(chain.x[0], before[0]);
  EXPECT_EQ(chain.x[1], before[1]);
  EXPECT_EQ(chain.x[3], before[2]);
  EXPECT_EQ(chain.x[4], before[3]);
  EXPECT_NEAR(chain.x[2].x, 1.25f, 1e-6f);
  EXPECT_NEAR(chain.v[2].x, 1.25f, 1e-6f);
  EXPECT_NEAR(chain.rest[1], 0.275f, 1e-6f);
  EXPECT_NEAR(chain.rest[2], 0.825f, 1e-6f);
  EXPECT_NEAR(chain.restLength(), 3.3f, 1e-5f);

  chain.Remove(2);
  EXPECT_EQ(chain.x, before);
  EXPECT_NEAR(chain.rest[1], 1.1f, 1e-6f);
  EXPECT_EQ(chain.segments(), 3);
}

}  // namespace
}  // namespace engine::rope
