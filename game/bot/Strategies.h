#pragma once
// The strategy suite: naive players that a level should beat, and the bot's own plan, each playing
// a level through pointer events (AutoplayBot with a Strategy), to measure how hard a level is.
//
// `heli-rescue --strategies LEVEL|all` runs every strategy on the level (a build index, or every
// level of the build), each in a headless run of its own (`--autoplay win --autoplay-strategy S`,
// several at once), and prints a table: per level, which strategies win and the seconds from the
// start tap to the win, the difficulty the suite measures beside the one the level states
// (LevelInfo), and whether the level keeps the rules of the curve. Exit code 0 when every level
// keeps them, 3 when one does not, 2 for a bad argument or a run that could not start.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
struct AppOptions;
}

namespace Project::Scripts::Bot {

enum class Strategy { Plan, Nearest, SingleMiddle, SingleEnd, Left, Random };

std::string_view StrategyName(Strategy s);
std::optional<Strategy> StrategyNamed(std::string_view name);
// Every strategy, in the table's order.
const std::vector<Strategy>& AllStrategies();

// Seeds the random strategy is played with; it counts as lost when most of them lose.
inline constexpr int kRandomSeeds = 3;

// One strategy's run of one level, as its run reports it.
struct StrategyResult {
  Strategy strategy = Strategy::Plan;
  unsigned long long seed = 0;
  bool ran = false;     // the run reported an end (won or lost)
  bool won = false;
  double seconds = 0;   // start tap to the end
  int drags = 0;        // heads picked up
  int ropes = 0;        // heads the level has
  int stated = -1;      // the level's stated difficulty (-1: none stated)
};

// The line a strategy run logs at its end, and its parse (nullopt for any other line).
std::string ResultLine(const StrategyResult& r);
std::optional<StrategyResult> ParseResultLine(std::string_view line);

// A level's results judged: the measured difficulty and the curve's rules it breaks ("" when none).
struct LevelVerdict {
  int level = 0;
  std::vector<StrategyResult> results;
  int measured = 0;
  int stated = -1;
  std::vector<std::string> problems;
};
LevelVerdict Judge(int level, std::vector<StrategyResult> results);

// The `--strategies` command (StrategiesCommand.cpp): returns the process's exit code.
int RunStrategies(const engine::AppOptions& options, const char* argv0);

}  // namespace Project::Scripts::Bot
