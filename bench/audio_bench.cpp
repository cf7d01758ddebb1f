// The mix of a level's sounds against a frame: level 1 loaded headless and mixed for one 60 Hz
// frame's worth of sound (800 frames at 48 kHz) per iteration, once as the level plays (its rotor
// and creak loops) and once with every one of the game's sources playing at once (the one-shots set
// looping so none ends); beside them the app's headless frame of the same level (no drawing, before
// the flight: the cheapest frame there is). The target: the mix under 2 % of the 60 Hz frame
// (16.7 ms); its share of the headless frame is printed too. Allocations are counted per mix.
#include "AllocationCounter.h"
#include "BenchRatio.h"
#include "engine/app/App.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/World.h"
#include "framework/Registration.h"
#include "game/Registration.h"
#include "game/audio/GameSounds.h"
#include "utils/Registration.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <unistd.h>

namespace {

constexpr std::size_t kFrameOfSound = engine::audio::kSampleRate / 60;

std::unique_ptr<engine::App> LevelApp() {
  PellarUtils::RegisterUtilsTypes();
  Template::RegisterFrameworkTypes();
  Project::RegisterGameTypes();
  static const auto dir = std::filesystem::temp_directory_path() / ("heli-audio-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  engine::AppOptions o;
  o.headless = true;
  o.level = 1;
  o.dataDir = dir.string();
  o.logLevel = "warning";
  auto app = std::make_unique<engine::App>(o);
  app->Start();
  for (int i = 0; i < 5; ++i) app->Step();
  return app;
}

int PlayEverySource(engine::World& world) {
  int n = 0;
  for (auto* s : world.FindObjectsOfType<engine::AudioSource>()) {
    s->SetLoop(true);
    s->SetVolume(0.5f);
    if (!s->isPlaying()) s->Play();
    ++n;
  }
  return n;
}

void MeasureMix(benchmark::State& state, bool everySource) {
  auto app = LevelApp();
  auto* system = app->world().GetSubsystem<engine::audio::AudioSystem>();
  int sources = 0;
  if (everySource)
    sources = PlayEverySource(app->world());
  else
    for (auto* s : system->sources()) sources += s->isPlaying() ? 1 : 0;
  system->MixFrames(kFrameOfSound);
  const long long before = bench::Allocations();
  for (auto _ : state) {
    auto out = system->MixFrames(kFrameOfSound);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.counters["allocs_per_frame"] =
      static_cast<double>(bench::Allocations() - before) / static_cast<double>(state.iterations());
  state.counters["sources"] = sources;
}
void BM_MixLevelFrame(benchmark::State& state) { MeasureMix(state, false); }
void BM_MixEverySource(benchmark::State& state) { MeasureMix(state, true); }
BENCHMARK(BM_MixLevelFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MixEverySource)->Unit(benchmark::kMicrosecond);

void BM_LevelFrame(benchmark::State& state) {
  auto app = LevelApp();
  PlayEverySource(app->world());
  for (auto _ : state) app->Step();
}
BENCHMARK(BM_LevelFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  bench::CollectingReporter reporter;
  const int rc = bench::RunWithRatios(
      argc, argv,
      {{"mix share of a headless frame", "BM_MixLevelFrame", "BM_LevelFrame"},
       {"every source's mix share of a headless frame", "BM_MixEverySource", "BM_LevelFrame"}},
      &reporter);
  const double level = reporter.MedianOf("BM_MixLevelFrame", false) / 1e3;
  const double every = reporter.MedianOf("BM_MixEverySource", false) / 1e3;
  const double frame = reporter.MedianOf("BM_LevelFrame", false) / 1e3;
  constexpr double kFrame60 = 1e6 / 60;
  std::printf("mix %.1f us per frame (every source: %.1f us) beside a headless frame of %.1f us and the %.0f us "
              "frame of 60 Hz: %.3f %% of the 60 Hz frame (every source %.3f %%; target < 2 %%: %s)\n",
              level, every, frame, kFrame60, 100 * level / kFrame60, 100 * every / kFrame60,
              every / kFrame60 < 0.02 ? "met" : "NOT met");
  return rc;
}
