// The rigid-body and collider helpers in a physics world: constraints replaced, not combined;
// steering and jumping; rotations through the physics step; and both ground checks against flat
// and sloped ground.
#include "utils/ExtensionMethods/PhysicsExtensionMethods.h"

#include "engine/core/World.h"
#include "engine/physics/Physics.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace PellarUtils::ExtensionMethods;
using engine::Vector3;

namespace {

void ExpectClose(const Vector3& actual, const Vector3& expected, float eps = 1e-3f) {
  EXPECT_NEAR(actual.x, expected.x, eps);
  EXPECT_NEAR(actual.y, expected.y, eps);
  EXPECT_NEAR(actual.z, expected.z, eps);
}

struct PhysicsHelpersTest : ::testing::Test {
  engine::World world;
  void SetUp() override { engine::physics::Install(world); }
  engine::Rigidbody& Body(Vector3 position = Vector3(0.f)) {
    engine::GameObject& go = world.CreateGameObject("Body");
    go.transform().SetPosition(position);
    go.AddComponent<engine::SphereCollider>();
    auto& rb = go.AddComponent<engine::Rigidbody>();
    rb.SetUseGravity(false);
    return rb;
  }
  // Long enough for at least one fixed step.
  void Step() { world.RunFrame(0.025f); }
};

TEST_F(PhysicsHelpersTest, FreezesReplaceTheConstraints) {
  using R = RigidbodyExtensionMethods;
  struct Case {
    const char* name;
    engine::Rigidbody& (*first)(engine::Rigidbody&);
    engine::Rigidbody& (*second)(engine::Rigidbody&);
    int bits;
  };
  const Case cases[] = {
      {"position after rotation", R::FreezeRotation, R::FreezePosition, 14},
      {"rotation after position", R::FreezePosition, R::FreezeRotation, 112},
      {"all after position", R::FreezePosition, R::FreezeAll, 126},
      {"position after all", R::FreezeAll, R::FreezePosition, 14},
  };
  for (const Case& c : cases) {
    engine::Rigidbody& rb = Body();
    rb.SetConstraints(engine::RigidbodyConstraints::FreezePositionX);
    c.second(c.first(rb));
    EXPECT_EQ(int(rb.constraints()), c.bits) << c.name;
  }
}

TEST_F(PhysicsHelpersTest, ChangeDirectionKeepsTheSpeedAndJumpIgnoresTheMass) {
  engine::Rigidbody& rb = Body();
  rb.SetMass(5);
  rb.SetVelocity({3, 4, 0});
  Step();
  RigidbodyExtensionMethods::ChangeDirection(rb, {0, 0, 2});
  ExpectClose(rb.velocity(), {0, 0, 10});  // speed 5 × the direction as given

  engine::Rigidbody& jumper = Body({10, 0, 0});
  jumper.SetMass(50);
  jumper.transform().SetEulerAngles({0, 0, 90});
  Step();
  const Vector3 up = jumper.transform().up();
  ExpectClose(up, {-1, 0, 0});
  RigidbodyExtensionMethods::Jump(jumper, 4);
  Step();
  ExpectClose(jumper.velocity(), up * 4.f);
}

TEST_F(PhysicsHelpersTest, RotationsGoThroughThePhysicsStep) {
  using Space = engine::Transform::Space;
  engine::Rigidbody& world = Body();
  world.SetIsKinematic(true);
  RigidbodyExtensionMethods::Rotate(world, 0, 90, 0, Space::World);
  Step();
  EXPECT_LT(engine::math::Angle(world.transform().rotation(), engine::math::Euler(0, 90, 0)), 0.1f);

  // Self: the angles are turned into world space as a direction first.
  engine::Rigidbody& self = Body({5, 0, 0});
  self.SetIsKinematic(true);
  self.transform().SetEulerAngles({0, 90, 0});
  Step();
  RigidbodyExtensionMethods::Rotate(self, Vector3(30, 0, 0), Space::Self);
  Step();
  const engine::Quaternion turn = engine::math::Euler(0, 90, 0);
  const engine::Quaternion expected = turn * engine::math::Euler(turn * Vector3(30, 0, 0));
  EXPECT_GT(engine::math::Angle(expected, turn * engine::math::Euler(30, 0, 0)), 1.f) << "differs from a local turn";
  EXPECT_LT(engine::math::Angle(self.transform().rotation(), expected), 0.1f);

  engine::Rigidbody& axis = Body({-5, 0, 0});
  axis.SetIsKinematic(true);
  RigidbodyExtensionMethods::Rotate(axis, Vector3(0, 0, 1), 45, Space::World);
  Step();
  EXPECT_LT(engine::math::Angle(axis.transform().rotation(), engine::math::AngleAxis(45, {0, 0, 1})), 0.1f);
}

// Ground: a static box whose top face passes through the origin, tilted about z by `slope` degrees.
struct GroundTest : PhysicsHelpersTest {
  void Ground(float slope) {
    engine::GameObject& g = world.CreateGameObject("Ground");
    g.transform().SetEulerAngles({0, 0, slope});
    engine::GameObject& box = world.CreateGameObject("Box", &g.transform());
    box.transform().SetLocalPosition({0, -0.5f, 0});
    box.AddComponent<engine::BoxCollider>().SetSize({40, 1, 40});
  }
};

TEST_F(GroundTest, FlatGroundCountsWithinTwoHundredthsOfTheRayStart) {
  Ground(0);
  engine::GameObject& capsuleObject = world.CreateGameObject("Capsule");
  auto& capsule = capsuleObject.AddComponent<engine::CapsuleCollider>();  // radius 0.5, height 2
  engine::GameObject& sphereObject = world.CreateGameObject("Sphere");
  auto& sphere = sphereObject.AddComponent<engine::SphereCollider>();  // radius 0.5
  struct Case {
    float bottom;  // height of the bottom point above the ground; the ray starts 0.01 higher
    float slopeLimit;
    bool grounded;
  };
  const Case cases[] = {
      {0.0f, 45, true}, {0.005f, 45, true}, {0.009f, 45, true}, {0.011f, 45, false},
      {0.5f, 45, false}, {0.0f, 0.5f, true}, {0.0f, 0, false} /* not steeper than 0: slopeLimit > 0 fails */,
      {-0.005f, 45, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "bottom " << c.bottom << ", slope limit " << c.slopeLimit);
    capsuleObject.transform().SetPosition({0, 1 + c.bottom, 0});
    sphereObject.transform().SetPosition({3, 0.5f + c.bottom, 0});
    EXPECT_EQ(ColliderExtensionMethods::IsGrounded(capsule, c.slopeLimit), c.grounded);
    EXPECT_EQ(ColliderExtensionMethods::IsGrounded(sphere, c.slopeLimit), c.grounded);
  }
  // Nothing below within 5 radii.
  capsuleObject.transform().SetPosition({0, 4, 0});
  EXPECT_FALSE(ColliderExtensionMethods::IsGrounded(capsule, 45));
  // Height shorter than the diameter: the bottom is one radius below the centre.
  capsule.SetHeight(0.5f);
  capsuleObject.transform().SetPosition({0, 0.505f, 0});
  EXPECT_TRUE(ColliderExtensionMethods::IsGrounded(capsule, 45));
  // Scale: the radius in world units sets the reach (5 × r) but not the flat tolerance.
  sphereObject.transform().SetLocalScale(Vector3(2.f));
  sphereObject.transform().SetPosition({3, 1.015f, 0});
  EXPECT_FALSE(ColliderExtensionMethods::IsGrounded(sphere, 45));
  sphereObject.transform().SetPosition({3, 1.005f, 0});
  EXPECT_TRUE(ColliderExtensionMethods::IsGrounded(sphere, 45));
}

TEST_F(GroundTest, SlopesAllowMoreRoomUpToTheLimit) {
  Ground(30);
  engine::GameObject& go = world.CreateGameObject("Sphere");
  auto& sphere = go.AddComponent<engine::SphereCollider>();
  // The ray goes straight down from 0.01 above the bottom point; on a 30° slope a hit counts
  // within 0.5 / cos 30° − 0.5 + 0.02 ≈ 0.0974.
  struct Case {
    float gap;  // vertical gap between bottom point and slope
    float slopeLimit;
    bool grounded;
  };
  const Case cases[] = {{0.05f, 45, true}, {0.08f, 45, true}, {0.1f, 45, false}, {0.05f, 20, false}, {0.05f, 30.5f, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "gap " << c.gap << ", slope limit " << c.slopeLimit);
    // The slope's surface passes through the origin: above x = 0 it is at height 0.
    go.transform().SetPosition({0, 0.5f + c.gap, 0});
    EXPECT_EQ(ColliderExtensionMethods::IsGrounded(sphere, c.slopeLimit), c.grounded);
  }
}

}  // namespace
