// The climbing frame of several levels in a real 540×960 window (a phone's size): each level started
// through its start menu, its rope heads dropped on the connectors the autoplay bot would pick, the fly
// button held; each iteration is one whole frame (the world's frame, the scene with its scenery,
// weather and shadows, the interface, the swap), ended by glFinish so that software GL's work is in
// the time. Beside the frame time, the heap allocations of a steady frame (mean over the measured
// frames; the goal is 0).
//   xvfb-run -a -s "-screen 0 1080x1920x24" build/<dir>/bench/places_window_bench
// The levels measured are build indices, HELI_BENCH_LEVELS="1,4,6" (default 1 2 4 6 7 8). To compare
// scenery against older content in the same run, start it twice with HELI_CONTENT_DIR set to each.
// Beside the wall time, each benchmark reports the process's CPU time per frame (every thread, so
// software GL's workers too): on a busy machine that figure stays put where the wall time does not.
#include "AllocationCounter.h"
#include "PlayToClimb.h"
#include "engine/app/App.h"
#include "engine/content/Content.h"
#include "engine/content/Loader.h"
#include "engine/core/Application.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/gl/Context.h"
#include "engine/gl/GameWindow.h"
#include "engine/gl/GlHeaders.h"
#include "engine/gl/UiPass.h"
#include "engine/input/InputState.h"
#include "engine/physics/Physics.h"
#include "engine/platform/DataDir.h"
#include "engine/render/Camera.h"
#include "engine/render/Render.h"
#include "engine/rope/RopeSystem.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/Ui.h"
#include "framework/Registration.h"
#include "framework/di/MonoDI.h"
#include "framework/signals/SignalBus.h"
#include "framework/ui/StartMenu.h"
#include "game/Registration.h"
#include "game/bot/LevelParts.h"
#include "game/bot/Placement.h"
#include "game/rope/Connector.h"
#include "game/rope/RopeHead.h"
#include "game/stretcher/Stretcher.h"
#include "game/ui/OnClickFlyButton.h"
#include "utils/Registration.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <sys/resource.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kWidth = 540;
constexpr int kHeight = 960;
constexpr float kDt = 1.f / 60.f;

std::unique_ptr<engine::gl::GameWindow> g_window;
std::unique_ptr<engine::World> g_world;
std::string g_why;

void Frames(int n) {
  for (int i = 0; i < n; ++i) g_world->RunFrame(kDt);
}


// Loads level `index` in a fresh world and brings it to the climb.
bool StartClimb(int index) {
  using namespace engine;
  g_world = std::make_unique<World>(content::LoadProjectSettings());
  InstallEngineSystems(*g_world);
  Random::InitState(1);
  g_world->LoadSceneNow(index);
  Frames(2);
  return bench::PlayToClimb(*g_world, [] { Frames(1); });
}

double ProcessCpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         1e-6 * static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec);
}

void BM_PlaceClimbFrame(benchmark::State& state) {
  if (!g_window) {
    state.SkipWithError(("no window: " + g_why).c_str());
    return;
  }
  if (!StartClimb(static_cast<int>(state.range(0)))) {
    state.SkipWithError("not a level with heads, connectors and a start menu");
    return;
  }
  engine::InputState input;
  engine::InputFeed feed(input, nullptr, 0.0);
  // A few frames first, so that lazily filled caches (meshes uploaded, text laid out) are warm.
  for (int i = 0; i < 10; ++i) {
    g_window->PumpEvents(feed);
    g_world->RunFrame(kDt);
    g_window->Render(*g_world);
    g_window->Present();
  }
  const long long before = bench::Allocations();
  const double cpuBefore = ProcessCpuSeconds();
  for (auto _ : state) {
    g_window->PumpEvents(feed);
    g_world->RunFrame(kDt);
    g_window->Render(*g_world);
    g_window->Present();
    glFinish();
  }
  const long long allocations = bench::Allocations() - before;
  state.counters["cpu_ms/frame"] =
      1e3 * (ProcessCpuSeconds() - cpuBefore) / static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["allocs/frame"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
  g_world.reset();
}

std::vector<int> Levels() {
  std::vector<int> levels;
  if (const char* env = std::getenv("HELI_BENCH_LEVELS")) {
    std::stringstream in(env);
    std::string item;
    while (std::getline(in, item, ','))
      if (!item.empty()) levels.push_back(std::atoi(item.c_str()));
  }
  if (levels.empty()) levels = {1, 2, 4, 6, 7, 8};
  return levels;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace engine;
  benchmark::Initialize(&argc, argv);
  const auto dir = std::filesystem::temp_directory_path() / ("places-window-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  platform::SetDataDir(dir);
  RegisterEngineTypes();
  PellarUtils::RegisterUtilsTypes();
  Template::RegisterFrameworkTypes();
  Project::RegisterGameTypes();
  gl::RegisterUiPass();
  WindowRequest request;
  request.width = kWidth;
  request.height = kHeight;
  request.resizable = false;
  request.fitDisplay = false;  // exactly 540×960, not the largest 9:16 the display holds
  request.dataDirGiven = true;
  request.title = "places_window_bench";
  g_window = gl::GameWindow::Open(request, g_why);
  if (g_window) std::printf("window %dx%d (drawable %dx%d): %s, content %s\n", kWidth, kHeight, Screen::width(),
                            Screen::height(), gl::VersionString().c_str(), content::ContentRoot().string().c_str());
  for (int level : Levels())
    benchmark::RegisterBenchmark("BM_PlaceClimbFrame", BM_PlaceClimbFrame)
        ->Arg(level)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(1.5)
        ->UseRealTime()
        ->Repetitions(3)
        ->ReportAggregatesOnly(true);
  benchmark::RunSpecifiedBenchmarks();
  g_world.reset();
  g_window.reset();
  benchmark::Shutdown();
  std::filesystem::remove_all(dir);
  return 0;
}
