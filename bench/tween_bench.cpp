// 1,000 running tweens advanced by the tween pass against a plain loop doing the same work by hand
// (the same out-quad lerp, loop wrap and setter), and the allocations of a steady tween frame.
// Two pairs: transform position tweens (SetPosition on both sides) and float tweens through a
// setter (a plain store on the loop's side). Each case runs 9 times, interleaved; the ratios are
// taken between medians.
#include "AllocationCounter.h"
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

void BM_TweenPassPositions(benchmark::State& state) {
  engine::World world;
  auto& system = engine::tween::TweenSystem::Of(world);
  for (int i = 0; i < kCount; ++i)
    engine::tween::Move(world.CreateGameObject("T").transform(), EndOf(i), kDuration).SetLoops(-1);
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
  world.time().unscaledDeltaTime = kDt;
  system.AfterRoutines(kDt);
  const long long before = bench::Allocations();
  for (auto _ : state) {
    system.AfterRoutines(kDt);
    benchmark::ClobberMemory();
  }
  state.counters["allocs_per_frame"] =
      static_cast<double>(bench::Allocations() - before) / static_cast<double>(state.iterations());
  state.SetItemsProcessed(state.iterations() * kCount);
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

class MedianReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> ns;
  std::map<std::string, double> allocs;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& r : runs)
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median") {
        ns[r.run_name.function_name] = r.GetAdjustedRealTime();
        if (auto it = r.counters.find("allocs_per_frame"); it != r.counters.end())
          allocs[r.run_name.function_name] = it->second.value;
      }
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> args(argv, argv + argc);
  std::string interleave = "--benchmark_enable_random_interleaving=true";
  args.push_back(interleave.data());
  int n = static_cast<int>(args.size());
  benchmark::Initialize(&n, args.data());
  MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto ratio = [&](const char* label, const char* a, const char* b) {
    const double x = reporter.ns[a], y = reporter.ns[b];
    if (y <= 0) return;
    std::printf("ratio %s: %s / %s = %.2f (target <= 2.00: %s); steady-frame allocations %.0f\n", label, a, b, x / y,
                x / y <= 2.0 ? "met" : "NOT met", reporter.allocs[a]);
  };
  std::printf("\n1,000 tweens per frame (medians of 9):\n");
  ratio("positions", "BM_TweenPassPositions", "BM_PlainLoopPositions");
  ratio("floats", "BM_TweenPassFloats", "BM_PlainLoopFloats");
  benchmark::Shutdown();
  return 0;
}
