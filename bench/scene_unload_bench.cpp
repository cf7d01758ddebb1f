// Loading and unloading scenes of 1,000 to 100,000 objects with behaviours, and destroying a subtree
// of that size: the time per object must stay flat (within 2x from 1,000 to 100,000 objects).
//
// A scene: roots of ten objects each (a root and nine children), every object with one behaviour,
// every tenth behaviour running a routine; one frame runs between load and unload, so that every
// behaviour has started and its routine is waiting.
#include "BenchRatio.h"
#include "engine/core/World.h"

#include <cstdio>
#include <string>

namespace {

struct Ticker : engine::Behaviour {
  int updates = 0;
  void Update() override { ++updates; }
};

engine::Routine Waiting() {
  for (;;) co_await engine::WaitSeconds{1.f};
}

// Builds `count` objects under `parent` (nullptr: as roots of the active scene).
void Populate(engine::World& world, int count, engine::Transform* parent) {
  for (int made = 0; made < count;) {
    engine::GameObject& root = world.CreateGameObject("Group", parent);
    auto& first = root.AddComponent<Ticker>();
    first.StartRoutine(Waiting());
    ++made;
    for (int i = 0; i < 9 && made < count; ++i, ++made)
      world.CreateGameObject("Item", &root.transform()).AddComponent<Ticker>();
  }
}

engine::ProjectSettings Build() {
  engine::ProjectSettings s;
  s.scenes = {"scenes/big.json", "scenes/empty.json"};
  return s;
}

// Load (build + awake + one frame) and unload, per object.
void BM_LoadAndUnloadScene(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  engine::World world(Build());
  world.SetSceneBuilder([&](engine::Scene& scene) {
    if (scene.buildIndex() == 0) Populate(world, count, nullptr);
  });
  for (auto _ : state) {
    world.LoadSceneNow(0);
    world.RunFrame(1.f / 60.f);
    world.LoadSceneNow(1);
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_LoadAndUnloadScene)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Unloading alone (the load is kept out of the timing).
void BM_UnloadScene(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  engine::World world(Build());
  world.SetSceneBuilder([&](engine::Scene& scene) {
    if (scene.buildIndex() == 0) Populate(world, count, nullptr);
  });
  for (auto _ : state) {
    state.PauseTiming();
    world.LoadSceneNow(0);
    world.RunFrame(1.f / 60.f);
    state.ResumeTiming();
    world.LoadSceneNow(1);
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_UnloadScene)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Destroy() of one root holding `count` objects, processed at the end of the frame.
void BM_DestroySubtree(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  engine::World world;
  for (auto _ : state) {
    state.PauseTiming();
    engine::GameObject& root = world.CreateGameObject("Root");
    Populate(world, count - 1, &root.transform());
    world.RunFrame(1.f / 60.f);
    state.ResumeTiming();
    world.Destroy(root);
    world.EndOfFrame();
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_DestroySubtree)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  std::vector<bench::Ratio> ratios;
  for (const char* name : {"BM_LoadAndUnloadScene", "BM_UnloadScene", "BM_DestroySubtree"})
    ratios.push_back({std::string(name) + " per object, 100,000 vs 1,000 objects", std::string(name) + "/100000",
                      std::string(name) + "/1000", 2.0, true});
  bench::CollectingReporter reporter;
  const int rc = bench::RunWithRatios(argc, argv, ratios, &reporter);
  for (const char* name : {"BM_LoadAndUnloadScene", "BM_UnloadScene", "BM_DestroySubtree"})
    for (const char* n : {"1000", "10000", "100000"}) {
      const double perObject = reporter.MedianOf(std::string(name) + "/" + n, true);
      if (perObject > 0) std::printf("%s with %s objects: %.0f ns per object (median)\n", name, n, perObject);
    }
  return rc;
}
