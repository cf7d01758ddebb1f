// Frames per second of the interface sample (content/scenes/samples/ui.json) in a real 1080×1920
// window: each iteration is one whole frame — the world's frame (events, tweens, layout), the
// scene and the interface drawn, the swap — ended by glFinish so that software GL's work is in the
// time. Needs a display; on a machine without one, run it under a virtual display:
//   xvfb-run -a -s "-screen 0 1080x1920x24" build/release/bench/ui_window_bench
// Prints the median frames per second of 5 runs.
#include "engine/app/App.h"
#include "engine/content/Content.h"
#include "engine/content/Loader.h"
#include "engine/core/Application.h"
#include "engine/core/World.h"
#include "engine/gl/Context.h"
#include "engine/gl/GameWindow.h"
#include "engine/gl/GlHeaders.h"
#include "engine/gl/UiPass.h"
#include "engine/input/InputState.h"
#include "engine/physics/Physics.h"
#include "engine/render/Render.h"
#include "engine/rope/RopeSystem.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/Ui.h"
#include "framework/Registration.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 1080;
constexpr int kHeight = 1920;

std::unique_ptr<engine::gl::GameWindow> g_window;
std::unique_ptr<engine::World> g_world;
std::string g_why;
int g_drawableWidth = 0, g_drawableHeight = 0;

bool Build() {
  using namespace engine;
  RegisterEngineTypes();
  Template::RegisterFrameworkTypes();
  gl::RegisterUiPass();
  WindowRequest request;
  request.width = kWidth;
  request.height = kHeight;
  request.resizable = false;
  request.dataDirGiven = true;
  request.title = "ui_window_bench";
  g_window = gl::GameWindow::Open(request, g_why);
  if (!g_window) return false;
  g_world = std::make_unique<World>(content::LoadProjectSettings());
  tween::Install(*g_world);
  render::Install(*g_world);
  physics::Install(*g_world);
  rope::Install(*g_world);
  ui::Install(*g_world);
  content::InstallSceneBuilder(*g_world);
  g_world->LoadSceneFileNow("scenes/samples/ui.json");
  return true;
}

void BM_UiSampleWindowFrame(benchmark::State& state) {
  if (!g_window) {
    state.SkipWithError(("no window: " + g_why).c_str());
    return;
  }
  engine::InputState input;
  engine::InputFeed feed(input, nullptr, 0.0);
  for (auto _ : state) {
    g_window->PumpEvents(feed);
    g_world->RunFrame(1.f / 60.f);
    g_window->Render(*g_world);
    g_window->Present();
    glFinish();
  }
  g_drawableWidth = engine::Screen::width();
  g_drawableHeight = engine::Screen::height();
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_UiSampleWindowFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime()->Repetitions(5);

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
    std::printf("\ninterface sample in a %dx%d window (drawable %dx%d): %.1f frames per second (median of %zu)\n",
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
