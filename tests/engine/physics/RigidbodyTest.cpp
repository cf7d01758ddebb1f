#include "tests/engine/physics/PhysicsTestSupport.h"

#include <gmock/gmock.h>

#include <limits>

namespace engine::testing {
namespace {

using ::testing::HasSubstr;

// v ← v·max(0, 1 − drag·dt) once per fixed step, on the linear and the angular velocity.
TEST_F(PhysicsTest, DragScalesVelocityOncePerFixedStep) {
  struct Case {
    float drag, angularDrag;
    int steps;
  };
  for (Case c : {Case{1.f, 2.f, 1}, Case{1.f, 2.f, 10}, Case{10.f, 0.f, 3}, Case{60.f, 80.f, 1}, Case{0.f, 0.f, 5}}) {
    SCOPED_TRACE(::testing::Message() << "drag " << c.drag << ", angular drag " << c.angularDrag << ", steps " << c.steps);
    Rigidbody& rb = FreeBody("Body" + std::to_string(c.steps));
    rb.SetDrag(c.drag);
    rb.SetAngularDrag(c.angularDrag);
    rb.SetVelocity(Vector3(10, 0, 0));
    rb.SetAngularVelocity(Vector3(0, 2, 0));
    Step(c.steps);
    float f = std::pow(std::max(0.f, 1.f - c.drag * kDt), static_cast<float>(c.steps));
    float fa = std::pow(std::max(0.f, 1.f - c.angularDrag * kDt), static_cast<float>(c.steps));
    EXPECT_NEAR(rb.velocity().x, 10.f * f, 1e-3f);
    EXPECT_NEAR(rb.angularVelocity().y, 2.f * fa, 1e-3f);
    Destroy(rb.gameObject());
    Step();
  }
}

TEST_F(PhysicsTest, DraggedVelocityIsWhatMovesTheBody) {
  Rigidbody& rb = FreeBody("Body");
  rb.SetDrag(1.f);
  rb.SetVelocity(Vector3(10, 0, 0));
  Step();
  EXPECT_NEAR(rb.transform().position().x, 9.8f * kDt, 1e-4f);
}

// Force and Acceleration act over the next step; Impulse and VelocityChange at once.
TEST_F(PhysicsTest, ForceModesChangeVelocityAsDocumented) {
  const float mass = 2.f;
  const Vector3 v(4, 0, 0);
  struct Case {
    ForceMode mode;
    float immediate;   // Δv right after the call
    float afterStep;   // Δv after one fixed step
  };
  const Case cases[] = {
      {ForceMode::Force, 0.f, 4.f / mass * kDt},
      {ForceMode::Acceleration, 0.f, 4.f * kDt},
      {ForceMode::Impulse, 4.f / mass, 4.f / mass},
      {ForceMode::VelocityChange, 4.f, 4.f},
  };
  int i = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "mode " << static_cast<int>(c.mode));
    Rigidbody& rb = FreeBody("Body" + std::to_string(i), Vector3(5.f * static_cast<float>(i), 0, 0));
    ++i;
    rb.SetMass(mass);
    rb.AddForce(v, c.mode);
    EXPECT_NEAR(rb.velocity().x, c.immediate, 1e-5f);
    Step();
    EXPECT_NEAR(rb.velocity().x, c.afterStep, 1e-5f);
    Step();
    EXPECT_NEAR(rb.velocity().x, c.afterStep, 1e-5f) << "a force lasts one step only";
  }
}

TEST_F(PhysicsTest, TorqueModesChangeAngularVelocityAsDocumented) {
  // A unit cube of mass 2 has inertia 2/6 about every axis.
  const float inertia = 2.f / 6.f;
  struct Case {
    ForceMode mode;
    float immediate, afterStep;
  };
  const Case cases[] = {
      {ForceMode::Force, 0.f, 1.f / inertia * kDt},
      {ForceMode::Acceleration, 0.f, 1.f * kDt},
      {ForceMode::Impulse, 1.f / inertia, 1.f / inertia},
      {ForceMode::VelocityChange, 1.f, 1.f},
  };
  int i = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "mode " << static_cast<int>(c.mode));
    Rigidbody& rb = FreeBody("Spinner" + std::to_string(i), Vector3(5.f * static_cast<float>(i), 0, 0));
    ++i;
    rb.SetMass(2.f);
    rb.SetAngularDrag(0.f);
    rb.AddTorque(Vector3(0, 1, 0), c.mode);
    EXPECT_NEAR(rb.angularVelocity().y, c.immediate, 1e-4f);
    Step();
    EXPECT_NEAR(rb.angularVelocity().y, c.afterStep, 1e-4f);
  }
}

TEST_F(PhysicsTest, ForceAtPositionSpinsAndPushes) {
  Rigidbody& rb = FreeBody("Body");
  rb.SetAngularDrag(0.f);
  // A unit cube of mass 1: inertia 1/6. An impulse (0, 0, 1) at (1, 0, 0) from the centre.
  rb.AddForceAtPosition(Vector3(0, 0, 1), Vector3(1, 0, 0), ForceMode::Impulse);
  EXPECT_VEC_NEAR(rb.velocity(), Vector3(0, 0, 1), 1e-5f);
  EXPECT_VEC_NEAR(rb.angularVelocity(), glm::cross(Vector3(1, 0, 0), Vector3(0, 0, 1)) * 6.f, 1e-4f);
}

// A shift lands once, at the end of the next step, on top of the integration, and keeps the
// velocities; locked axes stay put and kinematic bodies ignore it.
TEST_F(PhysicsTest, ShiftAfterStepMovesAndTurnsOnceKeepingVelocity) {
  Rigidbody& rb = FreeBody("Body");
  rb.SetAngularDrag(0.f);
  rb.SetVelocity(Vector3(1, 0, 0));
  rb.ShiftAfterStep(Vector3(0, 0.5f, 0), Vector3(0, 0.2f, 0));
  Step();
  EXPECT_VEC_NEAR(rb.position(), Vector3(kDt, 0.5f, 0), 1e-5f);
  EXPECT_NEAR(glm::angle(rb.rotation()), 0.2f, 1e-5f);
  EXPECT_VEC_NEAR(rb.velocity(), Vector3(1, 0, 0), 1e-6f);
  EXPECT_VEC_NEAR(rb.angularVelocity(), Vector3(0.f), 1e-6f);
  EXPECT_VEC_NEAR(rb.transform().position(), rb.position(), 1e-6f);
  Step();
  EXPECT_VEC_NEAR(rb.position(), Vector3(2 * kDt, 0.5f, 0), 1e-5f) << "once only";

  Rigidbody& locked = FreeBody("Locked", Vector3(5, 0, 0));
  locked.SetConstraints(RigidbodyConstraints::FreezePositionY | RigidbodyConstraints::FreezeRotation);
  locked.ShiftAfterStep(Vector3(1, 1, 0), Vector3(0, 1, 0));
  Rigidbody& kinematic = FreeBody("Kinematic", Vector3(-5, 0, 0));
  kinematic.SetIsKinematic(true);
  kinematic.ShiftAfterStep(Vector3(1, 1, 0), Vector3(0, 1, 0));
  Step();
  EXPECT_VEC_NEAR(locked.position(), Vector3(6, 0, 0), 1e-5f);
  EXPECT_NEAR(glm::angle(locked.rotation()), 0.f, 1e-5f);
  EXPECT_VEC_NEAR(kinematic.position(), Vector3(-5, 0, 0), 1e-6f);
}

TEST_F(PhysicsTest, GravityFollowsUseGravityAndTheWorldSetting) {
  Rigidbody& falling = DynamicBox("Falling", Vector3(0, 10, 0));
  Rigidbody& floating = DynamicBox("Floating", Vector3(5, 10, 0));
  floating.SetUseGravity(false);
  Step(50);
  EXPECT_NEAR(falling.velocity().y, -9.81f, 1e-3f);
  EXPECT_NEAR(floating.velocity().y, 0.f, 1e-6f);
  Physics::SetGravity(Vector3(0, 0, 0));
  falling.SetVelocity(Vector3(0.f));
  Step(10);
  EXPECT_NEAR(falling.velocity().y, 0.f, 1e-6f);
  EXPECT_VEC_NEAR(Physics::gravity(), Vector3(0.f), 0.f);
}

TEST_F(PhysicsTest, KinematicToggleWorksBothWays) {
  Ground();
  Rigidbody& rb = DynamicBox("Crate", Vector3(0, 5, 0));
  Step(10);
  ASSERT_LT(rb.transform().position().y, 5.f);

  rb.SetIsKinematic(true);
  float y = rb.transform().position().y;
  Step(20);
  EXPECT_FLOAT_EQ(rb.transform().position().y, y) << "a kinematic body does not fall";
  EXPECT_EQ(rb.inverseMass(), 0.f);
  EXPECT_EQ(rb.inverseInertiaWorld(), glm::mat3(0.f));
  rb.AddForce(Vector3(0, 100, 0), ForceMode::VelocityChange);
  Step();
  EXPECT_FLOAT_EQ(rb.transform().position().y, y) << "forces do nothing on a kinematic body";

  // Moved by code, it follows its transform, with the velocity it moved at.
  rb.transform().SetPosition(Vector3(3, y, 0));
  Step();
  EXPECT_VEC_NEAR(rb.position(), Vector3(3, y, 0), 1e-5f);
  EXPECT_NEAR(rb.velocity().x, 3.f / kDt, 1e-2f);
  Step();
  EXPECT_NEAR(rb.velocity().x, 0.f, 1e-4f);

  rb.SetIsKinematic(false);
  EXPECT_VEC_NEAR(rb.velocity(), Vector3(0.f), 1e-6f) << "it starts at rest";
  EXPECT_FLOAT_EQ(rb.inverseMass(), 1.f);
  Step(100);
  EXPECT_NEAR(rb.transform().position().y, 0.5f, 0.02f) << "it falls and lands on the ground";
}

TEST_F(PhysicsTest, KinematicBodyPushesDynamicOnes) {
  Ground();
  Rigidbody& crate = DynamicBox("Crate", Vector3(0, 0.5f, 0));
  Rigidbody& pusher = DynamicBox("Pusher", Vector3(-3, 0.5f, 0));
  pusher.SetIsKinematic(true);
  Step(10);
  for (int i = 0; i < 60; ++i) {
    pusher.MovePosition(pusher.position() + Vector3(0.05f, 0, 0));
    Step();
  }
  EXPECT_NEAR(pusher.transform().position().x, 0.f, 1e-3f) << "MovePosition's target reaches the transform";
  EXPECT_GT(crate.transform().position().x, 0.8f) << "the crate was pushed out of the way";
}

TEST_F(PhysicsTest, MovingADynamicBodysTransformTeleportsItKeepingItsVelocity) {
  Rigidbody& rb = FreeBody("Body");
  rb.SetVelocity(Vector3(1, 0, 0));
  Step();
  rb.transform().SetPosition(Vector3(10, 0, 0));
  Step();
  EXPECT_NEAR(rb.transform().position().x, 10.f + kDt, 1e-4f);
  EXPECT_NEAR(rb.velocity().x, 1.f, 1e-5f);
}

// Bits 2, 4, 8 lock the position along X, Y, Z; 16, 32, 64 the rotation about X, Y, Z.
TEST_F(PhysicsTest, ConstraintBitsLockTheirAxis) {
  struct Case {
    int bits;
    Vector3 linear, angular;  // 1 where motion remains
  };
  const Case cases[] = {
      {0, {1, 1, 1}, {1, 1, 1}},   {2, {0, 1, 1}, {1, 1, 1}},   {4, {1, 0, 1}, {1, 1, 1}},
      {8, {1, 1, 0}, {1, 1, 1}},   {16, {1, 1, 1}, {0, 1, 1}},  {32, {1, 1, 1}, {1, 0, 1}},
      {64, {1, 1, 1}, {1, 1, 0}},  {14, {0, 0, 0}, {1, 1, 1}},  {112, {1, 1, 1}, {0, 0, 0}},
      {126, {0, 0, 0}, {0, 0, 0}},
  };
  int i = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "constraints " << c.bits);
    Rigidbody& rb = FreeBody("Body" + std::to_string(i), Vector3(5.f * static_cast<float>(i), 0, 0));
    ++i;
    rb.SetAngularDrag(0.f);
    rb.SetConstraints(c.bits);
    EXPECT_EQ(static_cast<int>(rb.constraints()), c.bits);
    Vector3 start = rb.transform().position();
    rb.AddForce(Vector3(1, 1, 1), ForceMode::VelocityChange);
    rb.AddTorque(Vector3(1, 1, 1), ForceMode::VelocityChange);
    Step(5);
    EXPECT_VEC_NEAR(rb.velocity(), c.linear, 1e-4f);
    EXPECT_VEC_NEAR(rb.angularVelocity(), c.angular, 1e-4f);
    Vector3 moved = rb.transform().position() - start;
    for (int a = 0; a < 3; ++a) {
      if (c.linear[a] == 0.f) {
        EXPECT_NEAR(moved[a], 0.f, 1e-5f) << "axis " << a;
      }
    }
  }
}

TEST_F(PhysicsTest, SettingConstraintsReplacesThem) {
  Rigidbody& rb = FreeBody("Body");
  rb.SetConstraints(RigidbodyConstraints::FreezeRotation);
  EXPECT_TRUE(rb.freezeRotation());
  rb.SetConstraints(RigidbodyConstraints::FreezePosition);
  EXPECT_EQ(rb.constraints(), RigidbodyConstraints::FreezePosition);
  EXPECT_FALSE(rb.freezeRotation());
  rb.SetFreezeRotation(true);
  EXPECT_EQ(rb.constraints(), RigidbodyConstraints::FreezeAll);
}

// The rope solver predicts what an impulse does from inverseMass and inverseInertiaWorld, applies
// it with ApplyImpulseAtPoint and reads GetPointVelocity: the three must agree.
TEST_F(PhysicsTest, CouplingApiIsConsistentForARotatedBody) {
  Rigidbody& rb = DynamicBox("Plank", Vector3(1, 2, 3), Vector3(1, 2, 3), 12.f);
  rb.SetUseGravity(false);
  rb.SetAngularDrag(0.f);
  rb.transform().SetRotation(math::Euler(30, 45, 10));
  rb.SetVelocity(Vector3(0.5f, -1, 2));
  rb.SetAngularVelocity(Vector3(0.3f, 0.2f, -0.4f));
  Physics::SyncTransforms();

  const Vector3 point = rb.worldCenterOfMass() + rb.transform().rotation() * Vector3(0.4f, 0.9f, -1.2f);
  const Vector3 r = point - rb.worldCenterOfMass();
  EXPECT_VEC_NEAR(rb.GetPointVelocity(point), rb.velocity() + glm::cross(rb.angularVelocity(), r), 1e-5f);
  EXPECT_FLOAT_EQ(rb.inverseMass(), 1.f / 12.f);

  // Box (1, 2, 3) of mass 12: I = m/12·(b² + c², a² + c², a² + b²) in its own axes.
  glm::mat3 R = glm::mat3_cast(rb.transform().rotation());
  glm::mat3 local(0.f);
  local[0][0] = 1.f / (4 + 9);
  local[1][1] = 1.f / (1 + 9);
  local[2][2] = 1.f / (1 + 4);
  glm::mat3 expected = R * local * glm::transpose(R);
  glm::mat3 actual = rb.inverseInertiaWorld();
  for (int c = 0; c < 3; ++c)
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(actual[c][k], expected[c][k], 1e-4f) << c << "," << k;

  const Vector3 n = glm::normalize(Vector3(1, 0.5f, -0.25f));
  const float j = 3.f;
  Vector3 rn = glm::cross(r, n);
  float w = rb.inverseMass() + glm::dot(rn, actual * rn);
  float before = glm::dot(rb.GetPointVelocity(point), n);
  rb.ApplyImpulseAtPoint(n * j, point);
  EXPECT_NEAR(glm::dot(rb.GetPointVelocity(point), n) - before, w * j, 1e-4f);
}

TEST_F(PhysicsTest, ApplyImpulseAtPointEqualsAddForceAtPositionWithImpulse) {
  Rigidbody& a = FreeBody("A", Vector3(0, 0, 0));
  Rigidbody& b = FreeBody("B", Vector3(10, 0, 0));
  a.ApplyImpulseAtPoint(Vector3(0, 2, 1), Vector3(0.5f, 0.3f, 0));
  b.AddForceAtPosition(Vector3(0, 2, 1), Vector3(10.5f, 0.3f, 0), ForceMode::Impulse);
  EXPECT_VEC_NEAR(a.velocity(), b.velocity(), 1e-6f);
  EXPECT_VEC_NEAR(a.angularVelocity(), b.angularVelocity(), 1e-6f);
  b.SetIsKinematic(true);
  b.ApplyImpulseAtPoint(Vector3(0, 100, 0), Vector3(10, 0, 0));
  EXPECT_VEC_NEAR(b.velocity(), Vector3(0.f), 0.f);
}

TEST_F(PhysicsTest, RestingBodiesFallAsleepAndWakeUp) {
  Ground();
  Rigidbody& rb = DynamicBox("Crate", Vector3(0, 0.5f, 0));
  Step(200);
  EXPECT_TRUE(rb.IsSleeping());
  rb.WakeUp();
  EXPECT_FALSE(rb.IsSleeping());
  rb.AddForce(Vector3(0, 5, 0), ForceMode::VelocityChange);
  Step();
  EXPECT_GT(rb.transform().position().y, 0.55f);
  rb.Sleep();
  EXPECT_TRUE(rb.IsSleeping());
  EXPECT_VEC_NEAR(rb.velocity(), Vector3(0.f), 0.f);
}

TEST_F(PhysicsTest, CallsBeforeTheBodyJoinsAreHandedOver) {
  world.BeginBatch();  // as while a scene loads: OnEnable waits
  Rigidbody& rb = FreeBody("Body");
  rb.SetVelocity(Vector3(1, 0, 0));
  rb.AddForce(Vector3(0, 0, 2), ForceMode::VelocityChange);
  EXPECT_FALSE(rb.isSimulated());
  world.EndBatch();
  EXPECT_TRUE(rb.isSimulated());
  EXPECT_VEC_NEAR(rb.velocity(), Vector3(1, 0, 2), 1e-6f);
  // A disabled body keeps its velocity and drops the forces given meanwhile.
  rb.SetEnabled(false);
  EXPECT_FALSE(rb.isSimulated());
  rb.AddForce(Vector3(0, 100, 0), ForceMode::VelocityChange);
  rb.AddForce(Vector3(0, 100, 0));
  rb.SetEnabled(true);
  Step();
  EXPECT_VEC_NEAR(rb.velocity(), Vector3(1, 0, 2), 1e-5f);
}

TEST_F(PhysicsTest, InvalidMassAndDragAreRefusedWithAWarningNamingTheObject) {
  Rigidbody& rb = FreeBody("Crate");
  rb.SetMass(3.f);
  log::Capture cap;
  for (float bad : {0.f, -5.f, std::numeric_limits<float>::quiet_NaN()}) rb.SetMass(bad);
  rb.SetDrag(-1.f);
  rb.SetAngularDrag(-1.f);
  EXPECT_EQ(cap.count(log::Level::Warning, "/Crate: Rigidbody mass"), 3);
  EXPECT_EQ(cap.count(log::Level::Warning, "/Crate: Rigidbody drag"), 1);
  EXPECT_EQ(cap.count(log::Level::Warning, "/Crate: Rigidbody angularDrag"), 1);
  EXPECT_FLOAT_EQ(rb.mass(), 3.f);
  EXPECT_FLOAT_EQ(rb.drag(), 0.f);
  rb.AddForce(Vector3(3, 0, 0), ForceMode::Impulse);
  Step();
  EXPECT_NEAR(rb.velocity().x, 1.f, 1e-5f) << "the simulation goes on with the kept mass";
}

// No NaN ever reaches a transform: the body is reported once and frozen where it was.
TEST_F(PhysicsTest, NonFiniteInputFreezesTheBodyAndIsReportedOnce) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* name;
    void (*poison)(Rigidbody&);
  };
  const Case cases[] = {
      {"Velocity", [](Rigidbody& rb) { rb.SetVelocity(Vector3(std::numeric_limits<float>::quiet_NaN(), 0, 0)); }},
      {"Impulse",
       [](Rigidbody& rb) { rb.ApplyImpulseAtPoint(Vector3(0, std::numeric_limits<float>::infinity(), 0), rb.position()); }},
      {"Torque", [](Rigidbody& rb) { rb.AddTorque(Vector3(0, 0, std::numeric_limits<float>::quiet_NaN())); }},
      {"Position", [](Rigidbody& rb) { rb.MovePosition(Vector3(std::numeric_limits<float>::infinity())); }},
  };
  (void)nan;
  (void)inf;
  Ground();
  int i = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rigidbody& rb = DynamicBox(c.name, Vector3(3.f * static_cast<float>(i), 2, 0));
    ++i;
    rb.SetVelocity(Vector3(0, 1, 0));
    Step(2);
    Vector3 where = rb.transform().position();
    log::Capture cap;
    c.poison(rb);
    Step(5);
    c.poison(rb);
    rb.SetVelocity(Vector3(1, 0, 0));
    Step(5);
    EXPECT_EQ(cap.count(log::Level::Error, std::string("/") + c.name + ": Rigidbody"), 1);
    EXPECT_TRUE(rb.isFrozenByError());
    EXPECT_TRUE(Finite(rb.transform().position()));
    EXPECT_VEC_NEAR(rb.transform().position(), where, 1e-5f);
    EXPECT_VEC_NEAR(rb.velocity(), Vector3(0.f), 0.f);
  }
}

TEST_F(PhysicsTest, NonFiniteImpulseFromAStepListenerFreezesTheBody) {
  Rigidbody& rb = FreeBody("Stretcher");
  Step();
  auto id = physicsWorld().AddStepListener([&](float) {
    rb.ApplyImpulseAtPoint(Vector3(std::numeric_limits<float>::quiet_NaN()), rb.position());
  });
  log::Capture cap;
  Step(3);
  physicsWorld().RemoveStepListener(id);
  EXPECT_EQ(cap.count(log::Level::Error, "/Stretcher: Rigidbody"), 1);
  EXPECT_TRUE(Finite(rb.transform().position()));
  // A fresh body after disabling and enabling it.
  rb.SetEnabled(false);
  rb.SetEnabled(true);
  EXPECT_FALSE(rb.isFrozenByError());
  rb.SetVelocity(Vector3(1, 0, 0));
  Step();
  EXPECT_NEAR(rb.velocity().x, 1.f, 1e-6f);
}

TEST_F(PhysicsTest, ASecondRigidbodyOnAnObjectIsIgnoredWithAWarning) {
  Rigidbody& rb = FreeBody("Twice");
  log::Capture cap;
  Rigidbody& second = rb.gameObject().AddComponent<Rigidbody>();
  EXPECT_EQ(cap.count(log::Level::Warning, "/Twice: a second Rigidbody"), 1);
  EXPECT_FALSE(second.isSimulated());
  rb.SetVelocity(Vector3(1, 0, 0));
  Step();
  EXPECT_NEAR(rb.velocity().x, 1.f, 1e-6f);
}

TEST_F(PhysicsTest, ABodyWithoutCollidersIsWarnedAboutOnceAndStillMoves) {
  GameObject& go = Make("Bare");
  log::Capture cap;
  Rigidbody& rb = go.AddComponent<Rigidbody>();
  rb.SetUseGravity(false);
  rb.SetVelocity(Vector3(0, 0, 1));
  Step(3);
  EXPECT_EQ(cap.count(log::Level::Warning, "/Bare: Rigidbody has no collider"), 1);
  EXPECT_NEAR(go.transform().position().z, 3 * kDt, 1e-5f);
}

}  // namespace
}  // namespace engine::testing

namespace engine::testing {
namespace {

TEST_F(PhysicsTest, ADynamicBodyBelowAnotherWithoutAJointIsWarnedAbout) {
  Rigidbody& parent = DynamicBox("Cart", Vector3(0, 5, 0));
  GameObject& child = Make("Wheel", Vector3(2, 5, 0), &parent.transform());
  child.AddComponent<SphereCollider>();
  child.AddComponent<Rigidbody>();
  GameObject& jointed = Make("Arm", Vector3(-2, 5, 0), &parent.transform());
  jointed.AddComponent<SphereCollider>();
  jointed.AddComponent<Rigidbody>();
  jointed.AddComponent<HingeJoint>().SetConnectedBody(&parent);
  GameObject& carried = Make("Cargo", Vector3(0, 7, 0), &parent.transform());
  carried.AddComponent<SphereCollider>();
  carried.AddComponent<Rigidbody>().SetIsKinematic(true);
  log::Capture cap;
  Step(2);
  EXPECT_EQ(cap.count(log::Level::Warning, "/Cart/Wheel: Rigidbody is below the dynamic Rigidbody of /Cart"), 1);
  EXPECT_EQ(cap.count(log::Level::Warning, "below the dynamic Rigidbody"), 1) << "jointed and kinematic children are fine";
}

}  // namespace
}  // namespace engine::testing
