// The size a window opens at: the largest of the game's aspect whose frame fits the display's
// usable area.
#include "engine/gl/GameWindow.h"

#include <gtest/gtest.h>

namespace engine::gl {
namespace {

struct FitCase {
  const char* name;
  int usableWidth, usableHeight;
  ScreenInsets borders;
  WindowSize expected;
};

class FitWindowTest : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitWindowTest, IsTheLargestPortraitThatFits) {
  const FitCase& c = GetParam();
  const WindowSize s = FitWindow(c.usableWidth, c.usableHeight, c.borders, 540, 960);
  EXPECT_EQ(s.width, c.expected.width);
  EXPECT_EQ(s.height, c.expected.height);
  // Keeps the aspect to within a pixel, and where anything fits never spills over.
  if (c.usableWidth > c.borders.left + c.borders.right && c.usableHeight > c.borders.top + c.borders.bottom) {
    EXPECT_LE(s.width + c.borders.left + c.borders.right, c.usableWidth);
    EXPECT_LE(s.height + c.borders.top + c.borders.bottom, c.usableHeight);
  }
  EXPECT_NEAR(static_cast<double>(s.width) * 16.0 / 9.0, s.height, 16.0 / 9.0);
}

INSTANTIATE_TEST_SUITE_P(
    Displays, FitWindowTest,
    ::testing::Values(
        // A laptop's 1366×768 less a 32-pixel panel, under a 37-pixel title bar and 1-pixel sides.
        FitCase{"laptop_with_panel_and_title_bar", 1366, 736, {37, 1, 1, 1}, {392, 698}},
        FitCase{"laptop_without_decorations", 1366, 768, {}, {432, 768}},
        FitCase{"full_hd", 1920, 1040, {30, 0, 0, 0}, {568, 1010}},
        // A portrait display narrower than 9:16 is filled across.
        FitCase{"narrow_portrait", 600, 1900, {0, 0, 0, 0}, {600, 1066}},
        // Nothing usable: the aspect's own size.
        FitCase{"nothing_usable", 0, 0, {}, {540, 960}},
        FitCase{"decorations_larger_than_the_display", 100, 100, {200, 0, 0, 0}, {540, 960}}),
    [](const ::testing::TestParamInfo<FitCase>& info) { return info.param.name; });

}  // namespace
}  // namespace engine::gl
