/*
 * Names the strategies, carries one run's result through a line of log text, and judges a level
 * from its collected results. ResultLine and ParseResultLine must stay in step, since the text is
 * all that passes from a run to the suite. Judge then turns wins and losses into a difficulty from
 * 0 to 3 and lists each rule the level breaks.
 */
#include "game/bot/Strategies.h"

#include <fmt/format.h>

#include <algorithm>
#include <regex>

namespace Project::Scripts::Bot {

namespace {

struct Named {
  Strategy strategy;
  std::string_view name;
};
// Every strategy needs an entry: one left out would print as "plan" and be read back as the plan.
// Names may hold only lowercase letters and hyphens, which is what the pattern in ParseResultLine
// accepts.
constexpr Named kNames[] = {{Strategy::Plan, "plan"},          {Strategy::Nearest, "nearest"},
                            {Strategy::SingleMiddle, "single-middle"}, {Strategy::SingleEnd, "single-end"},
                            {Strategy::Left, "left"},          {Strategy::Random, "random"}};

// Seconds of play within which a careful player wins a level, and the drags it may take.
constexpr double kShortestWin = 15, kLongestWin = 40;
constexpr int kMostDrags = 4;

}  // namespace

std::string_view StrategyName(Strategy s) {
  for (const auto& n : kNames)
    if (n.strategy == s) return n.name;
  return "plan";
}

std::optional<Strategy> StrategyNamed(std::string_view name) {
  for (const auto& n : kNames)
    if (n.name == name) return n.strategy;
  return std::nullopt;
}

const std::vector<Strategy>& AllStrategies() {
  static const std::vector<Strategy> all = {Strategy::Plan, Strategy::Nearest, Strategy::Left,
                                            Strategy::Random, Strategy::SingleMiddle, Strategy::SingleEnd};
  return all;
}

std::string ResultLine(const StrategyResult& r) {
  return fmt::format("strategy {} seed {}: {} after {:.2f} s, {} drags, {} ropes, stated difficulty {}",
                     StrategyName(r.strategy), r.seed, r.won ? "win" : "lose", r.seconds, r.drags, r.ropes, r.stated);
}

std::optional<StrategyResult> ParseResultLine(std::string_view line) {
  static const std::regex re(
      R"(strategy ([a-z-]+) seed (\d+): (win|lose) after ([0-9.]+) s, (\d+) drags, (\d+) ropes, stated difficulty (-?\d+))");
  std::match_results<std::string_view::const_iterator> m;
  // A search, not a full match, so a log prefix before the text and the newline after it do no
  // harm.
  if (!std::regex_search(line.begin(), line.end(), m, re)) return std::nullopt;
  std::optional<Strategy> s = StrategyNamed(m[1].str());
  if (!s) return std::nullopt;
  StrategyResult r;
  r.strategy = *s;
  r.seed = std::stoull(m[2].str());
  // Not part of the text: finding the line is itself the sign that the run reported an end.
  r.ran = true;
  r.won = m[3].str() == "win";
  r.seconds = std::stod(m[4].str());
  r.drags = std::stoi(m[5].str());
  r.ropes = std::stoi(m[6].str());
  r.stated = std::stoi(m[7].str());
  return r;
}

LevelVerdict Judge(int level, std::vector<StrategyResult> results) {
  LevelVerdict v;
  v.level = level;
  v.results = std::move(results);
  int ropes = 0, randomLost = 0, randomRuns = 0;
  bool nearestLost = false, leftLost = false;
  for (const StrategyResult& r : v.results) {
    // Updated before the switch, so the single-rope check below already knows the head count of
    // the result it looks at.
    ropes = std::max(ropes, r.ropes);
    // A result without a stated difficulty carries -1 and does not overwrite one that has it.
    if (r.stated >= 0) v.stated = r.stated;
    const bool lost = !r.won;
    switch (r.strategy) {
      case Strategy::Plan:
        if (!r.won) {
          v.problems.push_back("the bot's plan does not win");
        } else {
          if (r.seconds < kShortestWin || r.seconds > kLongestWin)
            v.problems.push_back(fmt::format("the plan wins in {:.1f} s, outside {:.0f}-{:.0f} s", r.seconds,
                                             kShortestWin, kLongestWin));
          if (r.drags > kMostDrags)
            v.problems.push_back(fmt::format("the plan takes {} drags, more than {}", r.drags, kMostDrags));
        }
        break;
      case Strategy::Nearest: nearestLost = lost; break;
      case Strategy::Left: leftLost = lost; break;
      case Strategy::Random:
        ++randomRuns;
        randomLost += lost;
        break;
      case Strategy::SingleMiddle:
      case Strategy::SingleEnd:
        // On a level with one rope a single rope is the full placement, so winning with it breaks
        // no rule.
        if (ropes > 1 && r.won)
          v.problems.push_back(fmt::format("a single rope ({}) wins a level of {} ropes", StrategyName(r.strategy), ropes));
        break;
    }
  }
  // One point each for nearest, left and random losing. Random counts when more than half its runs
  // lose: of three seeds, two losses give 4 > 3 and a point, one gives 2 > 3 and none.
  v.measured = nearestLost + leftLost + (randomRuns > 0 && 2 * randomLost > randomRuns);
  // A level that states nothing keeps -1, which no measure can equal, so it is reported too.
  if (v.stated != v.measured)
    v.problems.push_back(fmt::format("the level states difficulty {} but the suite measures {}", v.stated, v.measured));
  // Levels 1 and 2 must be won by all three naive placements, and from level 3 on at least one of
  // them must lose.
  if (level <= 2 && v.measured != 0) v.problems.push_back("a teaching level that a naive placement loses");
  if (level >= 3 && v.measured == 0) v.problems.push_back("every naive placement wins");
  return v;
}

}  // namespace Project::Scripts::Bot
