// The wait system on the kernel's routines: when a wait comes due (zero seconds, scaled time, time
// scale 0 and 0.25, frame waits), cancelling, failing and target-less callbacks, and waits dropped
// with the wait system's object.
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "framework/runtime/WaitSystem.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Template::Scripts::RuntimeUtils::WaitSystem;
using CallBack = WaitSystem::CallBack;

struct Owner : engine::Behaviour {};

struct WaitSystemTest : ::testing::Test {
  engine::World world;
  engine::GameObject& system = world.CreateGameObject("System");
  WaitSystem& waits = system.AddComponent<WaitSystem>();
  Owner& owner = world.CreateGameObject("Owner").AddComponent<Owner>();
  std::vector<int> calledAt;  // frame numbers

  CallBack Record() {
    return CallBack(&owner, [this] { calledAt.push_back(engine::Time::frameCount()); });
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.RunFrame(1.f / 60);
  }
};

TEST_F(WaitSystemTest, SecondsWaitsComeDueOnTheFirstFrameAtWhichTheirScaledTimeHasPassed) {
  struct Case {
    float timeScale, seconds;
    int dueFrame;  // at 60 frames per second
  };
  const Case cases[] = {
      {1.f, 0.f, 2},      // started in frame 1: never within the call, the next frame
      {1.f, 0.5f, 31},    // 30 frames of 1/60 s after frame 1
      {0.25f, 3.f, 721},  // 3 s of game time is 12 s of real time
  };
  for (const Case& c : cases) {
    engine::World w;
    WaitSystem& ws = w.CreateGameObject("S").AddComponent<WaitSystem>();
    std::vector<int> at;
    engine::Time::SetTimeScale(c.timeScale);
    w.RunFrame(1.f / 60);
    ws.WaitRoutine(c.seconds, CallBack(&ws, [&] { at.push_back(engine::Time::frameCount()); }));
    EXPECT_TRUE(at.empty()) << "the callback never runs inside the call";
    for (int i = 0; i < 800; ++i) w.RunFrame(1.f / 60);
    EXPECT_EQ(at, std::vector<int>{c.dueFrame}) << "time scale " << c.timeScale << ", " << c.seconds << " s";
  }
}

TEST_F(WaitSystemTest, AtTimeScaleZeroSecondsWaitsHoldAndFrameWaitsStillRun) {
  engine::Time::SetTimeScale(0);
  Frames(1);
  waits.WaitRoutine(0.1f, Record());
  auto frame = waits.WaitFrameRoutine(Record());
  EXPECT_TRUE(calledAt.empty());
  EXPECT_TRUE(frame.IsRunning());
  Frames(600);
  EXPECT_EQ(calledAt, std::vector<int>{2});
  engine::Time::SetTimeScale(1);
  Frames(7);
  EXPECT_EQ(calledAt, (std::vector<int>{2, 607})) << "the seconds wait counts from where game time stood";
}

TEST_F(WaitSystemTest, AStoppedWaitNeverCallsItsCallbackAndStoppingAFiredOneDoesNothing) {
  Frames(1);
  auto stopped = waits.WaitRoutine(0.2f, Record());
  auto kept = waits.WaitRoutine(0.2f, Record());
  Frames(3);
  owner.StopRoutine(stopped);
  EXPECT_FALSE(stopped.IsRunning());
  Frames(20);
  EXPECT_EQ(calledAt.size(), 1u);
  EXPECT_FALSE(kept.IsRunning());
  owner.StopRoutine(kept);
  owner.StopRoutine(kept);
  Frames(2);
  EXPECT_EQ(calledAt.size(), 1u);
}

TEST_F(WaitSystemTest, AThrowingCallbackLogsOnlyItsMessageAndLaterWaitsStillRun) {
  engine::log::Capture cap;
  Frames(1);
  waits.WaitRoutine(0.f, CallBack(&owner, [] { throw std::runtime_error("wait failed here"); }));
  waits.WaitRoutine(0.f, Record());
  waits.WaitFrameRoutine(Record());
  Frames(1);
  EXPECT_EQ(calledAt.size(), 2u);
  auto entries = cap.entries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].level, engine::log::Level::Error);
  EXPECT_EQ(entries[0].text, "wait failed here");
}

TEST_F(WaitSystemTest, CallbacksWithoutALiveTargetAreSkippedAndAMissingOneIsAnError) {
  engine::log::Capture cap;
  Owner& doomed = world.CreateGameObject("Doomed").AddComponent<Owner>();
  bool ran = false;
  Frames(1);
  waits.WaitRoutine(0.1f, CallBack(&doomed, [&doomed, &ran] { ran = !doomed.name().empty(); }));
  waits.WaitFrameRoutine(CallBack::Unbound([&ran] { ran = true; }));
  world.Destroy(doomed.gameObject());
  Frames(10);
  EXPECT_FALSE(ran) << "a destroyed target's callback is not called into freed memory";
  EXPECT_EQ(cap.entries().size(), 0u) << "skipped silently";

  waits.WaitFrameRoutine(CallBack{});
  Frames(1);
  EXPECT_EQ(cap.count(engine::log::Level::Error, "a wait came due without a callback"), 1);
}

TEST_F(WaitSystemTest, ACallbackMayStartWaitsThatCountFromThen) {
  Frames(1);
  waits.WaitRoutine(0.1f, CallBack(&owner, [this] {
                      calledAt.push_back(engine::Time::frameCount());
                      waits.WaitRoutine(0.1f, Record());
                    }));
  Frames(20);
  EXPECT_EQ(calledAt, (std::vector<int>{7, 13}));
}

TEST_F(WaitSystemTest, PendingWaitsAreDroppedWithTheWaitSystemsObject) {
  engine::log::Capture cap;
  Frames(1);
  auto a = waits.WaitRoutine(0.1f, Record());
  waits.WaitFrameRoutine(Record());
  system.SetActive(false);
  EXPECT_FALSE(a.IsRunning());
  system.SetActive(true);
  Frames(20);
  EXPECT_TRUE(calledAt.empty()) << "deactivating drops them";

  waits.WaitRoutine(0.1f, Record());
  world.Destroy(system);
  Frames(20);
  EXPECT_TRUE(calledAt.empty());
  EXPECT_EQ(cap.entries().size(), 0u);
}

}  // namespace
