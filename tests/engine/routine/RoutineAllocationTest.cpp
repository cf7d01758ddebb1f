// Resuming routines must not allocate. This file replaces the global allocation functions of the test
// program with counting ones; they only count while `g_counting` is set.
#include "tests/engine/routine/RoutineTestSupport.h"

#include <cstdlib>
#include <new>

namespace {
bool g_counting = false;
std::size_t g_allocations = 0;

void* Allocate(std::size_t size) {
  if (g_counting) ++g_allocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace engine::routine_test {
namespace {

struct Counting {
  Counting() {
    g_allocations = 0;
    g_counting = true;
  }
  ~Counting() { g_counting = false; }
  std::size_t count() const { return g_allocations; }
};

Routine FrameLoop(int* n) {
  for (;;) {
    co_await WaitFrame{};
    ++*n;
  }
}

Routine SecondsLoop(int* n, float seconds) {
  for (;;) {
    co_await WaitSeconds{seconds};
    ++*n;
  }
}

Routine RealtimeLoop(int* n, float seconds) {
  for (;;) {
    co_await WaitRealtime{seconds};
    ++*n;
  }
}

Routine MixedLoop(int* n) {
  for (;;) {
    co_await WaitFrame{};
    co_await WaitSeconds{0.25f};
    co_await WaitRealtime{0};
    ++*n;
  }
}

TEST(RoutineAllocation, CounterSeesAllocations) {
  Counting counting;
  delete new int(1);
  EXPECT_EQ(counting.count(), 1u);
}

TEST_F(SchedulerTest, SteadyStateResumesWithoutAllocating) {
  int frames = 0;
  int seconds = 0;
  int realtime = 0;
  int mixed = 0;
  int owner = 0;
  for (int i = 0; i < 200; ++i) {
    Start(FrameLoop(&frames), &owner);
    Start(SecondsLoop(&seconds, 0.1f * static_cast<float>(i % 4)), &owner);
    Start(RealtimeLoop(&realtime, 0.2f), &owner);
    Start(MixedLoop(&mixed), &owner);
  }
  Frames(3);  // let the scheduler settle after the starts

  const int framesBefore = frames;
  std::size_t allocations = 0;
  {
    Counting counting;
    Frames(60);
    allocations = counting.count();
  }
  EXPECT_EQ(allocations, 0u);
  EXPECT_EQ(frames - framesBefore, 60 * 200);
  EXPECT_GT(seconds, 0);
  EXPECT_GT(realtime, 0);
  EXPECT_GT(mixed, 0);
  EXPECT_EQ(scheduler.CountOwnedBy(&owner), 800u);
}

}  // namespace
}  // namespace engine::routine_test
