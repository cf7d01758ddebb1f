// The cost of the frame's behaviour dispatch against plain virtual calls, and the allocations of a
// steady-state frame (counted with a replaced global operator new).
#include "AllocationCounter.h"
#include "BenchRatio.h"
#include "engine/core/World.h"
#include "engine/app/App.h"
#include "engine/content/Content.h"
#include "engine/content/Loader.h"
#include "engine/core/Scene.h"
#include "engine/physics/Physics.h"
#include "engine/rope/Rope.h"
#include "engine/rope/RopeRenderer.h"
#include "engine/rope/RopeRig.h"
#include "engine/rope/RopeSystem.h"

#include <LinearMath/btAlignedAllocator.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>


namespace {

constexpr int kCount = 1000;

// Both sides keep a real call: without noinline GCC devirtualises and inlines the plain one.
struct Counter : engine::Behaviour {
  int n = 0;
  [[gnu::noinline]] void Update() override { ++n; }
};

struct PlainBase {
  virtual ~PlainBase() = default;
  virtual void Update() = 0;
};
struct Plain : PlainBase {
  int n = 0;
  [[gnu::noinline]] void Update() override { ++n; }
};

void BM_PlainVirtualUpdate(benchmark::State& state) {
  std::vector<std::unique_ptr<PlainBase>> owned;
  std::vector<PlainBase*> list;
  for (int i = 0; i < kCount; ++i) {
    owned.push_back(std::make_unique<Plain>());
    list.push_back(owned.back().get());
  }
  for (auto _ : state) {
    for (PlainBase* p : list) p->Update();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_PlainVirtualUpdate);

void BM_BehaviourUpdatePass(benchmark::State& state) {
  engine::World world;
  for (int i = 0; i < kCount; ++i) world.CreateGameObject("B").AddComponent<Counter>();
  world.RunFrame(1.f / 60.f);
  for (auto _ : state) {
    world.RunUpdate();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_BehaviourUpdatePass);

// Behaviours that keep no per-frame callback, as most of the game's types are.
struct Idle : engine::Behaviour {
  int n = 0;
};

// The frame's Update and LateUpdate passes over 1,000 behaviours of which one in six overrides
// Update (about the game's share) and none LateUpdate: the passes' cost where most behaviours
// have nothing to do each frame.
void BM_SparseUpdatePasses(benchmark::State& state) {
  engine::World world;
  for (int i = 0; i < kCount; ++i) {
    engine::GameObject& go = world.CreateGameObject("B");
    if (i % 6 == 0) go.AddComponent<Counter>();
    else go.AddComponent<Idle>();
  }
  world.RunFrame(1.f / 60.f);
  for (auto _ : state) {
    world.RunUpdate();
    world.RunRoutinesAndLate();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_SparseUpdatePasses);

engine::Routine FrameLoop() {
  for (;;) co_await engine::WaitFrame{};
}
engine::Routine SecondsLoop() {
  for (;;) co_await engine::WaitSeconds{0.05f};
}

// A whole frame: 1,000 behaviours, 100 routines waiting frames and 100 waiting seconds.
void BM_SteadyFrameAllocations(benchmark::State& state) {
  engine::World world;
  std::vector<Counter*> behaviours;
  for (int i = 0; i < kCount; ++i) behaviours.push_back(&world.CreateGameObject("B").AddComponent<Counter>());
  for (int i = 0; i < 100; ++i) {
    behaviours[static_cast<size_t>(i)]->StartRoutine(FrameLoop());
    behaviours[static_cast<size_t>(i + 100)]->StartRoutine(SecondsLoop());
  }
  for (int i = 0; i < 120; ++i) world.RunFrame(1.f / 60.f);  // warm-up
  long long frames = 0;
  long long before = bench::Allocations();
  for (auto _ : state) {
    world.RunFrame(1.f / 60.f);
    ++frames;
  }
  long long allocations = bench::Allocations() - before;
  state.counters["allocations_per_frame"] = frames ? static_cast<double>(allocations) / static_cast<double>(frames) : 0;
  std::printf("steady-state frame allocations: %lld in %lld frames\n", allocations, frames);
}
BENCHMARK(BM_SteadyFrameAllocations);

// A chain of `depth` nested objects; every node's position is set, leaf to root or root to leaf, then
// the leaf's world position is read (what the next render or physics step does). Time per node
// stays flat from depth 1 to 1,024 when invalidation stops at nodes already dirty.
struct Chain {
  engine::World world;
  std::vector<engine::Transform*> nodes;
  explicit Chain(int depth) {
    engine::Transform* parent = nullptr;
    for (int i = 0; i < depth; ++i) {
      nodes.push_back(&world.CreateGameObject("N", parent).transform());
      parent = nodes.back();
    }
    nodes.back()->position();
  }
};

void BM_ChainSetLocalPosition(benchmark::State& state) {
  Chain chain(static_cast<int>(state.range(0)));
  float x = 0;
  for (auto _ : state) {
    x += 0.001f;
    for (engine::Transform* t : chain.nodes) t->SetLocalPosition({x, 1, 0});
    benchmark::DoNotOptimize(chain.nodes.back()->position());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ChainSetLocalPosition)->Arg(1)->Arg(8)->Arg(64)->Arg(1024);

void BM_ChainSetWorldPosition(benchmark::State& state) {
  Chain chain(static_cast<int>(state.range(0)));
  float x = 0;
  for (auto _ : state) {
    x += 0.001f;
    // Leaf first: each setter reads its parent's world matrix, the worst order for a re-walk.
    for (auto it = chain.nodes.rbegin(); it != chain.nodes.rend(); ++it) (*it)->SetPosition({x, 1, 0});
    benchmark::DoNotOptimize(chain.nodes.back()->position());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ChainSetWorldPosition)->Arg(1)->Arg(8)->Arg(64)->Arg(1024);

void BM_ChainSetRotation(benchmark::State& state) {
  Chain chain(static_cast<int>(state.range(0)));
  float a = 0;
  for (auto _ : state) {
    a += 0.1f;
    for (engine::Transform* t : chain.nodes) t->SetRotation(engine::math::Euler(0, a, 0));
    benchmark::DoNotOptimize(chain.nodes.back()->position());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ChainSetRotation)->Arg(1)->Arg(8)->Arg(64)->Arg(1024);

// Bullet allocates through its own hooks (malloc), not operator new: counted here too.
void* CountingBulletAlloc(std::size_t n) {
  bench::g_allocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(n ? n : 1);
}
void FreeBulletAlloc(void* p) { std::free(p); }

// A physics-and-rope frame: the two-rope rig (content/scenes/dev/rope-rig.json) lifting the
// 100-mass stretcher with the ragdoll on it behind the climbing helicopter, 1/60 s frames: the 600
// frames after the first second of the climb.
void BM_RopeRigFrameAllocations(benchmark::State& state) {
  btAlignedAllocSetCustom(CountingBulletAlloc, FreeBulletAlloc);
  engine::RegisterEngineTypes();
  engine::content::ResetContentCaches();
  engine::World world(engine::content::LoadProjectSettings());
  engine::physics::Install(world);
  engine::rope::Install(world);
  engine::content::InstallSceneBuilder(world);
  world.LoadSceneFileNow("scenes/dev/rope-rig.json");
  auto* rig = world.activeScene().FindByPath("/Rig")->GetComponent<engine::rope::RopeRig>();
  rig->report = false;
  rig->climbSeconds = 1e6f;  // climbing through every measured frame
  // The simulation only: the ropes' tube meshes are the renderer's (rebuilt every frame).
  for (auto& rope : rig->ropes)
    if (auto* tube = rope->gameObject().GetComponent<engine::RopeRenderer>()) tube->SetEnabled(false);
  for (int i = 0; i < 5000 && rig->phase() != engine::rope::RopeRig::Phase::Climbing; ++i) world.RunFrame(1.f / 60.f);
  for (int i = 0; i < 60; ++i) world.RunFrame(1.f / 60.f);  // warm-up: the stretcher in the air
  long long frames = 0;
  long long before = bench::Allocations();
  for (auto _ : state) {
    world.RunFrame(1.f / 60.f);
    ++frames;
  }
  long long allocations = bench::Allocations() - before;
  state.counters["allocations_per_frame"] = frames ? static_cast<double>(allocations) / static_cast<double>(frames) : 0;
  std::printf("rope-rig frame allocations: %lld in %lld frames (climbing: %s)\n", allocations, frames,
              rig->phase() == engine::rope::RopeRig::Phase::Climbing ? "yes" : "no");
}
BENCHMARK(BM_RopeRigFrameAllocations)->Iterations(600);

}  // namespace

int main(int argc, char** argv) {
  std::vector<bench::Ratio> ratios = {
      {"behaviour Update pass vs plain virtual calls", "BM_BehaviourUpdatePass", "BM_PlainVirtualUpdate", 2.0},
      {"Update and LateUpdate passes, 1 in 6 overriding Update, vs plain virtual calls on all",
       "BM_SparseUpdatePasses", "BM_PlainVirtualUpdate", 0.5}};
  for (const char* chain : {"BM_ChainSetLocalPosition", "BM_ChainSetWorldPosition", "BM_ChainSetRotation"})
    ratios.push_back({std::string(chain) + " per node, depth 1,024 vs 1", std::string(chain) + "/1024",
                      std::string(chain) + "/1", 2.0, true});
  return bench::RunWithRatios(argc, argv, ratios);
}
