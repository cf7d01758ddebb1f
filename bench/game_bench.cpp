// The first level's climb, headless: both rope heads attached through their API, the fly button
// held, then one 1/60 s frame per iteration (the fixed steps it holds: ropes, the stretcher, the
// ragdoll; the helicopter's flight routine, the scenery, the level timer). Printed after the run:
// simulated seconds per wall second (target >= 100) and heap allocations per steady frame of the
// climb (target 0), counted over 300 frames; the same with the interface pass that a window runs
// after each frame (the level canvas brought up to date and listed, as the renderer asks for it).
#include "AllocationCounter.h"
#include "PlayToClimb.h"
#include "BenchRatio.h"
#include "engine/app/App.h"
#include "engine/content/Content.h"
#include "engine/content/Loader.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/physics/Physics.h"
#include "engine/platform/DataDir.h"
#include "engine/render/Camera.h"
#include "engine/render/Render.h"
#include "engine/rope/RopeSystem.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/UiDrawList.h"
#include "framework/Registration.h"
#include "framework/di/MonoDI.h"
#include "framework/signals/SignalBus.h"
#include "game/Registration.h"
#include "game/rope/Connector.h"
#include "game/rope/RopeHandler.h"
#include "game/rope/RopeHead.h"
#include "game/ui/OnClickFlyButton.h"
#include "utils/Registration.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <unistd.h>

namespace {

constexpr float kDt = 1.f / 60.f;

struct Results {
  double allocationsPerFrame = -1;
  double allocationsWithInterface = -1;
  float climbed = 0;
} g;

std::unique_ptr<engine::World> g_world;

engine::GameObject& Find(const char* path) { return *g_world->activeScene().FindByPath(path); }

void Drop(Project::Scripts::Rope::RopeHead& head, Project::Scripts::Connector& connector) {
  bench::DragAndDrop(head, connector, [] { g_world->RunFrame(kDt); });
}

// The level loaded, both ropes attached and tightened, the fly button held for a second.
void StartClimb() {
  const auto dir = std::filesystem::temp_directory_path() / ("game-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  engine::platform::SetDataDir(dir);
  engine::RegisterEngineTypes();
  PellarUtils::RegisterUtilsTypes();
  Template::RegisterFrameworkTypes();
  Project::RegisterGameTypes();
  engine::Screen::SetSize(1080, 1920);
  engine::Random::InitState(1);
  g_world = std::make_unique<engine::World>(engine::content::LoadProjectSettings());
  engine::tween::Install(*g_world);
  engine::render::Install(*g_world);
  engine::physics::Install(*g_world);
  engine::rope::Install(*g_world);
  engine::content::InstallSceneBuilder(*g_world);
  g_world->LoadSceneFileNow("scenes/levels/level-01.json");
  for (int i = 0; i < 2; ++i) g_world->RunFrame(kDt);
  using Project::Scripts::Connector;
  using Project::Scripts::Rope::RopeHead;
  Drop(*Find("/Helicopter/Hooks/HookA/RopeA/Head").GetComponent<RopeHead>(),
       *Find("/Stretcher/ConnectorA").GetComponent<Connector>());
  Drop(*Find("/Helicopter/Hooks/HookB/RopeB/Head").GetComponent<RopeHead>(),
       *Find("/Stretcher/ConnectorB").GetComponent<Connector>());
  for (int i = 0; i < 90; ++i) g_world->RunFrame(kDt);
  Template::Scripts::DI::MonoDI::Instance()->signalBus()->Fire(Project::Scripts::OnClickFlyButton{.Clicked = true});
  for (int i = 0; i < 60; ++i) g_world->RunFrame(kDt);
}

void BM_LevelClimb(benchmark::State& state) {
  engine::log::setLevel(engine::log::Level::Warning);
  StartClimb();
  const float y0 = Find("/Helicopter").transform().position().y;
  // Steady frames of the climb: allocations counted over 300 of them.
  const long long before = bench::Allocations();
  for (int i = 0; i < 300; ++i) g_world->RunFrame(kDt);
  g.allocationsPerFrame = static_cast<double>(bench::Allocations() - before) / 300.0;
  // The interface pass: its first runs lay out and rasterise the canvas; then counted as above.
  std::vector<const engine::ui::UiCanvasDraw*> draws;
  for (int i = 0; i < 60; ++i) {
    g_world->RunFrame(kDt);
    engine::ui::CollectCanvasDraws(*g_world, 1080, 1920, draws);
  }
  const long long beforeInterface = bench::Allocations();
  for (int i = 0; i < 300; ++i) {
    g_world->RunFrame(kDt);
    engine::ui::CollectCanvasDraws(*g_world, 1080, 1920, draws);
  }
  g.allocationsWithInterface = static_cast<double>(bench::Allocations() - beforeInterface) / 300.0;
  for (auto _ : state) g_world->RunFrame(kDt);
  g.climbed = Find("/Helicopter").transform().position().y - y0;
  state.counters["sim_s_per_wall_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kDt, benchmark::Counter::kIsRate);
  g_world.reset();
  engine::log::setLevel(engine::log::Level::Info);
}
BENCHMARK(BM_LevelClimb)->Iterations(300)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  bench::CollectingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto it = reporter.ns.find("BM_LevelClimb/iterations:300");
  if (it != reporter.ns.end() && !it->second.empty()) {
    const double msPerFrame = bench::Median(it->second) / 1e6;
    const double simPerWall = kDt / (msPerFrame / 1000.0);
    std::printf("level-01 climb: %.3f ms per 1/60 s frame, %.0f simulated s per wall s (target >= 100: %s)\n",
                msPerFrame, simPerWall, simPerWall >= 100 ? "met" : "NOT met");
  }
  std::printf("level-01 climb: %.2f heap allocations per steady frame (target 0: %s); climbed %.1f units while timed\n",
              g.allocationsPerFrame, g.allocationsPerFrame == 0 ? "met" : "NOT met", g.climbed);
  std::printf("level-01 climb with the interface pass: %.2f heap allocations per steady frame (target 0: %s)\n",
              g.allocationsWithInterface, g.allocationsWithInterface == 0 ? "met" : "NOT met");
  benchmark::Shutdown();
  return 0;
}
