// Routines owned by behaviours: the first step runs inside StartRoutine, waits follow scaled time,
// and routines end with their object's deactivation or destruction.
#include "engine/core/Log.h"
#include "engine/core/World.h"

#include <gtest/gtest.h>

#include <vector>

using namespace engine;

namespace {

struct Host : Behaviour {};

struct RoutineHostTest : ::testing::Test {
  World world;
  GameObject& go = world.CreateGameObject("Host");
  Host& host = go.AddComponent<Host>();
  std::vector<std::string> steps;
  void Frame() { world.RunFrame(0.25f); }

  Routine Stepper() {
    steps.push_back("first");
    co_await WaitSeconds{1.f};
    steps.push_back("after 1s");
    co_await WaitFrame{};
    steps.push_back("next frame");
  }
};

TEST_F(RoutineHostTest, FirstStepInsideStartThenScaledWaits) {
  RoutineHandle h = host.StartRoutine(Stepper());
  EXPECT_EQ(steps, std::vector<std::string>{"first"});
  Time::SetTimeScale(0.f);
  for (int i = 0; i < 8; ++i) Frame();
  EXPECT_EQ(steps.size(), 1u) << "time scale 0 stops second waits";
  Time::SetTimeScale(0.25f);
  for (int i = 0; i < 15; ++i) Frame();  // 15 × 0.25 × 0.25 = 0.9375 s of game time
  EXPECT_EQ(steps.size(), 1u);
  Frame();
  EXPECT_EQ(steps.back(), "after 1s");
  EXPECT_TRUE(h.IsRunning());
  Frame();
  EXPECT_EQ(steps.back(), "next frame");
  EXPECT_FALSE(h.IsRunning());
}

TEST_F(RoutineHostTest, DeactivationAndDestructionEndRoutines) {
  RoutineHandle a = host.StartRoutine(Stepper());
  go.SetActive(false);
  EXPECT_FALSE(a.IsRunning());
  for (int i = 0; i < 8; ++i) Frame();
  EXPECT_EQ(steps.size(), 1u);

  log::Capture cap;
  EXPECT_TRUE(host.StartRoutine(Stepper()).IsEmpty());
  EXPECT_EQ(cap.count(log::Level::Warning, "inactive object"), 1);

  go.SetActive(true);
  RoutineHandle b = host.StartRoutine(Stepper());
  host.SetEnabled(false);  // disabling the behaviour alone keeps its routines
  EXPECT_TRUE(b.IsRunning());
  world.Destroy(go);
  Frame();
  EXPECT_FALSE(b.IsRunning());
  EXPECT_EQ(world.routines().Count(), 0u);
}

TEST_F(RoutineHostTest, ExceptionInARoutineIsLoggedWithItsOwner) {
  log::Capture cap;
  auto failing = []() -> Routine {
    co_await WaitFrame{};
    throw std::runtime_error("rope snapped");
  };
  RoutineHandle h = host.StartRoutine(failing());
  Frame();
  EXPECT_FALSE(h.IsRunning());
  EXPECT_EQ(cap.count(log::Level::Error, "/Host"), 1);
  EXPECT_EQ(cap.count(log::Level::Error, "rope snapped"), 1);
}

}  // namespace
