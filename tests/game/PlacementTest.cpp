// The bot's placement plans: level ropes on the balanced, widest set of connectors (decoys and
// off-centre rings left free), heads paired the shortest way, one rope at an end to lose.
#include "game/bot/Placement.h"

#include <gtest/gtest.h>

namespace {

using Project::Scripts::Bot::LosePlacement;
using Project::Scripts::Bot::Pick;
using Project::Scripts::Bot::WinPlacement;
using V = engine::Vector3;

TEST(PlacementTest, TwoRopesGoOnTheEndsAndLeaveTheDecoysFree) {
  // Heads at +2.3 and -2.3; connectors A (+1.05), B (-1.05), decoys C and D near the ends, off the centre line.
  const std::vector<V> heads{{0, 1.2f, 2.3f}, {0, 1.2f, -2.3f}};
  const std::vector<V> connectors{{0, 0.7f, 1.05f}, {0, 0.7f, -1.05f}, {0.3f, 0.7f, 0.35f}, {-0.3f, 0.7f, -0.4f}};
  EXPECT_EQ(WinPlacement(heads, connectors, V(0, 0.3f, 0)), (std::vector<Pick>{{0, 0}, {1, 1}}));
}

TEST(PlacementTest, FourRopesTakeFourConnectorsInTheShortestPairing) {
  const std::vector<V> heads{{0, 1.2f, 2.3f}, {0, 1.2f, -2.3f}, {0, 1.2f, 0.9f}, {0, 1.2f, -0.9f}};
  const std::vector<V> connectors{{0, 0.7f, 1.6f}, {0, 0.7f, -1.6f}, {0, 0.7f, 0.55f}, {0, 0.7f, -0.55f}};
  EXPECT_EQ(WinPlacement(heads, connectors, V(0)), (std::vector<Pick>{{0, 0}, {1, 1}, {2, 2}, {3, 3}}));
}

TEST(PlacementTest, AnOffCentreLoadMovesTheChoiceWithIt) {
  // Three rings in a row and two heads: the load centre at +0.5 picks the pair around it.
  const std::vector<V> heads{{0, 1, 2}, {0, 1, -2}};
  const std::vector<V> connectors{{0, 0, 1}, {0, 0, 0}, {0, 0, -1}};
  const std::vector<Pick> plan = WinPlacement(heads, connectors, V(0, 0, 0.5f));
  ASSERT_EQ(plan.size(), 2u);
  EXPECT_EQ(plan[0], (Pick{0, 0}));
  EXPECT_EQ(plan[1], (Pick{1, 1}));
}

TEST(PlacementTest, LosingHangsTheLoadFromOneEnd) {
  const std::vector<V> heads{{0, 1.2f, 2.3f}, {0, 1.2f, -2.3f}};
  const std::vector<V> connectors{{0, 0.7f, 1.05f}, {0, 0.7f, -1.6f}, {0, 0.7f, 0.1f}};
  EXPECT_EQ(LosePlacement(heads, connectors, V(0)), (std::vector<Pick>{{1, 1}}));
}

TEST(PlacementTest, NothingToPlaceGivesAnEmptyPlan) {
  EXPECT_TRUE(WinPlacement({}, {{0, 0, 1}}, V(0)).empty());
  EXPECT_TRUE(WinPlacement({{0, 0, 1}}, {}, V(0)).empty());
  EXPECT_TRUE(LosePlacement({}, {{0, 0, 1}}, V(0)).empty());
}

}  // namespace
