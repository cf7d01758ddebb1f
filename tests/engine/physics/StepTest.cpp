#include "tests/engine/physics/PhysicsTestSupport.h"

#include "engine/core/Scene.h"

#include <gmock/gmock.h>

#include <stdexcept>

namespace engine::testing {
namespace {

using ::testing::ElementsAre;

// Where the listeners run: BeforeBodies sees the poses of the last step, AfterBodies the new ones
// already in the transforms; both once per fixed step, before the trigger reports.
TEST_F(PhysicsTest, StepListenersRunInTheirPhaseOncePerFixedStep) {
  Rigidbody& rb = FreeBody("Body");
  rb.SetVelocity(Vector3(1, 0, 0));
  std::vector<std::string> calls;
  std::vector<float> before, after;
  auto& pw = physicsWorld();
  pw.AddStepListener([&](float dt) {
    calls.push_back("after");
    after.push_back(rb.transform().position().x);
    EXPECT_FLOAT_EQ(dt, kDt);
  });
  pw.AddStepListener([&](float) {
    calls.push_back("before");
    before.push_back(rb.transform().position().x);
  }, physics::StepPhase::BeforeBodies);
  pw.AddStepListener([&](float) { calls.push_back("after2"); });
  world.RunFrame(2 * kDt);  // two fixed steps in one frame
  EXPECT_THAT(calls, ElementsAre("before", "after", "after2", "before", "after", "after2"));
  EXPECT_NEAR(before[0], 0.f, 1e-6f);
  EXPECT_NEAR(after[0], kDt, 1e-5f);
  EXPECT_NEAR(before[1], kDt, 1e-5f);
  EXPECT_NEAR(after[1], 2 * kDt, 1e-5f);
}

TEST_F(PhysicsTest, ImpulsesFromTheAfterPhaseMoveTheBodyInTheNextStep) {
  Rigidbody& rb = FreeBody("Body");
  bool once = true;
  physicsWorld().AddStepListener([&](float) {
    if (!once) return;
    once = false;
    rb.ApplyImpulseAtPoint(Vector3(0, 0, 1), rb.worldCenterOfMass());
  });
  Step();
  EXPECT_NEAR(rb.transform().position().z, 0.f, 1e-6f);
  EXPECT_NEAR(rb.velocity().z, 1.f, 1e-5f);
  Step();
  EXPECT_NEAR(rb.transform().position().z, kDt, 1e-5f);
}

TEST_F(PhysicsTest, ListenersCanBeRemovedAndTheirExceptionsAreLogged) {
  auto& pw = physicsWorld();
  int count = 0;
  auto id = pw.AddStepListener([&](float) { ++count; });
  pw.AddStepListener([](float) { throw std::runtime_error("rope snapped"); });
  log::Capture cap;
  Step(2);
  pw.RemoveStepListener(id);
  Step(2);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(cap.count(log::Level::Error, "physics step listener: rope snapped"), 4);
  EXPECT_EQ(pw.stepCount(), 4u);
}

TEST_F(PhysicsTest, TimeScaleZeroStopsThePhysicsStep) {
  Rigidbody& rb = FreeBody("Body");
  rb.SetVelocity(Vector3(1, 0, 0));
  Time::SetTimeScale(0.f);
  Step(5);
  EXPECT_FLOAT_EQ(rb.transform().position().x, 0.f);
  Time::SetTimeScale(0.25f);
  Step(4);  // one fixed step of game time
  EXPECT_NEAR(rb.transform().position().x, kDt, 1e-5f);
}

TEST_F(PhysicsTest, OneBulletWorldPerSceneMadeOnDemandAndGoneWithTheScene) {
  EXPECT_EQ(physicsWorld().sceneWorldCount(), 0) << "nothing physical yet";
  Make("Empty");
  Step();
  EXPECT_EQ(physicsWorld().sceneWorldCount(), 0);
  StaticBox("Ground", Vector3(0.f), Vector3(1.f));
  EXPECT_EQ(physicsWorld().sceneWorldCount(), 1);
  // An object kept across loads moves to the persistent scene and keeps simulating.
  Rigidbody& keeper = FreeBody("Keeper", Vector3(5, 0, 0));
  DontDestroyOnLoad(keeper.gameObject());
  keeper.SetVelocity(Vector3(0, 1, 0));
  Step();
  EXPECT_EQ(physicsWorld().sceneWorldCount(), 2);
  world.SetSceneBuilder([](Scene&) {});
  world.LoadSceneFileNow("scenes/next.json");
  Step();
  EXPECT_EQ(physicsWorld().sceneWorldCount(), 1) << "the unloaded scene's world is gone";
  EXPECT_NEAR(keeper.transform().position().y, 2 * kDt, 1e-5f);
  EXPECT_FALSE(Physics::Raycast(Vector3(0, 5, 0), Vector3(0, -1, 0))) << "the old ground went with its scene";
}

TEST_F(PhysicsTest, InstallIsIdempotentAndComponentsInstallOnDemand) {
  physics::Install(world);
  int n = 0;
  // Count physics subsystems through the only public lookup: the same one comes back.
  EXPECT_EQ(physics::PhysicsWorld::Find(world), &physicsWorld());
  (void)n;
  World bare;
  EXPECT_EQ(physics::PhysicsWorld::Find(bare), nullptr);
  GameObject& go = bare.CreateGameObject("Crate");
  go.AddComponent<BoxCollider>();
  ASSERT_NE(physics::PhysicsWorld::Find(bare), nullptr);
  EXPECT_TRUE(Physics::Raycast(Vector3(0, 5, 0), Vector3(0, -1, 0)));
}

}  // namespace
}  // namespace engine::testing
