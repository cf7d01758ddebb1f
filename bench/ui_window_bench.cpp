// Frames per second of the interface sample (content/scenes/samples/ui.json) in a real window, at
// 540×960 and 1080×1920 with one and four software rasteriser threads (WindowFps.h: each in its
// own process, repetitions interleaved, medians): each frame is a whole frame — the world's frame
// (events, tweens, layout), the scene and the interface drawn, the swap — ended by glFinish so that
// software GL's work is in the time. Needs a display:
//   xvfb-run -a -s "-screen 0 1200x2000x24" build/<dir>/bench/ui_window_bench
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

}  // namespace

int main(int argc, char** argv) { return g_fps.Main(argc, argv, Build, "interface sample"); }
