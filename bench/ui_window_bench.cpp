// Frames per second of the interface sample (content/scenes/samples/ui.json) in a real 1080×1920
// window: each iteration is one whole frame — the world's frame (events, tweens, layout), the
// scene and the interface drawn, the swap — ended by glFinish so that software GL's work is in the
// time. Needs a display; on a machine without one, run it under a virtual display:
//   xvfb-run -a -s "-screen 0 1080x1920x24" build/release/bench/ui_window_bench
// Prints the median frames per second of 5 runs.
#include "WindowFps.h"
#include "engine/gl/UiPass.h"
#include "framework/Registration.h"

namespace {

bench::WindowFps g_fps;

bool Build() {
  using namespace engine;
  RegisterEngineTypes();
  Template::RegisterFrameworkTypes();
  gl::RegisterUiPass();
  if (!g_fps.Open("ui_window_bench")) return false;
  g_fps.MakeWorld().LoadSceneFileNow("scenes/samples/ui.json");
  return true;
}

void BM_UiSampleWindowFrame(benchmark::State& state) { g_fps.MeasureFrames(state); }
BENCHMARK(BM_UiSampleWindowFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime()->Repetitions(5);

}  // namespace

int main(int argc, char** argv) { return g_fps.Main(argc, argv, Build, "interface sample"); }
