// Scene change from the finish screen's next button to the next level's first frame, headless:
// each load presses the win screen's NEXT button (pointer down and up on it), runs the frame whose
// end loads the next level and that level's first frame. The build's own levels, from level 1 to
// the last (one load each: 2, 3, …); the median and the largest are printed against the 100 ms
// limit, with the slowest level named.
#include "BenchRatio.h"

#include "engine/app/App.h"
#include "engine/content/Content.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/platform/DataDir.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/ui/RectTransform.h"
#include "framework/Registration.h"
#include "framework/signals/SignalBus.h"
#include "framework/di/MonoDI.h"
#include "framework/ui/FinishLevelHandler.h"
#include "game/Registration.h"
#include "utils/Registration.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
constexpr double kLimitMs = 100;
std::vector<double> g_loadMs;
std::vector<int> g_loadedLevel;

int LevelCount() {
  std::ifstream in(fs::path(HELI_SOURCE_DIR) / "content/project.json");
  const nlohmann::json project = nlohmann::json::parse(in, nullptr, true, /*ignore_comments=*/true);
  return static_cast<int>(project["scenes"].size()) - 1;
}

void ShowWinScreen(engine::App& app) {
  auto* di = Template::Scripts::DI::MonoDI::Instance();
  di->signalBus()->Fire(Template::Scripts::UI::WinLose::FinishLevelHandler::FinishSignal{
      .IsWin = true, .AmountOfPoints = 22, .ShowPoints = true});
  for (int i = 0; i < 130; ++i) app.Step();  // the 2 s finish delay and the panel's tween
}

void BM_NextButtonToNextLevelFirstFrame(benchmark::State& state) {
  const fs::path data = fs::temp_directory_path() / ("heli-flow-bench-" + std::to_string(::getpid()));
  fs::remove_all(data);
  engine::content::SetContentRoot(fs::path(HELI_SOURCE_DIR) / "content");
  engine::content::ResetContentCaches();
  engine::log::setLevel(engine::log::Level::Warning);
  engine::AppOptions o;
  o.headless = true;
  o.dataDir = data.string();
  o.level = 1;
  engine::App app(o);
  app.Start();
  for (int i = 0; i < 5; ++i) app.Step();
  g_loadMs.clear();
  g_loadedLevel.clear();
  for (auto _ : state) {
    ShowWinScreen(app);
    const int from = app.world().activeScene().buildIndex();
    engine::GameObject* next = app.world().activeScene().FindByPath("/LevelCanvas/Finish/Win/View/Window/Next");
    if (!next) {
      state.SkipWithError("no next button on the win screen");
      break;
    }
    const engine::Vector2 at = next->GetComponent<engine::ui::RectTransform>()->screenCenter();
    app.Feed({.time = 0, .kind = engine::InputEvent::Down, .position = at});
    app.Step();
    const auto t0 = std::chrono::steady_clock::now();
    app.Feed({.time = 0, .kind = engine::InputEvent::Up, .position = at});
    app.Step();  // the click: OnPressNext, and the load at the end of the frame
    app.Step();  // the next level's first frame
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    if (app.world().activeScene().buildIndex() != from + 1) state.SkipWithError("the next level did not load");
    g_loadMs.push_back(ms);
    g_loadedLevel.push_back(app.world().activeScene().buildIndex());
    state.SetIterationTime(ms / 1000);
  }
  engine::PlayerPrefs::Close();
  engine::platform::SetDataDir({});
  fs::remove_all(data);
}

}  // namespace

int main(int argc, char** argv) {
  PellarUtils::RegisterUtilsTypes();
  Template::RegisterFrameworkTypes();
  Project::RegisterGameTypes();
  benchmark::Initialize(&argc, argv);
  benchmark::RegisterBenchmark("BM_NextButtonToNextLevelFirstFrame", BM_NextButtonToNextLevelFirstFrame)
      ->Iterations(std::max(1, LevelCount() - 1))
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (g_loadMs.empty()) return 1;
  const double median = bench::Median(g_loadMs);
  const double max = *std::max_element(g_loadMs.begin(), g_loadMs.end());
  std::printf("next button to next level's first frame over %zu loads: median %.2f ms, max %.2f ms (limit %.0f ms)\n",
              g_loadMs.size(), median, max, kLimitMs);
  std::printf("ratio next-level load: median / limit = %.3f, max / limit = %.3f\n", median / kLimitMs, max / kLimitMs);
  const size_t worst = static_cast<size_t>(std::max_element(g_loadMs.begin(), g_loadMs.end()) - g_loadMs.begin());
  if (worst < g_loadedLevel.size()) std::printf("slowest load: level %d\n", g_loadedLevel[worst]);
  return 0;
}
