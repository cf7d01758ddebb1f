#include "engine/platform/Haptics.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace engine::platform {
namespace {

TEST(Haptics, CountsEveryPlayAndUsesTheDeviceWhenInstalled) {
  int before = Haptics::playedCount();
  Haptics::PlayLight();
  Haptics::PlayLight();
  EXPECT_EQ(Haptics::playedCount(), before + 2);

  std::vector<std::pair<float, int>> rumbles;
  Haptics::SetDevice([&](float strength, int ms) { rumbles.emplace_back(strength, ms); });
  Haptics::PlayLight();
  ASSERT_EQ(rumbles.size(), 1u);
  EXPECT_GT(rumbles[0].first, 0.0f);
  EXPECT_LE(rumbles[0].first, 1.0f);
  EXPECT_GT(rumbles[0].second, 0);
  EXPECT_EQ(Haptics::playedCount(), before + 3);

  Haptics::SetDevice({});
  Haptics::PlayLight();
  EXPECT_EQ(rumbles.size(), 1u);
  EXPECT_EQ(Haptics::playedCount(), before + 4);
}

}  // namespace
}  // namespace engine::platform
