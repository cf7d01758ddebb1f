// Rect transforms: anchoring cases against the parent rect, nesting, resize and rotation seen at
// once, the Transform placement they drive, and the canvas scaler's factor.
#include "engine/core/Log.h"
#include "tests/engine/ui/UiTestSupport.h"

namespace engine::ui {
namespace {

void ExpectRect(const Rect& r, float x, float y, float w, float h) {
  EXPECT_NEAR(r.x, x, 1e-3f);
  EXPECT_NEAR(r.y, y, 1e-3f);
  EXPECT_NEAR(r.width, w, 1e-3f);
  EXPECT_NEAR(r.height, h, 1e-3f);
}

struct AnchorCase {
  const char* name;
  Vector2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
  Rect screen;  // on a 1000 × 500 screen at scale 1
};

class Anchoring : public testing::UiWorld, public ::testing::WithParamInterface<AnchorCase> {
 protected:
  Anchoring() {
    Screen::SetSize(1000, 500);
    canvas = &MakeCanvas();
    canvas->GetComponent<CanvasScaler>()->SetUiScaleMode(ScaleMode::ConstantPixelSize);
  }
  RectTransform& Make(const AnchorCase& c, GameObject* parent = nullptr) {
    GameObject& go = world.CreateGameObject(c.name, &(parent ? parent : canvas)->transform());
    auto& rt = go.AddComponent<RectTransform>();
    rt.SetAnchorMin(c.anchorMin);
    rt.SetAnchorMax(c.anchorMax);
    rt.SetPivot(c.pivot);
    rt.SetAnchoredPosition(c.anchoredPosition);
    rt.SetSizeDelta(c.sizeDelta);
    return rt;
  }
  GameObject* canvas = nullptr;
};

TEST_P(Anchoring, ScreenRectFollowsAnchorsPivotAndSize) {
  const AnchorCase& c = GetParam();
  RectTransform& rt = Make(c);
  const Rect r = rt.screenRect();
  ExpectRect(r, c.screen.x, c.screen.y, c.screen.width, c.screen.height);
  // The Transform holds the pivot: in screen pixels under an overlay canvas.
  const Vector3 p = rt.transform().position();
  EXPECT_NEAR(p.x, r.x + c.pivot.x * r.width, 1e-3f);
  EXPECT_NEAR(p.y, r.y + c.pivot.y * r.height, 1e-3f);
}

const AnchorCase kAnchors[] = {
    {"Centre", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 100}, {450, 200, 100, 100}},
    {"BottomLeft", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}, {10, 20, 100, 50}},
    {"TopRight", {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {100, 50}, {890, 440, 100, 50}},
    {"StretchWithMargins", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -20}, {20, 10, 960, 480}},
    {"StretchAlongTheBottom", {0, 0}, {1, 0}, {0.5f, 0}, {0, 30}, {-100, 80}, {50, 30, 900, 80}},
    {"OffsetPivot", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.25f, 1}, {0, 0}, {200, 100}, {450, 150, 200, 100}},
};

INSTANTIATE_TEST_SUITE_P(Table, Anchoring, ::testing::ValuesIn(kAnchors),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Anchoring, NestedRectsFollowTheirParent) {
  RectTransform& panel = Make({"Panel", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -20}, {}});
  RectTransform& left = Make({"Left", {0, 0}, {0.5f, 1}, {0, 0}, {0, 0}, {0, 0}, {}}, &panel.gameObject());
  ExpectRect(left.screenRect(), 20, 10, 480, 480);
  panel.SetSizeDelta({-240, -20});  // 760 wide
  ExpectRect(left.screenRect(), 120, 10, 380, 480);
}

// Which rect an element is laid out in: the nearest ancestor with a rect transform (past objects
// without one), a nested canvas's own rect transform, and the canvas's screen rect once that canvas
// is the root.
TEST_F(Anchoring, LayoutParentThroughNestedCanvasesAndPlainObjects) {
  RectTransform& panel = Make({"Panel", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -20}, {}});
  panel.gameObject().AddComponent<Canvas>();  // nested: laid out in the outer canvas like any element
  RectTransform& left = Make({"Left", {0, 0}, {0.5f, 1}, {0, 0}, {0, 0}, {0, 0}, {}}, &panel.gameObject());
  GameObject& plain = world.CreateGameObject("Plain", &panel.transform());
  RectTransform& inner = Make({"Inner", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-60, 0}, {}}, &plain);
  ExpectRect(left.screenRect(), 20, 10, 480, 480);
  ExpectRect(inner.rect(), -450, -240, 900, 480);
  ExpectRect(inner.parentRect(), -480, -240, 960, 480);

  // With the outer canvas off the nested one is the root: its rect is the screen's.
  canvas->GetComponent<Canvas>()->SetEnabled(false);
  ExpectRect(left.screenRect(), 0, 0, 500, 500);
  ExpectRect(inner.rect(), -470, -250, 940, 500);
  canvas->GetComponent<Canvas>()->SetEnabled(true);
  ExpectRect(inner.rect(), -450, -240, 900, 480);

  // Moved out from under the panel, the plain object's child follows its new layout parent.
  plain.transform().SetParent(&canvas->transform());
  ExpectRect(inner.rect(), -470, -250, 940, 500);
}

// The layout parent each element keeps is found again whenever a rect transform or a canvas comes
// or goes on the way up, so no rect is computed from a parent it no longer has.
TEST_F(Anchoring, LayoutParentFollowsRectTransformsAndCanvasesComingAndGoing) {
  GameObject& plain = world.CreateGameObject("Plain", &canvas->transform());
  RectTransform& inner = Make({"Inner", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-60, 0}, {}}, &plain);
  ExpectRect(inner.rect(), -470, -250, 940, 500);  // the canvas's rect, past the plain object

  auto& box = plain.AddComponent<RectTransform>();  // 100 × 100 at the canvas's centre
  ExpectRect(inner.rect(), -20, -50, 40, 100);
  box.SetSizeDelta({200, 100});
  ExpectRect(inner.rect(), -70, -50, 140, 100);

  // A canvas of its own: still laid out in the outer canvas while that one is on; the root once alone.
  auto& own = plain.AddComponent<Canvas>();
  ExpectRect(inner.rect(), -70, -50, 140, 100);
  canvas->GetComponent<Canvas>()->SetEnabled(false);
  ExpectRect(box.rect(), -500, -250, 1000, 500);
  ExpectRect(inner.rect(), -470, -250, 940, 500);
  canvas->GetComponent<Canvas>()->SetEnabled(true);
  ExpectRect(inner.rect(), -70, -50, 140, 100);

  world.Destroy(&own);
  world.Destroy(&box);
  Frame();  // destruction lands at the frame's end
  ASSERT_EQ(plain.GetComponent<RectTransform>(), nullptr);
  ExpectRect(inner.rect(), -470, -250, 940, 500);
}

TEST_F(Anchoring, ResizeAndRotationShowAtOnce) {
  RectTransform& rt = Make({"TopRight", {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {100, 50}, {}});
  ExpectRect(rt.screenRect(), 890, 440, 100, 50);
  Screen::SetSize(500, 1000);  // the phone turned
  ExpectRect(rt.screenRect(), 390, 940, 100, 50);
  EXPECT_NEAR(rt.transform().position().x, 490.f, 1e-3f) << "the next layout pass moves the Transform";
  rt.SetLocalRotation(math::Euler(0, 0, 90));
  // 100 × 50 turned a quarter round its top-right pivot: 50 wide, 100 high, hanging below-right of it.
  ExpectRect(rt.screenRect(), 490, 890, 50, 100);
  rt.SetLocalScale({2, 2, 1});
  ExpectRect(rt.screenRect(), 490, 790, 100, 200);
}

TEST_F(Anchoring, NegativeSizeIsEmptyWithOneWarningNamingTheObject) {
  log::Capture capture;
  RectTransform& rt = Make({"Squashed", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {-10, 50}, {}});
  ExpectRect(rt.rect(), 0, -25, 0, 50);
  (void)rt.screenRect();
  EXPECT_EQ(capture.count(log::Level::Warning, "/Canvas/Squashed: RectTransform has a negative size"), 1);
}

struct ScalerCase {
  int width, height;
  float match, factor;
};

class ScalerTable : public testing::UiWorld, public ::testing::WithParamInterface<ScalerCase> {};

TEST_P(ScalerTable, BlendsWidthAndHeightInLogSpace) {
  const ScalerCase& c = GetParam();
  Screen::SetSize(c.width, c.height);
  GameObject& canvas = MakeCanvas();
  canvas.GetComponent<CanvasScaler>()->SetMatchWidthOrHeight(c.match);
  Canvas& cv = *canvas.GetComponent<Canvas>();
  EXPECT_NEAR(cv.scaleFactor(), c.factor, 1e-4f);
  ExpectRect(cv.rect(), -c.width / c.factor / 2, -c.height / c.factor / 2, c.width / c.factor, c.height / c.factor);
  // A 100-unit square at the top-right corner is 100 × factor pixels there.
  RectTransform& corner = MakeElement(canvas, "Corner", {0, 0}, {100, 100});
  corner.SetAnchorMin({1, 1});
  corner.SetAnchorMax({1, 1});
  corner.SetPivot({1, 1});
  const float s = 100 * c.factor;
  ExpectRect(corner.screenRect(), c.width - s, c.height - s, s, s);
}

const ScalerCase kScalers[] = {
    {1080, 1920, 0, 1}, {1080, 1920, 0.5f, 1}, {1080, 1920, 1, 1},
    {1080, 2400, 0, 1}, {1080, 2400, 0.5f, 1.118034f}, {1080, 2400, 1, 1.25f},
    {1536, 2048, 0, 1.422222f}, {1536, 2048, 0.5f, 1.231681f}, {1536, 2048, 1, 1.066667f},
};

INSTANTIATE_TEST_SUITE_P(Table, ScalerTable, ::testing::ValuesIn(kScalers));

}  // namespace
}  // namespace engine::ui
