// The `--strategies` command: each strategy of the suite in a headless run of its own (this
// program again, through a shell pipe), several at once, and the table of what they did. Kept apart
// from Strategies.cpp so that a build without processes (the browser's) never links it.
#include "engine/app/Options.h"
#include "engine/content/Content.h"
#include "engine/content/ContentError.h"
#include "game/bot/Strategies.h"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <map>
#include <regex>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace Project::Scripts::Bot {

namespace {

// Headless runs of the suite at once.
constexpr unsigned kJobs = 4;

// The cross-level rule: from this level on, nearest connectors lose at least half the levels.
constexpr int kNearestFromLevel = 6;

// Makes one shell word of any path. A single quote cannot be escaped inside single quotes, so the
// word is closed, an escaped quote added and the word reopened: it's becomes 'it'\''s'.
std::string Quoted(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// The /proc link names the running program whatever the working directory or PATH; where it cannot
// be read, argv[0] has to do.
std::string SelfPath(const char* argv0) {
  std::error_code ec;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string(argv0) : self.string();
}

// The build indices of the build's levels (scenes/levels/level-NN.json), with NN.
std::map<int, int> BuildLevels() {
  std::map<int, int> levels;  // level number → build index
  const engine::ProjectSettings settings = engine::content::LoadProjectSettings();
  static const std::regex re(R"(scenes/levels/level-(\d\d)\.json)");
  for (std::size_t i = 0; i < settings.scenes.size(); ++i) {
    std::smatch m;
    // The whole path must match, so other scenes are left out. With level-07.json at position 8 in
    // the settings, levels[7] is 8. The map keeps levels in ascending order, and the table follows
    // it.
    if (std::regex_match(settings.scenes[i], m, re)) levels[std::stoi(m[1])] = static_cast<int>(i);
  }
  return levels;
}

struct Job {
  int level = 0, buildIndex = 0;
  Strategy strategy = Strategy::Plan;
  unsigned long long seed = 1;
};

// Plays one job in a child process and reads its log until the pipe closes. The result falls back
// to one with ran false and won false when the process cannot be started or logs no result line,
// so the caller gets an entry for each job either way.
StrategyResult RunOne(const std::string& exe, const Job& job, const std::filesystem::path& dataDir) {
  StrategyResult failed;
  failed.strategy = job.strategy;
  failed.seed = job.seed;
  // The order of the redirections matters: stderr is sent to the pipe first and only then is
  // stdout dropped. The other way round both would go to /dev/null and no result line would
  // arrive.
  const std::string cmd =
      fmt::format("{} --headless --dt 0.0333333 --level {} --autoplay win --autoplay-strategy {} --seed {} "
                  "--data-dir {} --log-level info 2>&1 >/dev/null",
                  Quoted(exe), job.buildIndex, StrategyName(job.strategy), job.seed, Quoted(dataDir.string()));
  FILE* pipe = ::popen(cmd.c_str(), "r");
  if (!pipe) return failed;
  std::optional<StrategyResult> result;
  std::string line;
  char buf[4096];
  while (std::fgets(buf, sizeof buf, pipe)) {
    line += buf;
    // A log line longer than the buffer comes in several pieces; they are joined until the newline
    // arrives, so that the parser sees the line whole.
    if (line.empty() || line.back() != '\n') continue;
    // A later result line replaces an earlier one.
    if (auto r = ParseResultLine(line)) result = r;
    line.clear();
  }
  ::pclose(pipe);
  return result ? *result : failed;
}

// The table text for one strategy: a single run shows its end and, for a win, its time, while
// several runs show only how many won, such as "2/3 win".
std::string Cell(const std::vector<StrategyResult>& rs, Strategy s) {
  std::vector<const StrategyResult*> mine;
  for (const auto& r : rs)
    if (r.strategy == s) mine.push_back(&r);
  if (mine.empty()) return "";
  if (mine.size() == 1) {
    const StrategyResult& r = *mine[0];
    if (!r.ran) return "no end";
    return r.won ? fmt::format("win {:.1f} s", r.seconds) : std::string("lose");
  }
  int wins = 0;
  for (const auto* r : mine) wins += r->won;
  return fmt::format("{}/{} win", wins, mine.size());
}

}  // namespace

// Works in three stages: choose the levels, play every job on a few threads, then judge and print
// in the order of the levels. Nothing is printed to stdout until all runs are over, so the table
// comes out in one piece.
int RunStrategies(const engine::AppOptions& options, const char* argv0) {
  std::map<int, int> levels;
  try {
    levels = BuildLevels();
  } catch (const engine::content::ContentError& e) {
    std::fprintf(stderr, "heli-rescue: --strategies: %s\n", e.what());
    return 2;
  }
  std::vector<int> chosen;
  if (options.strategies == "all") {
    for (const auto& [level, index] : levels) chosen.push_back(level);
  } else {
    int level = 0;
    const std::string& s = options.strategies;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), level);
    // The argument must be a number to its last character, so "3x" is refused. It is the level
    // number from the file name; the build index handed to the child is looked up from it.
    if (ec != std::errc() || end != s.data() + s.size() || !levels.count(level)) {
      std::fprintf(stderr, "heli-rescue: --strategies: expected a level number from %d to %d or \"all\", got \"%s\"\n",
                   levels.empty() ? 0 : levels.begin()->first, levels.empty() ? 0 : levels.rbegin()->first, s.c_str());
      return 2;
    }
    chosen.push_back(level);
  }

  std::vector<Job> jobs;
  for (int level : chosen)
    for (Strategy s : AllStrategies())
      for (int seed = 1; seed <= (s == Strategy::Random ? kRandomSeeds : 1); ++seed)
        jobs.push_back({level, levels[level], s, static_cast<unsigned long long>(seed)});

  namespace fs = std::filesystem;
  std::error_code ec;
  // The process id keeps two suites running at the same time out of each other's directories.
  const fs::path base = (options.dataDir.empty() ? fs::temp_directory_path(ec) : fs::path(options.dataDir)) /
                        fmt::format("strategies-{}", ::getpid());
  const std::string exe = SelfPath(argv0);
  // Sized before the threads start and never resized, so each thread can write its own element
  // without a lock. results[i] belongs to jobs[i] throughout.
  std::vector<StrategyResult> results(jobs.size());
  std::atomic<std::size_t> next{0};
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < std::min<std::size_t>(kJobs, jobs.size()); ++t)
    threads.emplace_back([&] {
      // The atomic counter hands out each index once, and a thread that finishes early simply
      // takes the next job.
      for (std::size_t i; (i = next++) < jobs.size();) {
        const fs::path dir = base / std::to_string(i);
        // The error_code overloads report a failed directory call instead of throwing; an
        // exception leaving a thread would end the whole program.
        std::error_code e;
        // Each run gets a data directory of its own, so runs going on at once do not share one.
        fs::create_directories(dir, e);
        results[i] = RunOne(exe, jobs[i], dir);
        fs::remove_all(dir, e);
      }
    });
  // Results may be read only after this, and the base directory can go only once no run is using
  // it.
  for (auto& t : threads) t.join();
  fs::remove_all(base, ec);

  std::string table = "| level | ropes |";
  for (Strategy s : AllStrategies()) table += fmt::format(" {} |", StrategyName(s));
  table += " difficulty (stated) |\n|---|---|";
  // The header, this rule and the rows below all loop over AllStrategies, which keeps their column
  // counts equal.
  for (std::size_t i = 0; i < AllStrategies().size(); ++i) table += "---|";
  table += "---|\n";
  std::vector<LevelVerdict> verdicts;
  int nearestLate = 0, lateLevels = 0;
  for (int level : chosen) {
    std::vector<StrategyResult> mine;
    for (std::size_t i = 0; i < jobs.size(); ++i)
      if (jobs[i].level == level) mine.push_back(results[i]);
    // The results arrive in job order, with the plan first.
    LevelVerdict v = Judge(level, mine);
    int ropes = 0;
    for (const auto& r : v.results) ropes = std::max(ropes, r.ropes);
    table += fmt::format("| {} | {} |", level, ropes);
    for (Strategy s : AllStrategies()) table += fmt::format(" {} |", Cell(v.results, s));
    table += fmt::format(" {} ({}) |\n", v.measured, v.stated);
    // Gathered here for the rule across levels, which Judge cannot check because it sees one level
    // at a time.
    if (level >= kNearestFromLevel) {
      ++lateLevels;
      for (const auto& r : v.results)
        if (r.strategy == Strategy::Nearest && !r.won) ++nearestLate;
    }
    verdicts.push_back(std::move(v));
  }
  std::fputs(table.c_str(), stdout);
  bool ok = true;
  for (const LevelVerdict& v : verdicts)
    for (const std::string& p : v.problems) {
      std::printf("level %d: %s\n", v.level, p.c_str());
      ok = false;
    }
  // Asked only of the full set, since one level says nothing about a share. With five late levels,
  // two losses give 4 < 5 and break the rule, and three give 6 and keep it.
  if (options.strategies == "all" && lateLevels > 0 && 2 * nearestLate < lateLevels) {
    std::printf("from level 6 on, nearest connectors lose only %d of %d levels (at least half should)\n", nearestLate,
                lateLevels);
    ok = false;
  }
  std::printf("%s\n", ok ? "every level keeps the curve" : "the curve is broken");
  return ok ? 0 : 3;
}

}  // namespace Project::Scripts::Bot
