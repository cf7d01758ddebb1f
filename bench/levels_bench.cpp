// Every level of the build played to a win by the autoplay bot, headless at 1/60 s frames, the
// way `heli-rescue --headless --level N --autoplay win` runs it (the app, its content and input
// path, the bot feeding pointer events). Per level, printed after the run: the game time at which
// the level was won, simulated seconds per wall second over the whole level from load to the win
// (target >= 100 on one core), and heap allocations per steady frame, counted over the frames of
// the climb from 2 s after the fly button was pressed up to the frame that wins (target 0).
#include "AllocationCounter.h"
#include "engine/app/App.h"
#include "engine/content/Content.h"
#include "engine/core/Log.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/platform/Sdks.h"
#include "framework/Registration.h"
#include "framework/ads/AdsSystem.h"
#include "framework/analytics/ProgressionAnalyticsProvider.h"
#include "game/Registration.h"
#include "game/bot/AutoplayBot.h"
#include "game/system/LevelHelper.h"
#include "utils/Registration.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <unistd.h>

namespace {

struct LevelFigures {
  double wonAt = 0;       // game seconds
  double simPerWall = 0;  // game seconds per wall second, load to win
  double allocsPerFrame = -1;
  long long steadyFrames = 0;
  long long allocatingFrames = 0;  // of the steady frames, those that allocated at all
  bool won = false;
};
std::map<int, LevelFigures> g_figures;

LevelFigures PlayLevel(int level) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / fmt::format("heli-levels-bench-{}-{}", ::getpid(), level);
  fs::remove_all(dir);
  fs::create_directories(dir);
  engine::PlayerPrefs::Close();
  engine::platform::ResetSdksForTests();
  Template::Scripts::Analytics::ProgressionAnalyticsProvider::ResetForTests();
  Template::Scripts::Ads::AdsSystem::ResetForTests();
  engine::content::ResetContentCaches();

  engine::AppOptions o;
  o.headless = true;
  o.level = level;
  o.dataDir = dir.string();
  o.seconds = 300;
  o.logLevel = "warning";
  o.autoplay = "win";
  LevelFigures f;
  {
    engine::App app(o);
    auto bot = std::make_unique<Project::Scripts::Bot::AutoplayBot>(Project::Scripts::Bot::AutoplayBot::Goal::Win);
    auto* botView = bot.get();
    app.AddDriver(std::move(bot));
    const auto start = std::chrono::steady_clock::now();
    app.Start();
    double holdSince = -1;
    engine::Ref<Project::Scripts::System::LevelHelper> level;
    long long allocs = 0;
    // Up to the frame the win is seen; the finish screens after it are not the level.
    while (!app.Finished() && !botView->outcome()) {
      const double now = app.world().time().unscaledTime;
      if (botView->holding() && holdSince < 0) {
        holdSince = now;
        level = engine::Ref<Project::Scripts::System::LevelHelper>(
            app.world().FindObjectOfType<Project::Scripts::System::LevelHelper>());
      }
      const bool steady = botView->holding() && now - holdSince >= 2.0;
      const long long before = bench::Allocations();
      app.Step();
      // The frame that ends the level (the finish signal, the celebration) is not a steady one.
      if (steady && level && !level->isFinished()) {
        const long long made = bench::Allocations() - before;
        allocs += made;
        f.allocatingFrames += made > 0;
        ++f.steadyFrames;
      }
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (const auto& out = botView->outcome()) {
      f.won = out->kind == Project::Scripts::Bot::Outcome::Kind::Win;
      f.wonAt = out->time;
    }
    f.simPerWall = app.world().time().time / wall;
    f.allocsPerFrame = f.steadyFrames ? static_cast<double>(allocs) / static_cast<double>(f.steadyFrames) : -1;
  }
  engine::PlayerPrefs::Close();
  std::error_code ec;
  fs::remove_all(dir, ec);
  return f;
}

void BM_LevelWon(benchmark::State& state) {
  const int level = static_cast<int>(state.range(0));
  LevelFigures f;
  for (auto _ : state) f = PlayLevel(level);
  g_figures[level] = f;
  state.counters["won_at_s"] = f.wonAt;
  state.counters["sim_s_per_wall_s"] = f.simPerWall;
  state.counters["allocs_per_frame"] = f.allocsPerFrame;
  if (!f.won) state.SkipWithError("the bot did not win the level");
}
BENCHMARK(BM_LevelWon)->DenseRange(1, 10)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
  engine::log::setLevel(engine::log::Level::Warning);
  PellarUtils::RegisterUtilsTypes();
  Template::RegisterFrameworkTypes();
  Project::RegisterGameTypes();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  for (const auto& [level, f] : g_figures)
    std::printf("level-%02d: %s at %.2f game s; %.0f simulated s per wall s (target >= 100: %s); %.2f heap allocations "
                "per steady frame over %lld frames, %lld of which allocated (target 0: %s)\n",
                level, f.won ? "won" : "NOT won", f.wonAt, f.simPerWall, f.simPerWall >= 100 ? "met" : "missed",
                f.allocsPerFrame, f.steadyFrames, f.allocatingFrames, f.allocsPerFrame == 0 ? "met" : "missed");
  benchmark::Shutdown();
  return 0;
}
