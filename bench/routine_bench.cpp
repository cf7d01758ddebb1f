// The cost of a routine pass against the plain per-frame alternative: N routines each looping on
// `co_await WaitFrame{}` resumed by one Scheduler::Resume(), against N virtual Update() calls on heap
// objects through a std::vector<Base*>. BM_RoutineVsVirtual times both in every iteration, side by
// side, and reports ns per item for each and their ratio.
#include "engine/routine/Routine.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

namespace {

constexpr int kItems = 1000;

struct Base {
  virtual ~Base() = default;
  virtual void Update() = 0;
};

// Does what the routine body does per frame: bump its own counter. Kept out of line, as an Update in
// another translation unit would be, so the loop pays for a real call.
struct Counter : Base {
  [[gnu::noinline]] void Update() override { ++count; }
  int count = 0;
};

engine::Routine FrameLoop(int* count) {
  for (;;) {
    co_await engine::WaitFrame{};
    ++*count;
  }
}

struct RoutineSide {
  engine::RoutineClock clock;
  engine::Scheduler scheduler{&clock};
  std::vector<int> counts = std::vector<int>(kItems, 0);
  RoutineSide() {
    for (int& c : counts) scheduler.Start(FrameLoop(&c), nullptr);
  }
  void Pass() {
    ++clock.frame;
    scheduler.Resume();
  }
};

struct VirtualSide {
  std::vector<std::unique_ptr<Base>> owned;
  std::vector<Base*> objects;
  VirtualSide() {
    for (int i = 0; i < kItems; ++i) {
      owned.push_back(std::make_unique<Counter>());
      objects.push_back(owned.back().get());
    }
  }
  void Pass() {
    for (Base* b : objects) b->Update();
  }
};

// Seconds per item, which the report prints with its SI prefix (e.g. "7.2ns").
void SetPerItem(benchmark::State& state) {
  state.SetItemsProcessed(state.iterations() * kItems);
  state.counters["per_item"] = benchmark::Counter(static_cast<double>(state.iterations()) * kItems,
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_RoutinePass(benchmark::State& state) {
  RoutineSide side;
  for (auto _ : state) {
    side.Pass();
    benchmark::ClobberMemory();
  }
  SetPerItem(state);
}
BENCHMARK(BM_RoutinePass);

void BM_VirtualUpdate(benchmark::State& state) {
  VirtualSide side;
  for (auto _ : state) {
    side.Pass();
    benchmark::ClobberMemory();
  }
  SetPerItem(state);
}
BENCHMARK(BM_VirtualUpdate);

void BM_RoutineVsVirtual(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  RoutineSide routines;
  VirtualSide virtuals;
  Clock::duration routineTime{};
  Clock::duration virtualTime{};
  for (auto _ : state) {
    const auto t0 = Clock::now();
    routines.Pass();
    benchmark::ClobberMemory();
    const auto t1 = Clock::now();
    virtuals.Pass();
    benchmark::ClobberMemory();
    const auto t2 = Clock::now();
    routineTime += t1 - t0;
    virtualTime += t2 - t1;
  }
  const double items = static_cast<double>(state.iterations()) * kItems;
  const double routineNs = std::chrono::duration<double, std::nano>(routineTime).count() / items;
  const double virtualNs = std::chrono::duration<double, std::nano>(virtualTime).count() / items;
  state.counters["routine_ns_per_item"] = routineNs;
  state.counters["virtual_ns_per_item"] = virtualNs;
  state.counters["ratio"] = virtualNs > 0 ? routineNs / virtualNs : 0.0;
}
BENCHMARK(BM_RoutineVsVirtual);

}  // namespace

BENCHMARK_MAIN();
