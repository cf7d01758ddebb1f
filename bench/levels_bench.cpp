// Every level of the build played to a win by the autoplay bot, headless at 1/60 s frames, the
// way `heli-rescue --headless --level N --autoplay win` runs it (the app, its content and input
// path, the bot feeding pointer events), with the project's physics settings and, in the same run,
// with other settings to compare (`--physics=2x20,1x10`: Bullet substeps × solver iterations, each
// played from a copy of the content whose project.json says so; default 2x20, the earlier ones;
// `--physics=` alone: the project's settings only). `--levels=6,15` plays only those levels.
// The plays are interleaved (repetition, level, settings) so that a change of machine load falls
// on every column alike; `--reps=N` repetitions (default 3), medians printed.
//
// Per level and settings, after the run: the game time of the win, simulated seconds per CPU
// second of the process over the whole level from load to the win (target >= 100 on one core: run
// it under `taskset -c N`), and, for the project's settings, every heap allocation (malloc and the
// like, see AllocationCounter.h; the bot's own, made before each frame, left out) per frame of each
// part of the level the bot goes through (menu, drag, connect, climb, finish). A steady frame is
// any frame but a part's first two, the level's first (the load) and those in which a rope head
// was picked up, touched or left a connector, was attached or let go, or the level ended, and the
// one-off frames: those in which the pointer went down or up, a routine was started or an object
// was shown, hidden, made, destroyed or moved in the hierarchy (counted
// apart: "one-off A/F", F such frames of which A allocated); the target is no allocation in any
// steady frame.
#include "AllocationCounter.h"
#include "BenchRatio.h"
#include "engine/app/App.h"
#include "engine/content/Content.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/platform/Sdks.h"
#include "engine/routine/Routine.h"
#include "framework/Registration.h"
#include "framework/ads/AdsSystem.h"
#include "framework/analytics/ProgressionAnalyticsProvider.h"
#include "game/Registration.h"
#include "game/bot/AutoplayBot.h"
#include "game/rope/RopeHead.h"
#include "game/system/LevelHelper.h"
#include "utils/Registration.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr std::array<const char*, 5> kParts = {"menu", "drag", "connect", "climb", "finish"};

struct PartCount {
  long long frames = 0, steadyFrames = 0, allocatingSteadyFrames = 0, steadyAllocations = 0, allAllocations = 0;
  long long oneOffFrames = 0, allocatingOneOffFrames = 0;  // frames that started a routine or took a press
  double worstAt = -1;  // game time of the steady frame that allocated most
  long long worst = 0;
  double cpuSeconds = 0;  // spent in the part's frames
};

struct Play {
  double wonAt = 0;
  double simPerCpu = 0;
  bool won = false;
  std::array<PartCount, kParts.size()> parts{};
};

struct Settings {
  std::string name;  // "project" or "SxI"
  fs::path content;  // empty: the project's own
};

std::vector<Settings> g_settings;
int g_reps = 3;
// --trace=PART:N[@S]: the call stacks of the first N allocations in steady frames of that part
// (from game time S on).
std::string g_tracePart;
int g_traceCount = 0;
double g_traceFrom = 0;
bool g_listSteady = false;  // --list: each steady frame that allocated (level, part, game time, count)
std::vector<int> g_levels;  // --levels=6,15: only these (default every level)
std::map<std::pair<int, size_t>, std::vector<Play>> g_plays;  // (level, settings) → plays

double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

size_t PartIndex(const char* part) {
  for (size_t i = 0; i < kParts.size(); ++i)
    if (std::strcmp(kParts[i], part) == 0) return i;
  return 0;
}

// A state of the rope heads that changes when one is picked up, touches or leaves a connector, is
// attached or let go.
unsigned long long HeadsState(engine::World& world, std::vector<engine::Ref<Project::Scripts::Rope::RopeHead>>& heads) {
  bool gone = heads.empty();
  for (const auto& h : heads) gone = gone || !h;
  if (gone) {
    heads.clear();
    for (auto* h : world.FindObjectsOfType<Project::Scripts::Rope::RopeHead>()) heads.emplace_back(h);
  }
  unsigned long long s = 0;
  for (size_t i = 0; i < heads.size() && i < 20; ++i) {
    const auto& h = heads[i];
    const unsigned bits = (h->IsDragged() ? 1u : 0u) | (h->IsAttached() ? 2u : 0u) | (h->connector() ? 4u : 0u);
    s |= static_cast<unsigned long long>(bits) << (3 * i);
  }
  return s;
}

// The bot, its own allocations counted apart: they are the player's, not the game's frame.
class CountedBot final : public engine::AppDriver {
 public:
  explicit CountedBot(std::unique_ptr<Project::Scripts::Bot::AutoplayBot> bot) : bot_(std::move(bot)) {}
  void BeforeFrame(engine::App& app) override {
    const int traces = bench::g_traces.exchange(0);  // not traced either
    const long long before = bench::Allocations();
    bot_->BeforeFrame(app);
    allocations += bench::Allocations() - before;
    bench::g_traces.store(traces);
  }
  void AtEnd(engine::App& app) override { bot_->AtEnd(app); }
  bool Finished() const override { return bot_->Finished(); }
  int ExitCode() const override { return bot_->ExitCode(); }
  Project::Scripts::Bot::AutoplayBot& bot() { return *bot_; }
  long long allocations = 0;

 private:
  std::unique_ptr<Project::Scripts::Bot::AutoplayBot> bot_;
};

Play PlayLevel(int level, const Settings& settings) {
  const fs::path dir = fs::temp_directory_path() / fmt::format("heli-levels-bench-{}-{}", ::getpid(), level);
  fs::remove_all(dir);
  fs::create_directories(dir);
  engine::PlayerPrefs::Close();
  engine::platform::ResetSdksForTests();
  Template::Scripts::Analytics::ProgressionAnalyticsProvider::ResetForTests();
  Template::Scripts::Ads::AdsSystem::ResetForTests();
  engine::content::SetContentRoot(settings.content.empty() ? fs::path(HELI_SOURCE_DIR) / "content" : settings.content);
  engine::content::ResetContentCaches();

  engine::AppOptions o;
  o.headless = true;
  o.level = level;
  o.dataDir = dir.string();
  o.seconds = 300;
  o.logLevel = "warning";
  o.autoplay = "win";
  Play f;
  {
    engine::App app(o);
    auto bot = std::make_unique<CountedBot>(
        std::make_unique<Project::Scripts::Bot::AutoplayBot>(Project::Scripts::Bot::AutoplayBot::Goal::Win));
    auto* counted = bot.get();
    auto* botView = &bot->bot();
    app.AddDriver(std::move(bot));
    const double cpu0 = CpuSeconds();
    app.Start();
    engine::Ref<Project::Scripts::System::LevelHelper> helper;
    std::vector<engine::Ref<Project::Scripts::Rope::RopeHead>> heads;
    const engine::Scene* levelScene = nullptr;
    size_t lastPart = kParts.size();
    int framesInPart = 0;
    unsigned long long lastHeads = 0;
    // The level is timed from its load to the frame the win is seen; the frames of the finish after
    // it, up to the finish screen, are counted for their allocations.
    double cpuAtOutcome = -1, gameAtOutcome = 0;
    while (!app.Finished()) {
      if (botView->outcome() && cpuAtOutcome < 0) {
        cpuAtOutcome = CpuSeconds();
        gameAtOutcome = app.world().time().time;
      }
      const size_t part = PartIndex(botView->part());
      framesInPart = part == lastPart ? framesInPart + 1 : 0;
      lastPart = part;
      const bool finishedBefore = helper && helper->isFinished();
      const bool tracing = g_traceCount > 0 && framesInPart >= 2 && g_tracePart == kParts[part] &&
                           app.world().time().unscaledTime >= g_traceFrom;
      if (tracing) bench::TraceAllocations(g_traceCount);
      const long long before = bench::Allocations() - counted->allocations;
      const long long routinesBefore = engine::Scheduler::startedInProcess();
      const std::uint64_t editsBefore = app.world().editCount();
      const double frameCpu0 = CpuSeconds();
      app.Step();
      // A press or release of the pointer, a routine started, or an object shown, hidden, made,
      // destroyed or moved in the hierarchy (a panel shown): a one-off frame, not a steady one.
      const bool oneOff = engine::Scheduler::startedInProcess() != routinesBefore ||
                          app.world().editCount() != editsBefore ||
                          engine::Input::GetMouseButtonDown(0) || engine::Input::GetMouseButtonUp(0);
      const long long made = bench::Allocations() - counted->allocations - before;
      f.parts[part].cpuSeconds += CpuSeconds() - frameCpu0;
      if (tracing) {
        g_traceCount = bench::g_traces.exchange(0);
        if (made > 0) std::fprintf(stderr, "--- (%lld allocations in that frame at %.2f s)\n", made, app.world().time().unscaledTime);
      }
      engine::World& world = app.world();
      if (!helper) {
        helper = engine::Ref<Project::Scripts::System::LevelHelper>(
            world.FindObjectOfType<Project::Scripts::System::LevelHelper>());
        if (!helper) continue;  // the boot scene
        levelScene = &world.activeScene();
        continue;  // the level's first frame: its load
      }
      if (&world.activeScene() != levelScene) break;
      const unsigned long long headsNow = HeadsState(world, heads);
      const bool event = headsNow != lastHeads || finishedBefore != helper->isFinished();
      lastHeads = headsNow;
      PartCount& c = f.parts[part];
      ++c.frames;
      c.allAllocations += made;
      if (event || framesInPart < 2) continue;
      if (oneOff) {
        ++c.oneOffFrames;
        c.allocatingOneOffFrames += made > 0;
        continue;
      }
      ++c.steadyFrames;
      c.steadyAllocations += made;
      c.allocatingSteadyFrames += made > 0;
      if (g_listSteady && made > 0)
        std::fprintf(stderr, "steady-alloc level-%02d %s %.2f s: %lld\n", level, kParts[part], world.time().unscaledTime,
                     made);
      if (made > c.worst) {
        c.worst = made;
        c.worstAt = world.time().unscaledTime;
      }
    }
    if (const auto& out = botView->outcome()) {
      f.won = out->kind == Project::Scripts::Bot::Outcome::Kind::Win;
      f.wonAt = out->time;
    }
    if (cpuAtOutcome < 0) {
      cpuAtOutcome = CpuSeconds();
      gameAtOutcome = app.world().time().time;
    }
    f.simPerCpu = gameAtOutcome / (cpuAtOutcome - cpu0);
  }
  engine::PlayerPrefs::Close();
  std::error_code ec;
  fs::remove_all(dir, ec);
  return f;
}

int LevelCount() {
  std::ifstream in(fs::path(HELI_SOURCE_DIR) / "content/project.json");
  const auto project = nlohmann::json::parse(in, nullptr, true, /*ignore_comments=*/true);
  return static_cast<int>(project["scenes"].size()) - 1;
}

// A copy of the content whose project.json asks for `substeps` × `iterations`.
fs::path ContentWith(int substeps, int iterations) {
  const fs::path root = fs::temp_directory_path() / fmt::format("heli-levels-bench-{}-{}x{}", ::getpid(), substeps, iterations);
  fs::remove_all(root);
  fs::copy(fs::path(HELI_SOURCE_DIR) / "content", root, fs::copy_options::recursive);
  std::ifstream in(root / "project.json");
  auto project = nlohmann::json::parse(in, nullptr, true, /*ignore_comments=*/true);
  in.close();
  project["physics"]["substeps"] = substeps;
  project["physics"]["solverIterations"] = iterations;
  std::ofstream(root / "project.json") << project.dump(2);
  return root;
}

void BM_EveryLevelWon(benchmark::State& state) {
  const int levels = LevelCount();
  for (auto _ : state) {
    for (int rep = 0; rep < g_reps; ++rep)
      for (int level = 1; level <= levels; ++level) {
        if (!g_levels.empty() && std::find(g_levels.begin(), g_levels.end(), level) == g_levels.end()) continue;
        for (size_t s = 0; s < g_settings.size(); ++s) {
          Play p = PlayLevel(level, g_settings[s]);
          if (!p.won && s == 0) state.SkipWithError(fmt::format("the bot did not win level {}", level).c_str());
          g_plays[{level, s}].push_back(p);
        }
      }
  }
}
BENCHMARK(BM_EveryLevelWon)->Iterations(1)->Unit(benchmark::kSecond);

void Report() {
  std::printf("simulated s per CPU s, median of %d interleaved plays (target >= 100 on one core); win time in game s\n",
              g_reps);
  std::printf("%-9s", "");
  for (const auto& s : g_settings) std::printf(" | %-22s", s.name.c_str());
  std::printf("\n");
  std::map<int, bool> met;
  for (const auto& [key, plays] : g_plays) {
    const auto [level, s] = key;
    if (s == 0) std::printf("level-%02d ", level);
    std::vector<double> rates;
    for (const Play& p : plays) rates.push_back(p.simPerCpu);
    const Play& first = plays.front();
    const double rate = bench::Median(rates);
    std::printf(" | %6.1f  %s at %6.2f", rate, first.won ? "won " : "LOST", first.wonAt);
    if (s == 0) met[level] = rate >= 100 && first.won;
    if (s + 1 == g_settings.size()) std::printf("%s\n", met[level] ? "" : "  (target missed)");
  }
  if (g_settings.size() > 1) {
    for (size_t s = 1; s < g_settings.size(); ++s) {
      std::vector<double> ratios;
      for (const auto& [key, plays] : g_plays) {
        if (key.second != 0) continue;
        std::vector<double> a, b;
        for (const Play& p : plays) a.push_back(p.simPerCpu);
        for (const Play& p : g_plays[{key.first, s}]) b.push_back(p.simPerCpu);
        ratios.push_back(bench::Median(a) / bench::Median(b));
      }
      std::printf("ratio speed %s / %s: median over levels %.2f\n", g_settings[0].name.c_str(),
                  g_settings[s].name.c_str(), bench::Median(ratios));
    }
  }
  std::printf("heap allocations with the project's settings (%s), first play of each level:\n",
              bench::CountsEveryAllocation() ? "every malloc, calloc, realloc and aligned allocation"
                                             : "operator new only: a sanitizer build");
  long long allocatingTotal = 0;
  for (const auto& [key, plays] : g_plays) {
    if (key.second != 0) continue;
    std::string line = fmt::format("level-{:02d}:", key.first);
    for (size_t i = 0; i < kParts.size(); ++i) {
      const PartCount& c = plays.front().parts[i];
      line += fmt::format(" {} {}/{} frames allocated ({} allocs", kParts[i], c.allocatingSteadyFrames, c.steadyFrames,
                          c.steadyAllocations);
      if (c.worst > 0) line += fmt::format(", most {} at {:.2f} s", c.worst, c.worstAt);
      line += fmt::format("; one-off {}/{}", c.allocatingOneOffFrames, c.oneOffFrames);
      line += fmt::format("; {} in all {} frames; {:.3f} ms a frame);", c.allAllocations, c.frames,
                          c.frames ? 1e3 * c.cpuSeconds / static_cast<double>(c.frames) : 0.0);
      allocatingTotal += c.allocatingSteadyFrames;
    }
    std::printf("%s\n", line.c_str());
  }
  std::printf("steady frames that allocated, every level and part: %lld (target 0: %s)\n", allocatingTotal,
              allocatingTotal == 0 ? "met" : "missed");
}

}  // namespace

int main(int argc, char** argv) {
  engine::log::setLevel(engine::log::Level::Warning);
  PellarUtils::RegisterUtilsTypes();
  Template::RegisterFrameworkTypes();
  Project::RegisterGameTypes();
  std::string compare = "2x20";
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], "--physics=", 10) == 0)
      compare = argv[i] + 10;
    else if (std::strncmp(argv[i], "--trace=", 8) == 0 && std::strchr(argv[i], ':')) {
      g_tracePart.assign(argv[i] + 8, std::strchr(argv[i], ':'));
      g_traceCount = std::atoi(std::strchr(argv[i], ':') + 1);
      if (const char* at = std::strchr(argv[i], '@')) g_traceFrom = std::atof(at + 1);
    } else if (std::strcmp(argv[i], "--list") == 0)
      g_listSteady = true;
    else if (std::strncmp(argv[i], "--levels=", 9) == 0) {
      for (const char* at = argv[i] + 9; *at;) {
        char* end = nullptr;
        const long n = std::strtol(at, &end, 10);
        if (end == at) break;
        if (n > 0) g_levels.push_back(static_cast<int>(n));
        at = *end == ',' ? end + 1 : end;
      }
    } else if (std::strncmp(argv[i], "--reps=", 7) == 0)
      g_reps = std::max(1, std::atoi(argv[i] + 7));
    else
      rest.push_back(argv[i]);
  }
  int restCount = static_cast<int>(rest.size());
  benchmark::Initialize(&restCount, rest.data());
  g_settings.push_back({"project", {}});
  for (size_t at = 0; !compare.empty() && at <= compare.size();) {
    const size_t comma = std::min(compare.find(',', at), compare.size());
    const std::string one = compare.substr(at, comma - at);
    int substeps = 0, iterations = 0;
    if (std::sscanf(one.c_str(), "%dx%d", &substeps, &iterations) == 2 && substeps > 0 && iterations > 0)
      g_settings.push_back({one, ContentWith(substeps, iterations)});
    else
      std::fprintf(stderr, "levels_bench: --physics takes SxI[,SxI...], not \"%s\"\n", one.c_str());
    at = comma + 1;
  }
  benchmark::RunSpecifiedBenchmarks();
  Report();
  for (const auto& s : g_settings)
    if (!s.content.empty()) fs::remove_all(s.content);
  benchmark::Shutdown();
  return 0;
}
