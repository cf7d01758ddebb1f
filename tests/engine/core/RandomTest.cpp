// The shared generator: seeded runs repeat, ranges keep their ends, sphere points are where asked.
#include "engine/core/Random.h"

#include <gtest/gtest.h>

#include <set>

using namespace engine;

TEST(RandomTest, SameSeedSameSequenceAndRangesKeepTheirEnds) {
  RandomGenerator a(42), b(42), c(43);
  bool differs = false;
  for (int i = 0; i < 100; ++i) {
    std::uint32_t x = a.NextU32();
    EXPECT_EQ(x, b.NextU32());
    differs = differs || x != c.NextU32();
  }
  EXPECT_TRUE(differs);

  RandomGenerator g(7);
  std::set<int> ints;
  float lo = 1.f, hi = 0.f;
  for (int i = 0; i < 20000; ++i) {
    int v = g.Range(-2, 3);
    ASSERT_GE(v, -2);
    ASSERT_LT(v, 3) << "the integer maximum is exclusive";
    ints.insert(v);
    float f = g.Range(0.25f, 0.75f);
    ASSERT_GE(f, 0.25f);
    ASSERT_LE(f, 0.75f);
    lo = std::min(lo, g.Value());
    hi = std::max(hi, g.Value());
  }
  EXPECT_EQ(ints.size(), 5u);
  EXPECT_LT(lo, 1e-3f);
  EXPECT_GT(hi, 1.f - 1e-3f);
  EXPECT_EQ(g.Range(5, 5), 5);
  EXPECT_EQ(g.Range(5, 1), 5) << "max <= min gives min";
  EXPECT_EQ(g.Range(2.f, 2.f), 2.f);

  for (int i = 0; i < 1000; ++i) {
    EXPECT_LE(glm::length(g.InsideUnitSphere()), 1.f + 1e-6f);
    EXPECT_NEAR(glm::length(g.OnUnitSphere()), 1.f, 1e-5f);
  }
}
