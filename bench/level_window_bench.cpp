// Frames per second of level 2 in a real window during the climb, at a phone's 540×960 and at
// 1080×1920, with one and with four software rasteriser threads (WindowFps.h runs each in its own
// process, repetitions interleaved): the level started through its start menu, its rope heads
// dropped on the connectors the autoplay bot picks, the fly button held; each frame is a whole
// frame (the world's frame: physics, ropes, ragdoll, routines, tweens, the camera; the scene with
// its shadows and the interface drawn; the swap), ended by glFinish so that software GL's work is
// in the time. Prints per configuration the median frames per second, the render scale the frames
// settled on and the heap allocations of a frame (AllocationCounter.h). Needs a display:
//   xvfb-run -a -s "-screen 0 1200x2000x24" build/<dir>/bench/level_window_bench
// HELI_BENCH_LEVEL picks another build index (default 2), HELI_BENCH_UI=0 leaves the interface
// out; see WindowFps.h for the others.
#include "PlayToClimb.h"
#include "WindowFps.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/gl/UiPass.h"
#include "engine/platform/DataDir.h"
#include "engine/render/Camera.h"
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

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

bench::WindowFps g_fps;

void Frames(int n) {
  for (int i = 0; i < n; ++i) g_fps.world().RunFrame(bench::WindowFps::kDt);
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
  if (const char* ui = std::getenv("HELI_BENCH_UI"); !ui || std::string(ui) != "0") gl::RegisterUiPass();
  if (!g_fps.Open("level_window_bench")) return false;
  Random::InitState(1);
  const char* level = std::getenv("HELI_BENCH_LEVEL");
  g_fps.MakeWorld().LoadSceneNow(level && *level ? std::atoi(level) : 2);
  Frames(2);
  const bool climbing = bench::PlayToClimb(g_fps.world(), [] { Frames(1); });
  std::filesystem::remove_all(dir);
  return climbing;
}

}  // namespace

int main(int argc, char** argv) { return g_fps.Main(argc, argv, Build, "level climbing"); }
