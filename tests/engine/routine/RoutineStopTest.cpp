// Stopping routines (from outside, from themselves, from other routines), owners, exceptions, and the
// end of the scheduler.
#include "tests/engine/routine/RoutineTestSupport.h"

#include <algorithm>
#include <stdexcept>

namespace engine::routine_test {
namespace {

Routine Forever(Log* log, std::string name) {
  Noisy local(log, name);
  for (;;) co_await WaitFrame{};
}

Routine LogsEachFrame(Log* log, std::string name) {
  for (;;) {
    co_await WaitFrame{};
    log->push_back(name);
  }
}

TEST_F(SchedulerTest, StoppingASuspendedRoutineDestroysItsFrameAtOnce) {
  RoutineHandle h = Start(Forever(&log, "r"));
  RoutineHandle copy = h;
  scheduler.Stop(h);
  EXPECT_EQ(log, (Log{"~r"}));
  EXPECT_FALSE(copy.IsRunning());
  EXPECT_EQ(scheduler.Count(), 0u);
  scheduler.Stop(copy);
  scheduler.Stop(RoutineHandle{});
  Frames(2);
  EXPECT_EQ(log, (Log{"~r"}));
}

// What a routine awaits right after it was stopped while executing. None of them may let it go on.
enum class NextAwait { Frame, Seconds, Until, Child, RunningHandle, EndedHandle, EmptyHandle };

Routine Child(Log* log) {
  log->push_back("child ran");
  co_await WaitFrame{};
}

Routine StopsItself(Scheduler* scheduler, const RoutineHandle* self, Log* log, NextAwait next,
                    const RoutineHandle* running, const RoutineHandle* ended) {
  Noisy local(log, "self");
  co_await WaitFrame{};
  scheduler->Stop(*self);
  log->push_back("runs on to the suspension point");
  switch (next) {
    case NextAwait::Frame: co_await WaitFrame{}; break;
    case NextAwait::Seconds: co_await WaitSeconds{0}; break;
    case NextAwait::Until: co_await WaitUntil{[] { return true; }}; break;
    case NextAwait::Child: co_await Child(log); break;
    case NextAwait::RunningHandle: co_await *running; break;
    case NextAwait::EndedHandle: co_await *ended; break;
    case NextAwait::EmptyHandle: co_await RoutineHandle{}; break;
  }
  log->push_back("after the suspension point");
}

Routine Quick() { co_return; }

TEST_F(SchedulerTest, RoutineThatStopsItselfEndsAtItsNextSuspensionPoint) {
  const RoutineHandle running = Start(Forever(&log, "other"));
  const RoutineHandle ended = Start(Quick());
  for (NextAwait next : {NextAwait::Frame, NextAwait::Seconds, NextAwait::Until, NextAwait::Child,
                         NextAwait::RunningHandle, NextAwait::EndedHandle, NextAwait::EmptyHandle}) {
    SCOPED_TRACE(static_cast<int>(next));
    log.clear();
    RoutineHandle self;
    self = Start(StopsItself(&scheduler, &self, &log, next, &running, &ended));
    Frame();
    EXPECT_EQ(log, (Log{"runs on to the suspension point", "~self"}));
    EXPECT_FALSE(self.IsRunning());
    Frame();
    EXPECT_EQ(log.size(), 2u);
  }
  EXPECT_TRUE(running.IsRunning());
  EXPECT_EQ(scheduler.Count(), 1u);
}

Routine StopsHandle(Scheduler* scheduler, const RoutineHandle* target, Log* log, std::string name) {
  log->push_back(name + " stops");
  scheduler->Stop(*target);
  log->push_back(name + " goes on");
  co_await WaitFrame{};
  log->push_back(name + " next frame");
}

Routine AwaitsChild(Log* log, Routine child) {
  Noisy local(log, "parent");
  co_await std::move(child);
  log->push_back("parent after child");
}

Routine StopsInChild(Log* log, Routine child) {
  Noisy local(log, "parent");
  co_await WaitFrame{};
  co_await std::move(child);
  log->push_back("parent after child");
}

TEST_F(SchedulerTest, ChildStoppingItsParentInItsFirstStepEndsBoth) {
  RoutineHandle parent;
  parent = Start(StopsInChild(&log, StopsHandle(&scheduler, &parent, &log, "child")));
  Frame();
  // Both frames are on the stack when the stop comes: each is destroyed once it has suspended.
  EXPECT_EQ(log, (Log{"child stops", "child goes on", "~parent"}));
  EXPECT_FALSE(parent.IsRunning());
  EXPECT_EQ(scheduler.Count(), 0u);
}

TEST_F(SchedulerTest, DescendantStoppingTheOutermostRoutineInItsFirstStepEndsTheChain) {
  // outer (suspended on its child) -> middle (after a frame) -> inner (first step) -> stopper (first step)
  RoutineHandle outer;
  outer = Start(AwaitsChild(&log, [](Scheduler* s, const RoutineHandle* target, Log* l) -> Routine {
    co_await WaitFrame{};
    co_await AwaitsChild(l, StopsHandle(s, target, l, "stopper"));
  }(&scheduler, &outer, &log)));
  Frame();
  // The suspended outer frame goes at once; the others once they have suspended, innermost first.
  EXPECT_EQ(log, (Log{"stopper stops", "~parent", "stopper goes on", "~parent"}));
  EXPECT_FALSE(outer.IsRunning());
  EXPECT_EQ(scheduler.Count(), 0u);
  Frame();
  EXPECT_EQ(log.size(), 4u);
}

TEST_F(SchedulerTest, RoutineStoppingOthersDuringAPass) {
  // Start order: earlier, stopper, later. The stopper runs second and stops both neighbours.
  RoutineHandle earlier = Start(LogsEachFrame(&log, "earlier"));
  RoutineHandle later;
  RoutineHandle both[2];
  Start([](Scheduler* s, RoutineHandle* targets, Log* l) -> Routine {
    co_await WaitFrame{};
    l->push_back("stopper");
    s->Stop(targets[0]);
    s->Stop(targets[1]);
  }(&scheduler, both, &log));
  later = Start(LogsEachFrame(&log, "later"));
  both[0] = earlier;
  both[1] = later;
  Frame();
  EXPECT_EQ(log, (Log{"earlier", "stopper"}));
  EXPECT_EQ(scheduler.Count(), 0u);
  Frame();
  EXPECT_EQ(log.size(), 2u);
}

Routine WaitsUntilStopped(Scheduler* scheduler, const RoutineHandle* self, Log* log) {
  Noisy local(log, "r");
  co_await WaitUntil{[=] {
    scheduler->Stop(*self);
    log->push_back("predicate goes on");  // its captures live in the frame, which must still be there
    return true;
  }};
  log->push_back("after");
}

TEST_F(SchedulerTest, PredicateThatStopsItsOwnRoutine) {
  RoutineHandle self;
  self = Start(WaitsUntilStopped(&scheduler, &self, &log));
  Frame();
  EXPECT_EQ(log, (Log{"predicate goes on", "~r"}));
  EXPECT_FALSE(self.IsRunning());
}

// Its destructor stops another routine, or starts one with the same owner.
struct StopsOnDestroy {
  Scheduler* scheduler;
  const RoutineHandle* target;
  ~StopsOnDestroy() { scheduler->Stop(*target); }
};

Routine StopsWhenDestroyed(Scheduler* scheduler, const RoutineHandle* target) {
  StopsOnDestroy guard{scheduler, target};
  for (;;) co_await WaitFrame{};
}

struct StartsOnDestroy {
  Scheduler* scheduler;
  Log* log;
  const void* owner;
  ~StartsOnDestroy() { scheduler->Start(Forever(log, "started by a destructor"), owner); }
};

Routine StartsWhenDestroyed(Scheduler* scheduler, Log* log, const void* owner) {
  StartsOnDestroy guard{scheduler, log, owner};
  for (;;) co_await WaitFrame{};
}

TEST_F(SchedulerTest, DestructorsRunByAStopMayStopAndStartRoutines) {
  int owner = 0;
  RoutineHandle victim = Start(Forever(&log, "victim"));
  RoutineHandle a = Start(StopsWhenDestroyed(&scheduler, &victim), &owner);
  Start(StartsWhenDestroyed(&scheduler, &log, &owner), &owner);
  scheduler.StopOwnedBy(&owner);
  EXPECT_EQ(log, (Log{"~victim", "~started by a destructor"}));
  EXPECT_EQ(scheduler.Count(), 0u);
}

TEST_F(SchedulerTest, OwnersCountAndStopTheirOwnRoutines) {
  int a = 0;
  int b = 0;
  Start(Forever(&log, "a1"), &a);
  Start(Forever(&log, "b1"), &b);
  Start(Forever(&log, "a2"), &a);
  Start(Forever(&log, "none"), nullptr);
  EXPECT_EQ(scheduler.Count(), 4u);
  EXPECT_EQ(scheduler.CountOwnedBy(&a), 2u);
  EXPECT_EQ(scheduler.CountOwnedBy(&b), 1u);
  EXPECT_EQ(scheduler.CountOwnedBy(nullptr), 1u);

  scheduler.StopOwnedBy(&a);
  EXPECT_EQ(log, (Log{"~a1", "~a2"}));
  EXPECT_EQ(scheduler.CountOwnedBy(&a), 0u);
  EXPECT_EQ(scheduler.Count(), 2u);

  scheduler.StopAll();
  EXPECT_EQ(log, (Log{"~a1", "~a2", "~b1", "~none"}));
  EXPECT_EQ(scheduler.Count(), 0u);
}

Routine Throws(Log* log, int frames, bool standard) {
  Noisy local(log, "thrower");
  for (int i = 0; i < frames; ++i) co_await WaitFrame{};
  if (standard) throw std::runtime_error("boom");
  throw 42;
}

TEST_F(SchedulerTest, ExceptionEndsOnlyItsRoutineAndReachesTheHandlerWithTheOwner) {
  struct Case {
    int frames;
    bool standard;
    const char* what;
  };
  for (const Case c : {Case{0, true, "boom"}, Case{2, true, "boom"}, Case{1, false, "unknown exception"}}) {
    SCOPED_TRACE(c.frames);
    log.clear();
    errors.clear();
    int owner = 0;
    RoutineHandle bystander = Start(LogsEachFrame(&log, "bystander"));
    RoutineHandle thrower = Start(Throws(&log, c.frames, c.standard), &owner);
    Frames(c.frames);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].owner, &owner);
    EXPECT_EQ(errors[0].what, c.what);
    EXPECT_FALSE(thrower.IsRunning());
    EXPECT_EQ(std::count(log.begin(), log.end(), "~thrower"), 1);
    EXPECT_TRUE(bystander.IsRunning());
    Frames(2);
    EXPECT_EQ(std::count(log.begin(), log.end(), "bystander"), c.frames + 2);
    scheduler.Stop(bystander);
  }
}

TEST_F(SchedulerTest, ThrowingPredicateFailsItsRoutine) {
  int owner = 0;
  RoutineHandle h = Start(
      [](Log* l) -> Routine {
        Noisy local(l, "r");
        co_await WaitUntil{[]() -> bool { throw std::runtime_error("bad predicate"); }};
        l->push_back("after");
      }(&log),
      &owner);
  Frame();
  EXPECT_FALSE(h.IsRunning());
  EXPECT_EQ(log, (Log{"~r"}));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].owner, &owner);
  EXPECT_EQ(errors[0].what, "bad predicate");
}

TEST(SchedulerErrors, DefaultHandlerAndAFailingHandlerPrintTheErrorToStderr) {
  Log log;
  RoutineClock clock;
  Scheduler scheduler(&clock);
  testing::internal::CaptureStderr();
  scheduler.Start(Throws(&log, 0, true), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "[error] routine: boom\n");

  scheduler.SetErrorHandler([](const void*, const std::string&) { throw std::logic_error("handler"); });
  testing::internal::CaptureStderr();
  scheduler.Start(Throws(&log, 0, false), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "[error] routine: unknown exception\n");
}

TEST(SchedulerLifetime, DestroyingTheSchedulerDestroysEveryFrame) {
  Log log;
  RoutineHandle kept;
  RoutineHandle child;
  {
    RoutineClock clock;
    Scheduler scheduler(&clock);
    kept = scheduler.Start(Forever(&log, "a"), nullptr);
    scheduler.Start(AwaitsChild(&log, Forever(&log, "child")), nullptr);
    scheduler.Start(
        [](Log* l) -> Routine {
          Noisy local(l, "timer");
          co_await WaitSeconds{100};
        }(&log),
        nullptr);
  }
  EXPECT_EQ(log.size(), 4u);
  for (const char* name : {"~a", "~child", "~parent", "~timer"})
    EXPECT_EQ(std::count(log.begin(), log.end(), name), 1) << name;
  EXPECT_FALSE(kept.IsRunning());  // the handle outlives its scheduler
  RoutineClock clock;
  Scheduler other(&clock);
  other.Stop(kept);
}

}  // namespace
}  // namespace engine::routine_test
