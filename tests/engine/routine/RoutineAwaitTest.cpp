// Awaiting other routines: children started by co_await, and handles of independent routines.
#include "tests/engine/routine/RoutineTestSupport.h"

#include <stdexcept>

namespace engine::routine_test {
namespace {

Routine Quick(Log* log, std::string name) {
  log->push_back(name);
  co_return;
}

Routine Nested(Log* log, int depth) {
  log->push_back("in" + std::to_string(depth));
  if (depth > 0) co_await Nested(log, depth - 1);
  log->push_back("out" + std::to_string(depth));
}

// Logs, waits `frames` frames, logs again.
Routine Slow(Log* log, std::string name, int frames) {
  Noisy local(log, name);
  log->push_back(name + " start");
  for (int i = 0; i < frames; ++i) co_await WaitFrame{};
  log->push_back(name + " end");
}

Routine RunsForever(Log* log, std::string name) {
  Noisy local(log, name);
  for (;;) co_await WaitFrame{};
}

Routine ParentOf(Log* log, Routine child) {
  Noisy local(log, "parent");
  log->push_back("parent before");
  co_await std::move(child);
  log->push_back("parent after");
  co_await WaitFrame{};
  log->push_back("parent next frame");
}

TEST_F(SchedulerTest, ChildEndingInItsFirstStepLetsTheParentGoOnWithoutSuspending) {
  RoutineHandle h = Start(ParentOf(&log, Quick(&log, "child")));
  EXPECT_EQ(log, (Log{"parent before", "child", "parent after"}));
  EXPECT_EQ(scheduler.Count(), 1u);
  Frame();
  EXPECT_EQ(log.back(), "~parent");
  EXPECT_FALSE(h.IsRunning());

  log.clear();
  Start(Nested(&log, 3));
  EXPECT_EQ(log, (Log{"in3", "in2", "in1", "in0", "out0", "out1", "out2", "out3"}));
  EXPECT_EQ(scheduler.Count(), 0u);
}

Routine LogsAfterFrame(Log* log, std::string name) {
  co_await WaitFrame{};
  log->push_back(name);
}

TEST_F(SchedulerTest, ChildCompletingLaterResumesTheParentRightThen) {
  int owner = 0;
  Start(ParentOf(&log, Slow(&log, "child", 1)), &owner);
  Start(LogsAfterFrame(&log, "later routine"));
  EXPECT_EQ(log, (Log{"parent before", "child start"}));
  EXPECT_EQ(scheduler.CountOwnedBy(&owner), 2u);  // the child has the parent's owner

  log.clear();
  Frame();
  // The parent runs inside the child's end, before the pass reaches the next routine.
  EXPECT_EQ(log, (Log{"child end", "~child", "parent after", "later routine"}));
  EXPECT_EQ(scheduler.CountOwnedBy(&owner), 1u);
  log.clear();
  Frame();
  EXPECT_EQ(log, (Log{"parent next frame", "~parent"}));
}

TEST_F(SchedulerTest, StoppingTheParentStopsItsChildren) {
  int owner = 0;
  RoutineHandle h = Start(ParentOf(&log, ParentOf(&log, RunsForever(&log, "grandchild"))), &owner);
  EXPECT_EQ(scheduler.Count(), 3u);
  log.clear();
  scheduler.Stop(h);
  EXPECT_EQ(log, (Log{"~grandchild", "~parent", "~parent"}));  // innermost first, as unwinding would
  EXPECT_EQ(scheduler.Count(), 0u);
  EXPECT_EQ(scheduler.CountOwnedBy(&owner), 0u);
}

Routine ThrowsAfter(int frames) {
  for (int i = 0; i < frames; ++i) co_await WaitFrame{};
  throw std::runtime_error("child failed");
}

Routine RecordsResume(Routine child, const RoutineClock* clock, std::int64_t* resumedAt) {
  co_await std::move(child);
  *resumedAt = static_cast<std::int64_t>(clock->frame);
}

TEST_F(SchedulerTest, FailingChildResumesItsParentAtTheNextPass) {
  struct Case {
    int framesBeforeThrow;
    std::int64_t parentResumes;
  };
  for (const Case c : {Case{0, 1}, Case{1, 2}, Case{3, 4}}) {
    SCOPED_TRACE(c.framesBeforeThrow);
    errors.clear();
    const std::uint64_t base = clock.frame;
    int owner = 0;
    std::int64_t resumedAt = -1;
    Start(RecordsResume(ThrowsAfter(c.framesBeforeThrow), &clock, &resumedAt), &owner);
    for (int i = 0; i < 6 && resumedAt < 0; ++i) Frame();
    EXPECT_EQ(resumedAt - static_cast<std::int64_t>(base), c.parentResumes);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].owner, &owner);
    EXPECT_EQ(errors[0].what, "child failed");
  }
}

Routine AwaitsHandle(Log* log, std::string name, const RoutineHandle* target) {
  Noisy local(log, name);
  log->push_back(name + " waits");
  co_await *target;
  log->push_back(name + " resumed");
}

TEST_F(SchedulerTest, HandleOfARoutineThatCompletesResumesItsWaitersRightThenInTheOrderTheyBegan) {
  RoutineHandle target = Start(Slow(&log, "target", 1));
  Start(LogsAfterFrame(&log, "later routine"));
  Start(AwaitsHandle(&log, "w1", &target));
  Start(AwaitsHandle(&log, "w2", &target));
  log.clear();
  Frame();
  EXPECT_EQ(log, (Log{"target end", "~target", "w1 resumed", "~w1", "w2 resumed", "~w2", "later routine"}));
}

TEST_F(SchedulerTest, HandleThatIsEmptyOrEndedGoesOnAtOnce) {
  RoutineHandle empty;
  RoutineHandle ended = Start(Quick(&log, "quick"));
  for (const RoutineHandle* h : {&empty, &ended}) {
    log.clear();
    RoutineHandle w = Start(AwaitsHandle(&log, "w", h));
    EXPECT_EQ(log, (Log{"w waits", "w resumed", "~w"}));
    EXPECT_FALSE(w.IsRunning());
  }
}

TEST_F(SchedulerTest, StoppingTheWaiterLeavesTheAwaitedRoutineRunning) {
  RoutineHandle target = Start(Slow(&log, "target", 2));
  RoutineHandle w = Start(AwaitsHandle(&log, "w", &target));
  scheduler.Stop(w);
  EXPECT_TRUE(target.IsRunning());
  log.clear();
  Frames(2);
  EXPECT_EQ(log, (Log{"target end", "~target"}));
}

Routine StopsAfterFrame(Scheduler* scheduler, const RoutineHandle* target) {
  co_await WaitFrame{};
  scheduler->Stop(*target);
}

TEST_F(SchedulerTest, HandleOfAStoppedRoutineResumesItsWaitersAtTheNextPass) {
  // Stopped between passes: the next pass resumes the waiter.
  {
    RoutineHandle target = Start(RunsForever(&log, "target"));
    Start(AwaitsHandle(&log, "w", &target));
    Frame();
    log.clear();
    scheduler.Stop(target);
    EXPECT_EQ(log, (Log{"~target"}));
    Frame();
    EXPECT_EQ(log, (Log{"~target", "w resumed", "~w"}));
  }
  // Stopped during a pass by an earlier routine: the waiter, later in the list, waits for the next one.
  {
    RoutineHandle target;
    Start(StopsAfterFrame(&scheduler, &target));
    target = Start(RunsForever(&log, "target"));
    Start(AwaitsHandle(&log, "w", &target));
    log.clear();
    Frame();
    EXPECT_EQ(log, (Log{"~target"}));
    Frame();
    EXPECT_EQ(log, (Log{"~target", "w resumed", "~w"}));
  }
}

Routine ThrowsAfterFrame() {
  co_await WaitFrame{};
  throw std::runtime_error("target failed");
}

TEST_F(SchedulerTest, HandleOfAFailedRoutineResumesItsWaitersAtTheNextPass) {
  RoutineHandle target = Start(ThrowsAfterFrame());
  Start(AwaitsHandle(&log, "w", &target));
  log.clear();
  Frame();
  EXPECT_FALSE(target.IsRunning());
  EXPECT_TRUE(log.empty());
  Frame();
  EXPECT_EQ(log, (Log{"w resumed", "~w"}));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].what, "target failed");
}

Routine AwaitsHandleAfterFrame(Log* log, std::string name, const RoutineHandle* target) {
  co_await WaitFrame{};
  co_await *target;
  log->push_back(name + " resumed");
}

TEST_F(SchedulerTest, WaitingThatCouldNeverEndFailsTheWaiter) {
  RoutineHandle self;
  self = Start(AwaitsHandleAfterFrame(&log, "self", &self));
  // Two routines waiting for each other: the second await would close the loop.
  RoutineHandle a;
  RoutineHandle b;
  a = Start(AwaitsHandleAfterFrame(&log, "a", &b));
  b = Start(AwaitsHandleAfterFrame(&log, "b", &a));
  // A child waiting for its own parent.
  RoutineHandle parent;
  parent = Start(ParentOf(&log, AwaitsHandleAfterFrame(&log, "child", &parent)));
  Frame();
  EXPECT_FALSE(self.IsRunning());
  EXPECT_TRUE(a.IsRunning());
  EXPECT_FALSE(b.IsRunning());
  ASSERT_EQ(errors.size(), 3u);
  for (const Error& e : errors) EXPECT_NE(e.what.find("cannot wait for itself"), std::string::npos) << e.what;
  log.clear();
  Frame();  // b and the child failed, so their waiters go on
  EXPECT_FALSE(a.IsRunning());
  EXPECT_EQ(log, (Log{"a resumed", "parent after"}));
}

TEST_F(SchedulerTest, RoutineCannotWaitForAnotherSchedulersRoutine) {
  RoutineClock otherClock;
  Scheduler other(&otherClock);
  RoutineHandle foreign = other.Start(RunsForever(&log, "foreign"), nullptr);
  RoutineHandle w = Start(AwaitsHandle(&log, "w", &foreign));
  EXPECT_FALSE(w.IsRunning());
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].what.find("own scheduler"), std::string::npos);
}

}  // namespace
}  // namespace engine::routine_test
