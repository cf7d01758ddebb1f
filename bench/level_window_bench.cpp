// Frames per second of the first level in a real 1080×1920 window, during the climb: the level
// started through its start menu, both rope heads dropped on their connectors, the fly button held;
// each iteration is one whole frame (the world's frame: physics, ropes, ragdoll, routines, tweens,
// the camera; the scene with its shadows and the interface drawn; the swap), ended by glFinish so
// that software GL's work is in the time. Needs a display; without one, run it under a virtual one:
//   xvfb-run -a -s "-screen 0 1080x1920x24" build/<dir>/bench/level_window_bench
// Prints the median frames per second of 5 runs.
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
#include "game/rope/Connector.h"
#include "game/rope/RopeHandler.h"
#include "game/rope/RopeHead.h"
#include "game/ui/OnClickFlyButton.h"
#include "utils/Registration.h"

#include <cmath>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

bench::WindowFps g_fps;

engine::GameObject& Find(const char* path) { return *g_fps.world().activeScene().FindByPath(path); }

void Frames(int n) {
  for (int i = 0; i < n; ++i) g_fps.world().RunFrame(bench::WindowFps::kDt);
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
  if (!g_fps.Open("level_window_bench")) return false;
  Random::InitState(1);
  g_fps.MakeWorld().LoadSceneFileNow("scenes/levels/level-01.json");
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

void BM_LevelClimbWindowFrame(benchmark::State& state) { g_fps.MeasureFrames(state); }
BENCHMARK(BM_LevelClimbWindowFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime()->Repetitions(5);

}  // namespace

int main(int argc, char** argv) { return g_fps.Main(argc, argv, Build, "level 1 climbing"); }
