// The strategy suite's naive placements, its result lines and its judgement of a level: which
// strategies must lose, the measured difficulty against the stated one, the plan's time and drags.
#include "game/bot/Placement.h"
#include "game/bot/Strategies.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

namespace {

using namespace Project::Scripts::Bot;
using V = engine::Vector3;

// Two heads over the stretcher's ends; connectors A (+1.05), B (-1.05) and decoys nearer the heads.
const std::vector<V> kHeads{{0, 1.2f, 2.3f}, {0, 1.2f, -2.3f}};
// Picks name these by index: 0 is A, 1 is B, 2 and 3 are the decoys.
const std::vector<V> kConnectors{{0, 0.7f, 1.05f}, {0, 0.7f, -1.05f}, {0.3f, 0.7f, 1.8f}, {-0.3f, 0.7f, 0.2f}};

// Distances decide the order: head 0 to the decoy at index 2 is about 0.77, head 1 to B about
// 1.35. A pair uses up both its head and its connector.
TEST(StrategiesTest, NearestTakesTheClosestPairFirst) {
  // Head 0 is nearest the decoy at +1.8; head 1 then takes B.
  EXPECT_EQ(NearestPlacement(kHeads, kConnectors), (std::vector<Pick>{{0, 2}, {1, 1}}));
  // More heads than connectors: the spare head stays home.
  EXPECT_EQ(NearestPlacement(kHeads, {V(0, 0, -3)}), (std::vector<Pick>{{1, 0}}));
  EXPECT_TRUE(NearestPlacement({}, kConnectors).empty());
}

TEST(StrategiesTest, SingleRopeGoesOnTheMiddleOrTheFarthestEnd) {
  // The middle is the mean, (1.5 + 0.1 - 1.2) / 3 = 0.13. Index 1 lies closest to it; index 0 is
  // the farthest, 1.37 away against 1.33 for index 2. Head 0 is the nearer head to both picks.
  const std::vector<V> row{{0, 0, 1.5f}, {0, 0, 0.1f}, {0, 0, -1.2f}};  // middle +0.13
  EXPECT_EQ(SingleRopePlacement(kHeads, row, false), (std::vector<Pick>{{0, 1}}));
  EXPECT_EQ(SingleRopePlacement(kHeads, row, true), (std::vector<Pick>{{0, 0}}));
  // The mirrored row has its mean at -0.13, so the farthest end is now index 2 and the nearer head
  // is head 1.
  const std::vector<V> flipped{{0, 0, 1.2f}, {0, 0, -0.1f}, {0, 0, -1.5f}};
  EXPECT_EQ(SingleRopePlacement(kHeads, flipped, true), (std::vector<Pick>{{1, 2}}));
  EXPECT_TRUE(SingleRopePlacement(kHeads, {}, true).empty());
}

TEST(StrategiesTest, LeftTakesTheConnectorsFarthestLeftOnScreen) {
  // One x per connector, in the same order: the two smallest, 100 and 300, belong to indices 2 and
  // 1.
  const std::vector<float> screenX{500, 300, 100, 900};
  EXPECT_EQ(LeftPlacement(kHeads, kConnectors, screenX), (std::vector<Pick>{{0, 2}, {1, 1}}));
}

TEST(StrategiesTest, RandomIsSeededAndPlacesDistinctHeadsOnDistinctConnectors) {
  std::set<std::vector<std::pair<int, int>>> seen;
  for (unsigned long long seed = 1; seed <= 20; ++seed) {
    const std::vector<Pick> a = RandomPlacement(kHeads, kConnectors, seed);
    EXPECT_EQ(a, RandomPlacement(kHeads, kConnectors, seed)) << "seed " << seed;
    // Must stop the test on failure, since a[0] and a[1] are read next.
    ASSERT_EQ(a.size(), 2u);
    EXPECT_NE(a[0].head, a[1].head);
    EXPECT_NE(a[0].connector, a[1].connector);
    for (const Pick& p : a) EXPECT_LT(p.connector, static_cast<int>(kConnectors.size()));
    // Copied into pairs, which std::set can order; the order of the two picks counts as part of
    // the placement.
    seen.insert({{a[0].head, a[0].connector}, {a[1].head, a[1].connector}});
  }
  // Two heads on four connectors can be placed in 4 * 3 = 12 ways, so more than four among twenty
  // seeds is a loose bound that still catches a seed being ignored.
  EXPECT_GT(seen.size(), 4u) << "twenty seeds should give several placements";
}

TEST(StrategiesTest, ResultLinesRoundTrip) {
  StrategyResult r;
  r.strategy = Strategy::SingleMiddle;
  r.seed = 7;
  r.ran = true;
  r.won = true;
  // A quarter is exact in binary and in two decimals, so the time can be compared exactly after
  // the trip through text.
  r.seconds = 23.25;
  r.drags = 3;
  r.ropes = 3;
  r.stated = 2;
  // Parsed as it stands in a log, with a prefix before it and a newline after it.
  const auto back = ParseResultLine("[info] autoplay: " + ResultLine(r) + "\n");
  ASSERT_TRUE(back);
  EXPECT_EQ(back->strategy, r.strategy);
  EXPECT_EQ(back->seed, 7u);
  EXPECT_TRUE(back->won);
  EXPECT_DOUBLE_EQ(back->seconds, 23.25);
  EXPECT_EQ(back->drags, 3);
  EXPECT_EQ(back->ropes, 3);
  EXPECT_EQ(back->stated, 2);
  EXPECT_FALSE(ParseResultLine("autoplay: won scenes/levels/level-01.json at 20.000 s"));
  // The shape is right but no strategy has this name; the line above it is refused for its shape.
  EXPECT_FALSE(ParseResultLine("strategy sideways seed 1: win after 1.00 s, 1 drags, 1 ropes, stated difficulty 0"));
}

// The defaults make a result within the rules for a two-rope level, so a caller states only what
// it wants to differ.
StrategyResult Played(Strategy s, bool won, int ropes = 2, int stated = 1, double seconds = 22, int drags = 2,
                      unsigned long long seed = 1) {
  StrategyResult r;
  r.strategy = s;
  r.seed = seed;
  r.ran = true;
  r.won = won;
  r.seconds = seconds;
  r.drags = drags;
  r.ropes = ropes;
  r.stated = stated;
  return r;
}

// A level where nearest loses and the rest keep the rules.
std::vector<StrategyResult> Sound(int stated = 1) {
  // The order matters: the tests below change entries by index, 0 the plan, 1 nearest, 2 left, 3
  // to 5 the random seeds, 6 and 7 the single ropes.
  return {Played(Strategy::Plan, true, 2, stated),          Played(Strategy::Nearest, false, 2, stated),
          Played(Strategy::Left, true, 2, stated),          Played(Strategy::Random, true, 2, stated, 22, 2, 1),
          Played(Strategy::Random, false, 2, stated, 22, 2, 2), Played(Strategy::Random, true, 2, stated, 22, 2, 3),
          Played(Strategy::SingleMiddle, false, 2, stated), Played(Strategy::SingleEnd, false, 2, stated)};
}

bool Mentions(const LevelVerdict& v, const std::string& words) {
  return std::any_of(v.problems.begin(), v.problems.end(),
                     [&](const std::string& p) { return p.find(words) != std::string::npos; });
}

TEST(StrategiesTest, JudgeMeasuresDifficultyAndNamesEachBrokenRule) {
  const LevelVerdict sound = Judge(5, Sound());
  EXPECT_EQ(sound.measured, 1);  // nearest lost; random lost one seed of three, which counts as a win
  // front() is reached only when the check fails, and then the list is not empty.
  EXPECT_TRUE(sound.problems.empty()) << sound.problems.front();

  struct Case {
    const char* name;
    int level;
    std::function<void(std::vector<StrategyResult>&)> change;
    const char* problem;
  };
  // Each change breaks one rule in otherwise sound results. Where nearest wins, the stated
  // difficulty drops to 0 as well, so that it matches what is measured; the last case changes only
  // the level number, since nearest already loses.
  const std::vector<Case> cases = {
      {"plan loses", 5, [](auto& rs) { rs[0].won = false; }, "plan does not win"},
      {"plan too slow", 5, [](auto& rs) { rs[0].seconds = 41; }, "outside"},
      {"plan too quick", 5, [](auto& rs) { rs[0].seconds = 14; }, "outside"},
      {"plan drags too much", 5, [](auto& rs) { rs[0].drags = 5; }, "drags"},
      {"single rope wins", 5, [](auto& rs) { rs[6].won = true; }, "single rope"},
      {"stated differs", 5, [](auto& rs) { for (auto& r : rs) r.stated = 2; }, "states difficulty 2"},
      {"no naive loses", 5, [](auto& rs) { rs[1].won = true; for (auto& r : rs) r.stated = 0; }, "every naive"},
      {"teaching level lost", 2, [](auto&) {}, "teaching level"},
  };
  for (const Case& c : cases) {
    // A fresh copy for each case, so that changes do not add up. Only the expected problem is
    // looked for; others may be reported beside it.
    std::vector<StrategyResult> rs = Sound();
    c.change(rs);
    EXPECT_TRUE(Mentions(Judge(c.level, rs), c.problem)) << c.name;
  }
  // Most random seeds lost counts random as lost; a one-rope level allows a single rope to win.
  std::vector<StrategyResult> rs = Sound(2);
  // Seeds 1 and 2 are now lost and seed 3 won, so random counts as lost beside nearest: 2.
  rs[3].won = false;
  EXPECT_EQ(Judge(5, rs).measured, 2);
  std::vector<StrategyResult> one = Sound(0);
  for (auto& r : one) r.ropes = 1, r.won = true;
  EXPECT_FALSE(Mentions(Judge(1, one), "single rope"));
}

TEST(StrategiesTest, NamesRoundTrip) {
  for (Strategy s : AllStrategies()) EXPECT_EQ(StrategyNamed(StrategyName(s)), s);
  // Names are matched by case: the capitalised spelling finds nothing.
  EXPECT_FALSE(StrategyNamed("Nearest"));
}

}  // namespace
