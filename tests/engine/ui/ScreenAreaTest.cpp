// The game's screen inside the surface (the play column of a wide window) and its safe area, and
// canvases that lay out inside that safe area and take input in the screen's pixels.
#include "UiTestSupport.h"

#include "engine/core/Application.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"

namespace engine::ui {
namespace {

// Screen state is process-wide: every test here leaves it as the other tests expect it.
class ScreenArea : public testing::UiWorld {
 protected:
  ~ScreenArea() override {
    Screen::SetMaxAspect(0.f);
    Screen::SetSafeAreaInsets({});
    Screen::SetSize(1080, 1920);
  }
};

struct ColumnCase {
  const char* name;
  int surfaceWidth, surfaceHeight;
  float maxAspect;
  PixelRect viewport;
};

class Column : public ScreenArea, public ::testing::WithParamInterface<ColumnCase> {};

TEST_P(Column, IsTheWidestAspectCentredInTheSurface) {
  const ColumnCase& c = GetParam();
  Screen::SetMaxAspect(c.maxAspect);
  Screen::SetSize(c.surfaceWidth, c.surfaceHeight);
  EXPECT_EQ(Screen::viewport(), c.viewport);
  EXPECT_EQ(Screen::width(), c.viewport.width);
  EXPECT_EQ(Screen::height(), c.viewport.height);
  EXPECT_EQ(Screen::surfaceWidth(), c.surfaceWidth);
  // The aspect set after the size places the column the same way.
  Screen::SetMaxAspect(0.f);
  Screen::SetMaxAspect(c.maxAspect);
  EXPECT_EQ(Screen::viewport(), c.viewport);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, Column,
    ::testing::Values(ColumnCase{"desktop", 1920, 1080, 9.f / 16.f, {656, 0, 608, 1080}},
                      ColumnCase{"laptop", 1366, 768, 9.f / 16.f, {467, 0, 432, 768}},
                      ColumnCase{"square", 1080, 1080, 9.f / 16.f, {236, 0, 608, 1080}},
                      ColumnCase{"portrait", 1080, 1920, 9.f / 16.f, {0, 0, 1080, 1920}},
                      ColumnCase{"tall_phone", 1080, 2400, 9.f / 16.f, {0, 0, 1080, 2400}},
                      // A page that sized its canvas to the column, a pixel over by rounding.
                      ColumnCase{"within_a_pixel", 609, 1080, 9.f / 16.f, {0, 0, 609, 1080}},
                      ColumnCase{"no_limit", 1920, 1080, 0.f, {0, 0, 1920, 1080}}),
    [](const ::testing::TestParamInfo<ColumnCase>& info) { return info.param.name; });

struct SafeCase {
  const char* name;
  int surfaceWidth, surfaceHeight;
  ScreenInsets insets;
  PixelRect safe;  // in the screen's pixels
};

class SafeArea : public ScreenArea, public ::testing::WithParamInterface<SafeCase> {};

TEST_P(SafeArea, IsTheScreenClearOfTheInsetsThatReachIt) {
  const SafeCase& c = GetParam();
  Screen::SetMaxAspect(9.f / 16.f);
  Screen::SetSize(c.surfaceWidth, c.surfaceHeight);
  Screen::SetSafeAreaInsets(c.insets);
  EXPECT_EQ(Screen::safeArea(), c.safe);
}

INSTANTIATE_TEST_SUITE_P(
    Insets, SafeArea,
    ::testing::Values(SafeCase{"none", 1080, 2400, {}, {0, 0, 1080, 2400}},
                      SafeCase{"notch_and_home_bar", 1080, 2400, {132, 0, 63, 0}, {0, 63, 1080, 2205}},
                      // A landscape phone: the notch and rounded corners beside the column miss it.
                      SafeCase{"landscape_notch_beside_the_column", 2400, 1080, {0, 132, 63, 132}, {0, 63, 608, 1017}},
                      // Side insets wider than the bars reach into the column by the difference.
                      SafeCase{"side_insets_into_the_column", 1000, 1080, {0, 250, 0, 250}, {54, 0, 500, 1080}},
                      SafeCase{"negative_insets_are_none", 1080, 1920, {-5, -5, -5, -5}, {0, 0, 1080, 1920}},
                      // Insets that leave nothing are ignored rather than leaving the interface no room.
                      SafeCase{"insets_that_leave_nothing", 1080, 1920, {1000, 0, 1000, 0}, {0, 0, 1080, 1920}}),
    [](const ::testing::TestParamInfo<SafeCase>& info) { return info.param.name; });

TEST_F(ScreenArea, SurfacePointsMapOntoTheColumnAndThoseBesideItAreOffTheScreen) {
  Screen::SetMaxAspect(9.f / 16.f);
  Screen::SetSize(1920, 1080);
  float x = 656.f + 100.f, y = 200.f;
  Screen::SurfaceToScreen(x, y);
  EXPECT_FLOAT_EQ(x, 100.f);
  EXPECT_FLOAT_EQ(y, 200.f);
  EXPECT_TRUE(Screen::OnScreen(x, y));
  float bx = 300.f, by = 200.f;  // in the left bar
  Screen::SurfaceToScreen(bx, by);
  EXPECT_FALSE(Screen::OnScreen(bx, by));
  EXPECT_FALSE(Screen::OnScreen(608.f, 10.f));  // the first pixel of the right bar
  EXPECT_TRUE(Screen::OnScreen(607.5f, 10.f));
}

TEST_F(ScreenArea, ChangesBumpTheVersionAndRepeatsDoNot) {
  const unsigned v0 = Screen::version();
  Screen::SetSize(1080, 1920);  // the fixture's size already
  Screen::SetSafeAreaInsets({});
  Screen::SetMaxAspect(0.f);
  EXPECT_EQ(Screen::version(), v0);
  Screen::SetSafeAreaInsets({10, 0, 0, 0});
  EXPECT_NE(Screen::version(), v0);
}

// A canvas lays out in the safe area: an element anchored to a corner sits in that corner of the
// safe area, one stretched over the canvas covers just the safe area; a canvas laid out before the
// insets came lays out again.
TEST_F(ScreenArea, CanvasesAnchorToTheSafeArea) {
  Screen::SetSize(1080, 2400);
  GameObject& canvas = MakeCanvas();
  canvas.GetComponent<CanvasScaler>()->SetMatchWidthOrHeight(0.f);  // 1 unit a pixel at 1080 wide
  GameObject& corner = world.CreateGameObject("Corner", &canvas.transform());
  auto& c = corner.AddComponent<RectTransform>();
  c.SetAnchorMin({0.f, 1.f});
  c.SetAnchorMax({0.f, 1.f});
  c.SetPivot({0.f, 1.f});
  c.SetAnchoredPosition({40.f, -60.f});
  c.SetSizeDelta({300.f, 110.f});
  GameObject& fill = world.CreateGameObject("Fill", &canvas.transform());
  auto& f = fill.AddComponent<RectTransform>();
  f.SetAnchorMin({0.f, 0.f});
  f.SetAnchorMax({1.f, 1.f});
  f.SetSizeDelta({0.f, 0.f});
  Frame();
  EXPECT_EQ(c.screenRect(), (Rect{40.f, 2400.f - 60.f - 110.f, 300.f, 110.f}));

  Screen::SetSafeAreaInsets({132, 0, 63, 0});
  Frame();
  EXPECT_EQ(c.screenRect(), (Rect{40.f, 2400.f - 132.f - 60.f - 110.f, 300.f, 110.f}));
  EXPECT_EQ(f.screenRect(), (Rect{0.f, 63.f, 1080.f, 2400.f - 132.f - 63.f}));
}

// In a wide surface, the canvas is laid out on the column and a press in the column's pixels
// lands on the button drawn there.
TEST_F(ScreenArea, ACanvasOnTheColumnTakesPressesInTheColumnsPixels) {
  Screen::SetMaxAspect(9.f / 16.f);
  Screen::SetSize(1920, 1080);
  GameObject& canvas = MakeCanvas();
  canvas.GetComponent<CanvasScaler>()->SetMatchWidthOrHeight(0.f);
  Image& image = MakeImage(canvas, "Button", {540.f, 960.f}, {200.f, 200.f});
  int clicks = 0;
  auto& button = image.gameObject().AddComponent<Button>();
  button.onClick().AddListener([&] { ++clicks; });
  Frame();
  const Rect r = image.rectTransform()->screenRect();
  EXPECT_NEAR(r.center().x, 304.f, 0.01f);  // the column's middle, 608 wide
  EXPECT_NEAR(r.center().y, 540.f, 1.f);  // the canvas is 1918.4 units tall here
  Down({304.f, 540.f});
  Up({304.f, 540.f});
  EXPECT_EQ(clicks, 1);
}

}  // namespace
}  // namespace engine::ui
