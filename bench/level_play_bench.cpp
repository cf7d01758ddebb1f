// The first level played headless from the start tap to the win screen by its own input script
// (content/scenes/levels/level-01.win.input: both rope heads dragged onto their connectors, the fly
// button held through the climb), through the app as `--headless --level 1 --input …` runs it.
// Each iteration is one whole play of 24 s of game time (the win screen opens at about 23 s).
// Printed after the run: simulated seconds per wall second (target >= 100, median of the plays) and
// the cost of the worst frame with its game time.
#include "BenchRatio.h"
#include "engine/app/App.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/DataDir.h"
#include "engine/platform/PlayerPrefs.h"
#include "framework/Registration.h"
#include "game/Registration.h"
#include "utils/Registration.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr double kPlaySeconds = 24.0;

struct Play {
  double wallSeconds = 0;
  double worstFrameMs = 0;
  double worstFrameAt = 0;
};
std::vector<Play> g_plays;

Play PlayOnce(const std::filesystem::path& dataDir) {
  std::filesystem::remove_all(dataDir);
  std::filesystem::create_directories(dataDir);
  engine::PlayerPrefs::Close();
  engine::AppOptions o;
  o.headless = true;
  o.level = 1;
  o.dataDir = dataDir.string();
  o.input = std::string(HELI_SOURCE_DIR) + "/content/scenes/levels/level-01.win.input";
  o.seconds = kPlaySeconds;
  engine::App app(o);
  Play play;
  const auto begin = std::chrono::steady_clock::now();
  app.Start();
  while (!app.Finished()) {
    const auto t0 = std::chrono::steady_clock::now();
    app.Step();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    if (ms > play.worstFrameMs) {
      play.worstFrameMs = ms;
      play.worstFrameAt = engine::Time::unscaledTime();
    }
  }
  play.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  return play;
}

void BM_LevelPlayedByScript(benchmark::State& state) {
  PellarUtils::RegisterUtilsTypes();
  Template::RegisterFrameworkTypes();
  Project::RegisterGameTypes();
  engine::log::setLevel(engine::log::Level::Warning);
  const auto dataDir = std::filesystem::temp_directory_path() / ("level-play-bench-" + std::to_string(::getpid()));
  for (auto _ : state) {
    const Play p = PlayOnce(dataDir);
    g_plays.push_back(p);
    state.SetIterationTime(p.wallSeconds);
  }
  engine::PlayerPrefs::Close();
  std::filesystem::remove_all(dataDir);
}
BENCHMARK(BM_LevelPlayedByScript)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (g_plays.empty()) return 0;
  std::vector<double> rates;
  Play worst;
  for (const Play& p : g_plays) {
    rates.push_back(kPlaySeconds / p.wallSeconds);
    if (p.worstFrameMs > worst.worstFrameMs) worst = p;
  }
  std::sort(rates.begin(), rates.end());
  std::printf("level 1 played by its win script: %.0f simulated s per wall s (median of %zu plays; target >= 100)\n",
              rates[rates.size() / 2], rates.size());
  std::printf("worst frame: %.2f ms at %.2f s of game time (a 1/60 s frame is %.2f ms of game)\n", worst.worstFrameMs,
              worst.worstFrameAt, 1000.0 / 60.0);
  return 0;
}
