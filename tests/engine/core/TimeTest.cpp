// The fixed step has one store: the world's settings, which its clock refers to.
#include "engine/core/World.h"

#include <gtest/gtest.h>

namespace {

struct Stepper : engine::Behaviour {
  int steps = 0;
  void FixedUpdate() override { ++steps; }
};

TEST(TimeTest, SetFixedDeltaTimeReachesEveryReader) {
  engine::ProjectSettings settings;
  settings.fixedDeltaTime = 0.05f;
  engine::World world(settings);
  EXPECT_FLOAT_EQ(engine::Time::fixedDeltaTime(), 0.05f);
  auto& stepper = world.CreateGameObject("S").AddComponent<Stepper>();
  world.RunFrame(0);  // starts it: fixed steps reach started behaviours only
  world.RunFrame(0.1f);
  EXPECT_EQ(stepper.steps, 2);

  engine::Time::SetFixedDeltaTime(0.025f);
  EXPECT_FLOAT_EQ(world.settings().fixedDeltaTime, 0.025f);
  EXPECT_FLOAT_EQ(world.time().fixedDeltaTime, 0.025f);
  world.RunFrame(0.1f);
  EXPECT_EQ(stepper.steps, 6);
  engine::Time::SetFixedDeltaTime(-1);  // refused
  engine::Time::SetFixedDeltaTime(0);
  EXPECT_FLOAT_EQ(world.settings().fixedDeltaTime, 0.025f);
}

}  // namespace
