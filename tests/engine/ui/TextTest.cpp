// Text against the project's default font: the nine alignments, wrapping and overflow, best fit,
// the warning for a text too long for its rect, and layout only when something it depends on
// changed.
#include "engine/core/Log.h"
#include "engine/ui/Font.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiDrawList.h"
#include "tests/engine/ui/UiTestSupport.h"

namespace engine::ui {
namespace {

struct Box {
  Vector2 min{1e9f}, max{-1e9f};
  Vector2 center() const { return (min + max) * 0.5f; }
};

Box Bounds(const TextLayoutResult& l) {
  Box b;
  for (const GlyphQuad& q : l.quads) {
    b.min = glm::min(b.min, q.min);
    b.max = glm::max(b.max, q.max);
  }
  return b;
}

class TextTest : public testing::UiWorld {
 protected:
  TextTest() {
    canvas = &MakeCanvas();
    canvas->GetComponent<CanvasScaler>()->SetUiScaleMode(ScaleMode::ConstantPixelSize);
  }
  Text& MakeText(const char* text, Vector2 size, float fontSize) {
    RectTransform& rt = MakeElement(*canvas, "Label", {540, 960}, size);
    Text& t = rt.gameObject().AddComponent<Text>();
    t.SetText(text);
    t.SetFontSize(fontSize);
    return t;
  }
  GameObject* canvas = nullptr;
};

TEST_F(TextTest, DefaultFontIsTheProjectDisplayFont) {
  ASSERT_TRUE(Font::Default().ok()) << "content/fonts/Display.json's font is not installed";
}

TEST_F(TextTest, NineAlignmentsPlaceTheLineInTheRect) {
  ASSERT_TRUE(Font::Default().ok());
  Text& t = MakeText("Hi", {400, 200}, 40);
  const Rect r = t.rect();
  const float tol = 0.15f * 40;
  for (int a = 0; a < 9; ++a) {
    t.SetAlignment(static_cast<TextAnchor>(a));
    const Box b = Bounds(t.Layout(1.f));
    SCOPED_TRACE(a);
    ASSERT_FALSE(t.Layout(1.f).quads.empty());
    const int column = a % 3, row = a / 3;
    const float expectedX = column == 0 ? r.x : column == 1 ? r.center().x : r.x + r.width;
    const float gotX = column == 0 ? b.min.x : column == 1 ? b.center().x : b.max.x;
    EXPECT_NEAR(gotX, expectedX, tol);
    if (row == 0) {
      EXPECT_LE(b.max.y, r.y + r.height + 1e-3f);
      EXPECT_GT(b.max.y, r.y + r.height - 40);
    }
    if (row == 1) {
      EXPECT_NEAR(b.center().y, r.center().y, 0.3f * 40);
    }
    if (row == 2) {
      EXPECT_GE(b.min.y, r.y - 1e-3f);
      EXPECT_LT(b.min.y, r.y + 0.5f * 40);
    }
  }
}

TEST_F(TextTest, WrapBreaksAtSpacesInsideTheRectOverflowKeepsOneLine) {
  ASSERT_TRUE(Font::Default().ok());
  Text& t = MakeText("one two three four five six", {200, 600}, 40);
  const Rect r = t.rect();
  const TextLayoutResult& wrapped = t.Layout(1.f);
  EXPECT_GT(wrapped.lineCount, 2);
  EXPECT_TRUE(wrapped.fits);
  const Box b = Bounds(wrapped);
  EXPECT_GE(b.min.x, r.x - 1e-3f);
  EXPECT_LE(b.max.x, r.x + r.width + 1e-3f);

  log::Capture capture;
  t.SetWrap(HorizontalWrapMode::Overflow);
  const TextLayoutResult& one = t.Layout(1.f);
  EXPECT_EQ(one.lineCount, 1);
  EXPECT_GT(one.extent.x, r.width);
  EXPECT_FALSE(one.fits);
  EXPECT_EQ(capture.count(log::Level::Warning, "/Canvas/Label: Text does not fit its rect"), 1);
}

TEST_F(TextTest, BestFitPicksTheLargestSizeThatFits) {
  ASSERT_TRUE(Font::Default().ok());
  Text& t = MakeText("Level complete, well done", {300, 120}, 14);
  t.SetBestFit(true);
  t.SetMinSize(10);
  t.SetMaxSize(120);
  const TextLayoutResult& fit = t.Layout(1.f);
  EXPECT_TRUE(fit.fits);
  const float chosen = fit.fontSize;
  EXPECT_GT(chosen, 14.f);
  EXPECT_LT(chosen, 120.f);
  t.SetBestFit(false);
  t.SetFontSize(chosen + 1);
  EXPECT_FALSE(t.Layout(1.f).fits) << "one size larger no longer fits";
}

TEST_F(TextTest, TooLongTextIsCutWithOneWarning) {
  ASSERT_TRUE(Font::Default().ok());
  log::Capture capture;
  Text& t = MakeText("a b c d e f g h i j k l m n o p", {60, 100}, 40);
  const TextLayoutResult& l = t.Layout(1.f);
  EXPECT_LT(l.linesShown, l.lineCount);
  EXPECT_FALSE(l.fits);
  for (const GlyphQuad& q : l.quads) EXPECT_GE(q.min.y, t.rect().y - 1e-3f);
  (void)t.Layout(1.f);
  EXPECT_EQ(capture.count(log::Level::Warning, "Text does not fit its rect"), 1);
}

TEST_F(TextTest, LaidOutOnlyWhenItsInputsChange) {
  ASSERT_TRUE(Font::Default().ok());
  Text& t = MakeText("Money 120", {400, 100}, 40);
  Image& other = MakeImage(*canvas, "Other", {100, 100}, {50, 50});
  std::vector<const UiCanvasDraw*> draws;
  CollectCanvasDraws(world, 1080, 1920, draws);
  CollectCanvasDraws(world, 1080, 1920, draws);
  const int once = t.layoutCount();
  const std::uint64_t version = draws.at(0)->version;
  CollectCanvasDraws(world, 1080, 1920, draws);
  EXPECT_EQ(draws.at(0)->version, version) << "nothing changed: no rebuild";
  other.SetColor({1, 0, 0, 1});
  CollectCanvasDraws(world, 1080, 1920, draws);
  EXPECT_GT(draws.at(0)->version, version);
  EXPECT_EQ(t.layoutCount(), once) << "another element's colour is no reason to lay the text out";
  t.SetText("Money 125");
  CollectCanvasDraws(world, 1080, 1920, draws);
  EXPECT_GT(t.layoutCount(), once);
}

}  // namespace
}  // namespace engine::ui
