// Frames per second of the first level in a real 1080×1920 window, during the climb: the level
// started through its start menu, both rope heads dropped on their connectors, the fly button held;
// each iteration is one whole frame (the world's frame: physics, ropes, ragdoll, routines, tweens,
// the camera; the scene with its shadows and the interface drawn; the swap), ended by glFinish so
// that software GL's work is in the time. Needs a display; without one, run it under a virtual one:
//   xvfb-run -a -s "-screen 0 1080x1920x24" build/<dir>/bench/level_window_bench
// Prints the median frames per second of 5 runs.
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
#include "game/rope/Connector.h"
#include "game/rope/RopeHandler.h"
#include "game/rope/RopeHead.h"
#include "game/ui/OnClickFlyButton.h"
#include "utils/Registration.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kWidth = 1080;
constexpr int kHeight = 1920;
constexpr float kDt = 1.f / 60.f;

std::unique_ptr<engine::gl::GameWindow> g_window;
std::unique_ptr<engine::World> g_world;
std::string g_why;
int g_drawableWidth = 0, g_drawableHeight = 0;

engine::GameObject& Find(const char* path) { return *g_world->activeScene().FindByPath(path); }

void Frames(int n) {
  for (int i = 0; i < n; ++i) g_world->RunFrame(kDt);
}

// Drags a head over its connector through its own API (as the input routine does) and drops it.
void Drop(Project::Scripts::Rope::RopeHead& head, Project::Scripts::Connector& connector) {
  head.StartMove();
  for (int i = 0; i < 240; ++i) {
    const engine::Vector3 p = head.transform().position(), c = connector.transform().position();
    if (std::hypot(p.x - c.x, p.z - c.z) < 0.05f) break;
    const engine::Vector3 s = engine::Camera::main()->WorldToScreenPoint(engine::Vector3(c.x, p.y, c.z));
    head.MoveToward({s.x, s.y});
    Frames(1);
  }
  Frames(2);
  head.EndMove();
}

bool Build() {
  using namespace engine;
  const auto dir = std::filesystem::temp_directory_path() / ("level-window-bench-" + std::to_string(::getpid()));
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
  request.dataDirGiven = true;
  request.title = "level_window_bench";
  g_window = gl::GameWindow::Open(request, g_why);
  if (!g_window) return false;
  Random::InitState(1);
  g_world = std::make_unique<World>(content::LoadProjectSettings());
  tween::Install(*g_world);
  render::Install(*g_world);
  physics::Install(*g_world);
  rope::Install(*g_world);
  ui::Install(*g_world);
  content::InstallSceneBuilder(*g_world);
  g_world->LoadSceneFileNow("scenes/levels/level-01.json");
  Frames(2);
  Find("/LevelCanvas/StartMenu").GetComponent<Template::Scripts::UI::StartMenu::StartMenu>()->OnClick();
  Frames(130);  // the camera's move to its connect view
  using Project::Scripts::Connector;
  using Project::Scripts::Rope::RopeHead;
  Drop(*Find("/Helicopter/Hooks/HookA/RopeA/Head").GetComponent<RopeHead>(),
       *Find("/Stretcher/ConnectorA").GetComponent<Connector>());
  Drop(*Find("/Helicopter/Hooks/HookB/RopeB/Head").GetComponent<RopeHead>(),
       *Find("/Stretcher/ConnectorB").GetComponent<Connector>());
  Frames(90);
  Template::Scripts::DI::MonoDI::Instance()->signalBus()->Fire(Project::Scripts::OnClickFlyButton{.Clicked = true});
  Frames(60);
  return true;
}

void BM_LevelClimbWindowFrame(benchmark::State& state) {
  if (!g_window) {
    state.SkipWithError(("no window: " + g_why).c_str());
    return;
  }
  engine::InputState input;
  engine::InputFeed feed(input, nullptr, 0.0);
  for (auto _ : state) {
    g_window->PumpEvents(feed);
    g_world->RunFrame(kDt);
    g_window->Render(*g_world);
    g_window->Present();
    glFinish();
  }
  g_drawableWidth = engine::Screen::width();
  g_drawableHeight = engine::Screen::height();
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LevelClimbWindowFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime()->Repetitions(5);

// Keeps the frames-per-second figure of every repetition, to print the median.
class FpsReporter : public benchmark::ConsoleReporter {
 public:
  std::vector<double> fps;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (r.run_type == Run::RT_Iteration && !r.error_occurred)
        if (auto it = r.counters.find("fps"); it != r.counters.end()) fps.push_back(it->second.value);
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (Build()) std::printf("window %dx%d: %s\n", kWidth, kHeight, engine::gl::VersionString().c_str());
  FpsReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  if (!reporter.fps.empty()) {
    std::sort(reporter.fps.begin(), reporter.fps.end());
    std::printf("\nlevel 1 climbing in a %dx%d window (drawable %dx%d): %.1f frames per second (median of %zu)\n",
                kWidth, kHeight, g_drawableWidth, g_drawableHeight, reporter.fps[reporter.fps.size() / 2],
                reporter.fps.size());
  } else {
    std::printf("\nno window (%s): run under a virtual display, e.g. xvfb-run -a -s \"-screen 0 1080x1920x24\"\n",
                g_why.c_str());
  }
  g_world.reset();
  g_window.reset();
  benchmark::Shutdown();
  return 0;
}
