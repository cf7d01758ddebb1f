// 1,000 running tweens advanced by the tween pass against a plain loop doing the same work by hand
// (the same out-quad lerp, loop wrap and setter), and the allocations of a steady tween frame.
// Two pairs: transform position tweens (SetPosition on both sides) and float tweens through a
// setter (a plain store on the loop's side). Each case runs 9 times, interleaved; the ratios are
// taken between medians.
#include "AllocationCounter.h"
#include "BenchRatio.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/tween/Ease.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/Tweens.h"
#include "engine/tween/TweenSystem.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kCount = 1000;
constexpr float kDt = 1.f / 60.f;
constexpr float kDuration = 2.f;

engine::Vector3 EndOf(int i) { return {static_cast<float>(i % 37), static_cast<float>(i % 11), 5.f}; }

float OutQuad(float t) { return -t * (t - 2.f); }

// The position each frame, by hand: restart loops of kDuration seconds, eased out-quad.
struct PlainMove {
  engine::Transform* transform;
  engine::Vector3 from, to;
  float elapsed = 0;
};

struct PlainFloat {
  float* value;
  float from, to;
  float elapsed = 0;
};

// Times one tween pass per iteration over the world's kCount looping tweens, once every one has
// started, with the allocations per frame.
void MeasureTweenPass(benchmark::State& state, engine::World& world, engine::tween::TweenSystem& system) {
  world.time().unscaledDeltaTime = kDt;
  system.AfterRoutines(kDt);  // every tween has started
  const long long before = bench::Allocations();
  for (auto _ : state) {
    system.AfterRoutines(kDt);
    benchmark::ClobberMemory();
  }
  state.counters["allocs_per_frame"] =
      static_cast<double>(bench::Allocations() - before) / static_cast<double>(state.iterations());
  state.SetItemsProcessed(state.iterations() * kCount);
}

void BM_TweenPassPositions(benchmark::State& state) {
  engine::World world;
  auto& system = engine::tween::TweenSystem::Of(world);
  for (int i = 0; i < kCount; ++i)
    engine::tween::Move(world.CreateGameObject("T").transform(), EndOf(i), kDuration).SetLoops(-1);
  MeasureTweenPass(state, world, system);
}
BENCHMARK(BM_TweenPassPositions)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_PlainLoopPositions(benchmark::State& state) {
  engine::World world;
  std::vector<PlainMove> moves;
  moves.reserve(kCount);
  for (int i = 0; i < kCount; ++i) {
    auto& t = world.CreateGameObject("T").transform();
    moves.push_back({&t, t.position(), EndOf(i)});
  }
  for (auto _ : state) {
    for (PlainMove& m : moves) {
      m.elapsed += kDt;
      const float local = std::fmod(m.elapsed, kDuration);
      m.transform->SetPosition(m.from + (m.to - m.from) * OutQuad(local / kDuration));
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_PlainLoopPositions)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_TweenPassFloats(benchmark::State& state) {
  engine::World world;
  auto& system = engine::tween::TweenSystem::Of(world);
  auto& owner = world.CreateGameObject("Owner");
  std::vector<float> values(kCount, 0.f);
  for (int i = 0; i < kCount; ++i) {
    float* v = &values[static_cast<std::size_t>(i)];
    engine::tween::Float(&owner, 0.f, static_cast<float>(i), kDuration, [v](float x) { *v = x; }).SetLoops(-1);
  }
  MeasureTweenPass(state, world, system);
}
BENCHMARK(BM_TweenPassFloats)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_PlainLoopFloats(benchmark::State& state) {
  std::vector<float> values(kCount, 0.f);
  std::vector<PlainFloat> tweens;
  for (int i = 0; i < kCount; ++i) tweens.push_back({&values[static_cast<std::size_t>(i)], 0.f, static_cast<float>(i)});
  for (auto _ : state) {
    for (PlainFloat& f : tweens) {
      f.elapsed += kDt;
      const float local = std::fmod(f.elapsed, kDuration);
      *f.value = f.from + (f.to - f.from) * OutQuad(local / kDuration);
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_PlainLoopFloats)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  bench::InitializeInterleaved(argc, argv);
  bench::MedianAggregateReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto ratio = [&](const char* label, const char* a, const char* b) {
    const double x = reporter.TimeOf(a), y = reporter.TimeOf(b);
    if (y <= 0) return;
    std::printf("ratio %s: %s / %s = %.2f (target <= 2.00: %s); steady-frame allocations %.0f\n", label, a, b, x / y,
                x / y <= 2.0 ? "met" : "NOT met", reporter.CounterOf(a, "allocs_per_frame"));
  };
  std::printf("\n1,000 tweens per frame (medians of 9):\n");
  ratio("positions", "BM_TweenPassPositions", "BM_PlainLoopPositions");
  ratio("floats", "BM_TweenPassFloats", "BM_PlainLoopFloats");
  benchmark::Shutdown();
  return 0;
}
