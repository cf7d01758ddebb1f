// Starting routines, the order of a routine pass, and when each kind of wait is due.
#include "tests/engine/routine/RoutineTestSupport.h"

#include <memory>

namespace engine::routine_test {
namespace {

Routine TwoSteps(Log* log) {
  log->push_back("a");
  co_await WaitFrame{};
  log->push_back("b");
}

Routine HoldsShared(std::shared_ptr<int> p) {
  co_await WaitFrame{};
  (void)p;
}

TEST_F(SchedulerTest, RoutineIsLazyAndItsFirstStepRunsInsideStart) {
  Routine r = TwoSteps(&log);
  EXPECT_TRUE(log.empty());
  RoutineHandle h = Start(std::move(r));
  EXPECT_EQ(log, (Log{"a"}));
  EXPECT_TRUE(h.IsRunning());
  EXPECT_EQ(scheduler.Count(), 1u);

  Frame();
  EXPECT_EQ(log, (Log{"a", "b"}));
  EXPECT_FALSE(h.IsRunning());
  EXPECT_FALSE(h.IsEmpty());
  EXPECT_EQ(scheduler.Count(), 0u);
}

TEST_F(SchedulerTest, UnstartedRoutineReleasesItsFrameAndEmptyRoutineGivesEmptyHandle) {
  auto p = std::make_shared<int>(1);
  {
    Routine r = HoldsShared(p);
    EXPECT_EQ(p.use_count(), 2);
    Routine moved = std::move(r);
    RoutineHandle h = Start(std::move(r));  // the moved-from one
    EXPECT_TRUE(h.IsEmpty());
    EXPECT_FALSE(h.IsRunning());
    EXPECT_EQ(p.use_count(), 2);
  }
  EXPECT_EQ(p.use_count(), 1);
  EXPECT_EQ(scheduler.Count(), 0u);
}

// Logs `name` after each wait of the given kind, forever.
enum class Kind { Frame, Seconds, Realtime, Until };

Routine Waiter(Log* log, std::string name, Kind kind, float seconds) {
  for (;;) {
    switch (kind) {
      case Kind::Frame: co_await WaitFrame{}; break;
      case Kind::Seconds: co_await WaitSeconds{seconds}; break;
      case Kind::Realtime: co_await WaitRealtime{seconds}; break;
      case Kind::Until: co_await WaitUntil{[] { return true; }}; break;
    }
    log->push_back(name);
  }
}

TEST_F(SchedulerTest, PassResumesFrameWaitsThenDueSecondWaitsEachInStartOrder) {
  Start(Waiter(&log, "seconds1", Kind::Seconds, 0.05f));
  Start(Waiter(&log, "frame1", Kind::Frame, 0));
  Start(Waiter(&log, "realtime1", Kind::Realtime, 0.05f));
  Start(Waiter(&log, "until1", Kind::Until, 0));
  Start(Waiter(&log, "seconds2", Kind::Seconds, 0.0f));
  Start(Waiter(&log, "frame2", Kind::Frame, 0));
  Start(Waiter(&log, "notDue", Kind::Seconds, 5.0f));

  Frame(0.1);
  EXPECT_EQ(log, (Log{"frame1", "until1", "frame2", "seconds1", "realtime1", "seconds2"}));
  log.clear();
  Frame(0.1);
  EXPECT_EQ(log, (Log{"frame1", "until1", "frame2", "seconds1", "realtime1", "seconds2"}));
}

// Records the frame of every resumption while cycling through the waits that resume "next frame".
Routine FrameRecorder(const RoutineClock* clock, std::vector<std::uint64_t>* frames) {
  for (;;) {
    co_await WaitFrame{};
    frames->push_back(clock->frame);
    co_await WaitSeconds{0};
    frames->push_back(clock->frame);
    co_await WaitRealtime{0};
    frames->push_back(clock->frame);
    co_await WaitUntil{[] { return true; }};
    frames->push_back(clock->frame);
  }
}

TEST_F(SchedulerTest, RoutineIsNeverResumedInTheFrameItSuspendedIn) {
  std::vector<std::uint64_t> frames;
  Start(FrameRecorder(&clock, &frames));
  scheduler.Resume();  // the pass of the frame it was started in
  EXPECT_TRUE(frames.empty());

  Frames(8);
  EXPECT_EQ(frames, (std::vector<std::uint64_t>{1, 2, 3, 4, 5, 6, 7, 8}));

  scheduler.Resume();  // a second pass in frame 8 resumes nothing
  EXPECT_EQ(frames.size(), 8u);
}

Routine StartsOthers(Scheduler* scheduler, Log* log) {
  co_await WaitFrame{};
  scheduler->Start(TwoSteps(log), nullptr);
  scheduler->Start(Waiter(log, "seconds0", Kind::Seconds, 0), nullptr);
}

TEST_F(SchedulerTest, RoutineStartedDuringAPassWaitsForTheNextPass) {
  Start(StartsOthers(&scheduler, &log));
  Frame();
  EXPECT_EQ(log, (Log{"a"}));
  Frame();
  EXPECT_EQ(log, (Log{"a", "b", "seconds0"}));
}

Routine WaitsOnce(Kind kind, float seconds, const RoutineClock* clock, std::int64_t* resumedAt) {
  if (kind == Kind::Realtime)
    co_await WaitRealtime{seconds};
  else
    co_await WaitSeconds{seconds};
  *resumedAt = static_cast<std::int64_t>(clock->frame);
}

struct TimingCase {
  const char* name;
  Kind kind;
  float seconds;
  double dt;
  double scale;
  std::int64_t frame;  // the frame whose pass resumes it; -1: never
};

TEST_F(SchedulerTest, SecondWaitsAreDueOnTheFirstPassWhereTheirTimeHasPassed) {
  const TimingCase cases[] = {
      {"one second in quarter frames", Kind::Seconds, 1.0f, 0.25, 1.0, 4},
      {"due only once reached, not rounded", Kind::Seconds, 0.26f, 0.25, 1.0, 2},
      {"sixtieths add up to one second", Kind::Seconds, 1.0f, 1.0 / 60.0, 1.0, 60},
      {"float steps add up to a float wait", Kind::Seconds, 0.3f, 0.1, 1.0, 3},
      {"float steps below the wait still count", Kind::Seconds, 0.5f, double(0.02f), 1.0, 25},
      {"zero is the next frame", Kind::Seconds, 0.0f, 0.25, 1.0, 1},
      {"negative is the next frame", Kind::Seconds, -3.0f, 0.25, 1.0, 1},
      {"quarter time scale takes four times as long", Kind::Seconds, 1.0f, 0.25, 0.25, 16},
      {"time scale zero never comes due", Kind::Seconds, 1.0f, 0.25, 0.0, -1},
      {"realtime ignores time scale zero", Kind::Realtime, 1.0f, 0.25, 0.0, 4},
      {"realtime ignores a quarter scale", Kind::Realtime, 1.0f, 0.25, 0.25, 4},
  };
  for (const TimingCase& c : cases) {
    SCOPED_TRACE(c.name);
    RoutineClock localClock;
    Scheduler local(&localClock);
    std::int64_t resumedAt = -1;
    local.Start(WaitsOnce(c.kind, c.seconds, &localClock, &resumedAt), nullptr);
    for (int i = 0; i < 400 && resumedAt < 0; ++i) {
      ++localClock.frame;
      localClock.unscaledTime += c.dt;
      localClock.time += c.dt * c.scale;
      local.Resume();
    }
    EXPECT_EQ(resumedAt, c.frame);
    EXPECT_EQ(local.Count(), c.frame < 0 ? 1u : 0u);
  }
}

TEST_F(SchedulerTest, SecondWaitCountsFromTheClockWhenItBegan) {
  std::int64_t resumedAt = -1;
  Frames(3, 0.25);  // time 0.75
  Start(WaitsOnce(Kind::Seconds, 1.0f, &clock, &resumedAt));
  Frames(3, 0.25);
  EXPECT_EQ(resumedAt, -1);
  Frame(0.25);
  EXPECT_EQ(resumedAt, 7);
}

Routine WaitsUntil(Log* log, std::function<bool()> predicate) {
  co_await WaitUntil{std::move(predicate)};
  log->push_back("done");
}

TEST_F(SchedulerTest, WaitUntilChecksItsPredicateOncePerPassFromTheNextFrameOn) {
  int calls = 0;
  bool ready = true;
  Start(WaitsUntil(&log, [&] {
    ++calls;
    return ready;
  }));
  EXPECT_EQ(calls, 0);  // true already, but not checked in the frame it began
  scheduler.Resume();
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(log.empty());

  ready = false;
  Frames(3);
  EXPECT_EQ(calls, 3);
  EXPECT_TRUE(log.empty());

  ready = true;
  Frame();
  EXPECT_EQ(calls, 4);
  EXPECT_EQ(log, (Log{"done"}));
  Frames(2);
  EXPECT_EQ(calls, 4);
}

Routine WaitsForFlag(const bool* ready, std::shared_ptr<int> token) {
  // Too big for std::function's inline room, so a double destruction would be a double free.
  auto isReady = [ready, token] { return *ready; };
  co_await WaitUntil{isReady};
}

TEST_F(SchedulerTest, WaitUntilPredicateIsReleasedExactlyOnce) {
  auto token = std::make_shared<int>(0);
  bool ready = false;
  RoutineHandle resumed = Start(WaitsForFlag(&ready, token));
  RoutineHandle stopped = Start(WaitsForFlag(&ready, token));
  EXPECT_EQ(token.use_count(), 7);  // each frame: the parameter, the named lambda, the predicate
  scheduler.Stop(stopped);
  EXPECT_EQ(token.use_count(), 4);
  ready = true;
  Frame();
  EXPECT_FALSE(resumed.IsRunning());
  EXPECT_EQ(token.use_count(), 1);
}

TEST_F(SchedulerTest, HandlesCompareAndOutliveTheirRoutines) {
  RoutineHandle empty;
  EXPECT_TRUE(empty.IsEmpty());
  EXPECT_FALSE(empty.IsRunning());

  RoutineHandle h = Start(TwoSteps(&log));
  RoutineHandle copy = h;
  EXPECT_EQ(copy, h);
  EXPECT_FALSE(copy == empty);
  Frame();
  EXPECT_FALSE(copy.IsRunning());
  Frames(2);  // the scheduler has let go of the ended routine; the handles still answer
  EXPECT_FALSE(h.IsRunning());
  scheduler.Stop(h);
  EXPECT_EQ(log, (Log{"a", "b"}));
}

}  // namespace
}  // namespace engine::routine_test
