// ParticleAttachment: static particles held at their bound point of a moving, turning, retargeted
// target; long frames spread over their fixed steps; dynamic attachments that hang bodies with their
// mass and inertia, and follow kinematic ones.
#include "tests/engine/rope/RopeTestSupport.h"

#include <algorithm>
#include <vector>

namespace engine::testing {
namespace {

using AttachmentTest = RopeWorldTest;

TEST_F(AttachmentTest, StaticParticleStaysAtItsBoundPointOfAMovingTurningTarget) {
  RopeSpec spec;
  spec.damping = 3.f;  // settles within the test
  Rope& rope = MakeRope("Rope", spec);
  // The hook is one unit beside the rope's start: the particle binds there, in the hook's frame.
  GameObject& hook = Make("Hook", Vector3(1.f, 8.f, 0.f));
  auto& a = Attach(rope, ParticleGroup::First(), &hook.transform());
  Step();
  EXPECT_TRUE(a.isBound());
  EXPECT_VEC_NEAR(a.boundOffset(), Vector3(-1.f, 0.f, 0.f), 1e-5f);
  EXPECT_VEC_NEAR(rope.particlePosition(0), Vector3(0.f, 8.f, 0.f), 1e-5f);

  // Moved and turned over half a second (as a tween would): local −X turns to world +Z.
  for (int i = 1; i <= 25; ++i) {
    const float f = static_cast<float>(i) / 25.f;
    hook.transform().SetPosition(math::Lerp(Vector3(1.f, 8.f, 0.f), Vector3(3.f, 9.f, 2.f), f));
    hook.transform().SetEulerAngles(Vector3(0.f, 90.f * f, 0.f));
    Step();
    ASSERT_VEC_NEAR(rope.particlePosition(0), hook.transform().TransformPoint(Vector3(-1.f, 0.f, 0.f)), 1e-4f);
  }
  EXPECT_VEC_NEAR(rope.particlePosition(0), Vector3(3.f, 9.f, 3.f), 1e-4f);
  // The rest of the rope hangs from it.
  Step(150);
  EXPECT_LT(rope.particlePositions().back().y, 9.f - 7.f);
  EXPECT_NEAR(rope.strain(), 1.f, 0.02f);
}

// Retargeting binds where the particle is: the rope's end stays put, then follows the new target;
// the old target no longer moves it.
TEST_F(AttachmentTest, RetargetedParticleStaysWhereItWasThenFollowsTheNewTarget) {
  Rope& rope = MakeRope("Rope");
  GameObject& top = Make("Top", Vector3(0.f, 8.f, 0.f));
  GameObject& head = Make("Head", Vector3(0.f, 0.f, 0.f));
  GameObject& other = Make("Other", Vector3(3.f, 1.f, 0.f));
  Attach(rope, ParticleGroup::First(), &top.transform());
  auto& end = Attach(rope, ParticleGroup::Last(), &head.transform());
  Step();  // binds at the rope's end
  head.transform().SetPosition(Vector3(1.f, 0.5f, 0.f));
  Step(5);
  const Vector3 held = rope.particlePositions().back();
  EXPECT_VEC_NEAR(held, Vector3(1.f, 0.5f, 0.f), 1e-4f);

  end.SetTarget(&other.transform());
  Step(3);
  EXPECT_VEC_NEAR(rope.particlePositions().back(), held, 1e-4f);
  EXPECT_VEC_NEAR(end.boundOffset(), Vector3(-2.f, -0.5f, 0.f), 1e-4f);

  head.transform().SetPosition(Vector3(-5.f, 0.f, 0.f));
  other.transform().SetPosition(Vector3(4.f, 2.f, 0.f));
  Step();
  EXPECT_VEC_NEAR(rope.particlePositions().back(), Vector3(2.f, 1.5f, 0.f), 1e-4f);
}

// Targets moved in Update (per frame) and in FixedUpdate (per step).
class Mover : public Behaviour {
 public:
  Vector3 perSecond{0.f};  // in Update, with the frame time
  Vector3 perStep{0.f};    // in FixedUpdate
  Vector3 perFrame{0.f};   // in Update, whatever the frame time
  void Update() override {
    if (perSecond != Vector3(0.f)) transform().SetPosition(transform().position() + perSecond * Time::deltaTime());
    if (perFrame != Vector3(0.f)) transform().SetPosition(transform().position() + perFrame);
  }
  void FixedUpdate() override {
    if (perStep != Vector3(0.f)) transform().SetPosition(transform().position() + perStep);
  }
};

// A head dragged one unit per frame, whatever the frame's length, toward a point it stops at, through
// uneven frames: 0.016 s then 0.05 s then 0.1 s give it speeds of 62, 20 and 10 units a second.
// Carried on at a short frame's speed through a long frame's five steps, the rope's end would run
// metres past the head and the rope would snap taut; it never runs ahead of where the head has been.
TEST_F(AttachmentTest, TargetMovedAFixedDistancePerFrameIsNeverOvershot) {
  Rope& rope = MakeRope("Rope");
  GameObject& head = Make("Head", Vector3(0.f, 0.f, 0.f));
  Attach(rope, ParticleGroup::Last(), &head.transform());
  Step();  // bound at the rope's end
  const Vector3 start = rope.particlePositions().back();
  head.transform().SetPosition(start);
  auto& drag = head.AddComponent<Mover>();
  drag.perFrame = Vector3(1.f, 0.f, 0.f);
  float farthest = 0.f, ahead = 0.f;
  physics::PhysicsWorld::Find(world)->AddStepListener(
      [&](float) { ahead = std::max(ahead, rope.particlePositions().back().x - start.x - farthest); },
      physics::StepPhase::AfterBodies);
  const float frames[] = {0.016f, 0.05f, 0.1f, 0.016f, 0.05f, 0.1f, 0.016f, 0.1f, 0.1f, 0.1f};
  for (int i = 0; i < 10; ++i) {
    if (i == 6) drag.perFrame = Vector3(0.f);  // at the finger
    world.RunFrame(frames[i]);
    farthest = head.transform().position().x - start.x;
  }
  EXPECT_LT(ahead, 0.05f) << "the held point ran past the head";
  EXPECT_VEC_NEAR(rope.particlePositions().back(), head.transform().position(), 1e-4f);
}

// A target climbing at a steady speed in Update is followed at that speed, step after step, although
// 1/60 s frames and 0.02 s steps do not line up and one frame lasts 1/3 s: the held point carries on
// along the target's velocity through a frame's steps, which run before its Update moves the target.
TEST_F(AttachmentTest, TargetMovedPerFrameIsFollowedAtItsOwnSpeedThroughUnevenAndLongFrames) {
  Rope& rope = MakeRope("Rope");
  GameObject& heli = Make("Heli", Vector3(0.f, 8.f, 0.f));
  Attach(rope, ParticleGroup::First(), &heli.transform());
  Step();  // bound where the helicopter is
  heli.AddComponent<Mover>().perSecond = Vector3(0.f, 8.f, 0.f);
  std::vector<float> stepMoves;
  Vector3 last = rope.particlePosition(0);
  physics::PhysicsWorld::Find(world)->AddStepListener(
      [&](float) {
        stepMoves.push_back(glm::length(rope.particlePosition(0) - last));
        last = rope.particlePosition(0);
      },
      physics::StepPhase::AfterBodies);
  for (int i = 0; i < 30; ++i) world.RunFrame(1.f / 60.f);
  world.RunFrame(1.f / 3.f);  // 16 steps in one frame
  for (int i = 0; i < 60; ++i) world.RunFrame(1.f / 60.f);
  ASSERT_GT(stepMoves.size(), 60u);
  const float perStep = 8.f * kDt;
  for (size_t i = 5; i < stepMoves.size(); ++i) EXPECT_NEAR(stepMoves[i], perStep, 0.1f * perStep) << "step " << i;
  // Where the helicopter was at the end of the last step (it moved on in the Update after it).
  const double behind = world.time().time - world.time().fixedTime;
  EXPECT_NEAR(rope.particlePosition(0).y, heli.transform().position().y - 8.f * static_cast<float>(behind), 1e-3f);

  // It stops, then jumps half a unit in one frame: a jump is not a motion to carry on, so the
  // particle lands on the new place without overshooting it.
  heli.GetComponent<Mover>()->perSecond = Vector3(0.f);
  for (int i = 0; i < 10; ++i) world.RunFrame(1.f / 60.f);
  const Vector3 landing = heli.transform().position() + Vector3(0.5f, 0.f, 0.f);
  heli.transform().SetPosition(landing);
  for (int i = 0; i < 6; ++i) {
    world.RunFrame(1.f / 60.f);
    EXPECT_LE(rope.particlePosition(0).x, landing.x + 1e-4f) << "frame " << i;
  }
  EXPECT_VEC_NEAR(rope.particlePosition(0), landing, 1e-4f);
}

// A target moved in FixedUpdate is where its particle is, every step; a teleport is followed at once.
TEST_F(AttachmentTest, TargetMovedPerStepIsFollowedExactlyAndATeleportAtOnce) {
  Rope& rope = MakeRope("Rope");
  GameObject& heli = Make("Heli", Vector3(0.f, 8.f, 0.f));
  Attach(rope, ParticleGroup::First(), &heli.transform());
  Step();  // bound where the helicopter is
  auto& mover = heli.AddComponent<Mover>();
  mover.perStep = Vector3(0.1f, 0.f, 0.f);
  std::vector<Vector3> path, target;
  physics::PhysicsWorld::Find(world)->AddStepListener(
      [&](float) {
        path.push_back(rope.particlePosition(0));
        target.push_back(heli.transform().position());
      },
      physics::StepPhase::AfterBodies);
  for (int i = 0; i < 10; ++i) world.RunFrame(1.f / 60.f);
  world.RunFrame(0.1f);
  ASSERT_GT(path.size(), 10u);
  for (size_t i = 0; i < path.size(); ++i) EXPECT_VEC_NEAR(path[i], target[i], 1e-4f) << "step " << i;

  mover.perStep = Vector3(0.f);
  Step(3);
  heli.transform().SetPosition(Vector3(-20.f, 30.f, 5.f));
  Step();
  EXPECT_VEC_NEAR(rope.particlePosition(0), heli.transform().position(), 1e-4f);
}

// A body hung on a dynamic attachment: the rope stretches by the body's weight, the body hangs still
// under the hook, and the pull reaches the body through the physics step.
class HangingBody : public RopeWorldTest, public ::testing::WithParamInterface<float> {};

TEST_P(HangingBody, RopeStretchesByTheBodysWeightAndHoldsItStill) {
  const float mass = GetParam();
  RopeSpec spec;
  spec.start = Vector3(0.f, 10.f, 0.f);
  spec.end = Vector3(0.f, 3.f, 0.f);
  spec.resolution = 0.25f;
  Rope& rope = MakeRope("Rope", spec);
  Rigidbody& hook = Body("Hook", Vector3(0.f, 10.f, 0.f), 1.f, true, Vector3(0.2f));
  Rigidbody& load = Body("Load", Vector3(0.f, 2.75f, 0.f), mass, false, Vector3(0.5f));
  load.SetDrag(1.f);
  load.SetAngularDrag(2.f);
  Attach(rope, ParticleGroup::First(), &hook.transform(), AttachmentType::Dynamic);  // kinematic: follows
  auto& end = Attach(rope, ParticleGroup::Last(), &load.transform(), AttachmentType::Dynamic);
  Step();
  EXPECT_EQ(end.pulledBody(), &load);
  Step(1000);
  const float particleMass = 1.f / static_cast<float>(rope.particleCount());
  const float tension = (mass + 0.5f * particleMass * static_cast<float>(rope.particleCount() - 2)) * 9.81f;
  EXPECT_NEAR(rope.strain(), 1.f + 4e-4f * tension, 0.01f);
  EXPECT_LT(glm::length(load.velocity()), 0.02f);
  EXPECT_NEAR(load.transform().position().x, 0.f, 0.01f);
  EXPECT_VEC_NEAR(rope.particlePositions().back(), load.transform().TransformPoint(Vector3(0.f, 0.25f, 0.f)), 0.02f);
  EXPECT_VEC_NEAR(rope.particlePosition(0), Vector3(0.f, 10.f, 0.f), 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Masses, HangingBody, ::testing::Values(1.f, 25.f, 100.f));

// The coupling has the body's inertia: a bar hung by one end turns until its centre is under the
// rope, and settles there.
TEST_F(AttachmentTest, BarHungByOneEndTurnsUntilItsCentreIsUnderTheRope) {
  RopeSpec spec;
  spec.start = Vector3(0.f, 10.f, 0.f);
  spec.end = Vector3(0.f, 4.f, 0.f);
  spec.compliance = 1e-4f;
  Rope& rope = MakeRope("Rope", spec);
  GameObject& top = Make("Top", Vector3(0.f, 10.f, 0.f));
  Rigidbody& bar = Body("Bar", Vector3(1.f, 4.f, 0.f), 20.f, false, Vector3(2.f, 0.2f, 0.4f));
  bar.SetDrag(0.5f);
  bar.SetAngularDrag(1.f);
  Attach(rope, ParticleGroup::First(), &top.transform());
  Attach(rope, ParticleGroup::Last(), &bar.transform(), AttachmentType::Dynamic);  // at the bar's left end
  float fastestTurn = 0.f;
  for (int i = 0; i < 800; ++i) {
    Step();
    fastestTurn = std::max(fastestTurn, glm::length(bar.angularVelocity()));
  }
  EXPECT_GT(fastestTurn, 0.5f) << "it swung";
  const Vector3 end = bar.transform().TransformPoint(Vector3(-1.f, 0.f, 0.f));
  EXPECT_VEC_NEAR(rope.particlePositions().back(), end, 0.02f);
  EXPECT_NEAR(bar.worldCenterOfMass().x, end.x, 0.05f);
  EXPECT_NEAR(end.y - bar.worldCenterOfMass().y, 1.f, 0.05f) << "hanging straight down from its end";
  EXPECT_LT(glm::length(bar.angularVelocity()), 0.05f);
}

// A dynamic attachment to a kinematic body cannot pull it: the particle follows the body point as
// a static one would, and nothing is pushed into the body.
TEST_F(AttachmentTest, DynamicAttachmentToAKinematicBodyFollowsIt) {
  Rope& rope = MakeRope("Rope");
  Rigidbody& head = Body("Head", Vector3(0.f, 0.f, 0.f), 5.f, true, Vector3(0.3f));
  GameObject& top = Make("Top", Vector3(0.f, 8.f, 0.f));
  Attach(rope, ParticleGroup::First(), &top.transform());
  auto& end = Attach(rope, ParticleGroup::Last(), &head.transform(), AttachmentType::Dynamic);
  Step();
  EXPECT_EQ(end.pulledBody(), nullptr);
  for (int i = 0; i < 30; ++i) {
    head.transform().SetPosition(Vector3(0.05f * static_cast<float>(i), -0.1f * static_cast<float>(i), 0.f));
    Step();
    EXPECT_VEC_NEAR(rope.particlePositions().back(), head.transform().position(), 1e-4f);
  }
  EXPECT_GT(rope.strain(), 1.1f) << "pulled taut by the head, which did not give";
}

}  // namespace
}  // namespace engine::testing
