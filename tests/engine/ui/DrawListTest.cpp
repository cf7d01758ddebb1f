// What the canvases hand the renderer: overlay vertices in screen pixels, batches split where the
// bitmap changes, canvas-group alpha multiplied down the tree, inactive elements left out, camera
// canvases at their plane distance, and lists rebuilt only when something changed.
#include "engine/render/Camera.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Font.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiDrawList.h"
#include "tests/engine/ui/UiTestSupport.h"

namespace engine::ui {
namespace {

class DrawList : public testing::UiWorld {
 protected:
  const UiCanvasDraw& Draw(std::size_t i = 0) {
    CollectCanvasDraws(world, 1080, 1920, draws);
    return *draws.at(i);
  }
  std::vector<const UiCanvasDraw*> draws;
};

TEST_F(DrawList, OverlayQuadsInPixelsBatchedByBitmapWithGroupAlpha) {
  ASSERT_TRUE(Font::Default().ok());
  GameObject& canvas = MakeCanvas();
  Image& panel = MakeImage(canvas, "Panel", {540, 960}, {200, 200});
  panel.gameObject().AddComponent<CanvasGroup>().SetAlpha(0.5f);
  Image& inner = MakeImage(panel.gameObject(), "Inner", {100, 100}, {50, 50});
  inner.gameObject().AddComponent<CanvasGroup>().SetAlpha(0.5f);
  MakeElement(canvas, "Label", {540, 500}, {400, 100}).gameObject().AddComponent<Text>().SetText("Go");
  MakeImage(canvas, "After", {100, 100}, {10, 10});
  MakeImage(canvas, "Hidden", {100, 100}, {10, 10}).gameObject().SetActive(false);

  const UiCanvasDraw& d = Draw();
  EXPECT_EQ(d.space, UiSpace::Overlay);
  ASSERT_EQ(d.batches.size(), 3u) << "plain, glyph atlas, plain again";
  EXPECT_EQ(d.batches[0].bitmap, nullptr);
  EXPECT_EQ(d.batches[1].bitmap, &Font::Default().atlas());
  EXPECT_EQ(d.batches[2].bitmap, nullptr);
  std::uint32_t total = 0;
  for (const UiBatch& b : d.batches) {
    EXPECT_EQ(b.firstIndex, total);
    total += b.indexCount;
  }
  EXPECT_EQ(total, d.indices.size());
  EXPECT_EQ(d.batches[2].indexCount, 6u) << "the hidden image adds nothing";
  // The panel's first quad: 440..640 × 860..1060 in pixels, at the group's alpha.
  EXPECT_EQ(d.vertices[0].position, Vector3(440, 860, 0));
  EXPECT_EQ(d.vertices[2].position, Vector3(640, 1060, 0));
  EXPECT_FLOAT_EQ(d.vertices[0].color.a, 0.5f);
  EXPECT_FLOAT_EQ(d.vertices[4].color.a, 0.25f) << "nested groups multiply";
  // Clip space of a pixel through the overlay matrix.
  const Vector4 clip = d.viewProjection * Vector4(1080, 1920, 0, 1);
  EXPECT_NEAR(clip.x, 1.f, 1e-5f);
  EXPECT_NEAR(clip.y, 1.f, 1e-5f);
}

TEST_F(DrawList, RebuiltOnlyWhenSomethingChanged) {
  GameObject& canvas = MakeCanvas();
  Image& img = MakeImage(canvas, "A", {540, 960}, {200, 200});
  const std::uint64_t v1 = Draw().version;
  EXPECT_EQ(Draw().version, v1);
  img.transform().SetLocalScale({2, 2, 1});
  const std::uint64_t v2 = Draw().version;
  EXPECT_GT(v2, v1) << "a Transform change counts";
  img.gameObject().SetActive(false);
  EXPECT_GT(Draw().version, v2) << "so does activity";
  EXPECT_TRUE(Draw().indices.empty());
  const std::uint64_t v3 = Draw().version;
  Screen::SetSize(720, 1280);
  EXPECT_GT(Draw().version, v3) << "and the screen size";
}

TEST_F(DrawList, CameraCanvasStandsAtItsPlaneDistance) {
  GameObject& camGo = world.CreateGameObject("Cam");
  Camera& cam = camGo.AddComponent<Camera>();
  GameObject& canvas = MakeCanvas();
  Canvas& c = *canvas.GetComponent<Canvas>();
  c.SetRenderMode(RenderMode::ScreenSpaceCamera);
  c.SetWorldCamera(&cam);
  c.SetPlaneDistance(10);
  RectTransform& corner = MakeElement(canvas, "Corner", {0, 0}, {100, 100});
  corner.SetPivot({0, 0});
  corner.gameObject().AddComponent<Image>();
  const UiCanvasDraw& d = Draw();
  EXPECT_EQ(d.space, UiSpace::Camera);
  EXPECT_EQ(d.camera, &cam);
  EXPECT_NEAR(d.vertices.at(0).position.z, 10.f, 1e-3f);
  // The bottom-left corner of the canvas is the bottom-left pixel of the camera's view.
  const Vector3 screen = cam.WorldToScreenPoint(d.vertices[0].position);
  EXPECT_NEAR(screen.x, 0.f, 0.05f);
  EXPECT_NEAR(screen.y, 0.f, 0.05f);
  EXPECT_NEAR(corner.screenRect().width, 100.f, 0.05f);
}

// The area the triangles of a draw list cover (counter-clockwise positive): a triangle wound the
// wrong way subtracts.
float Area(const UiCanvasDraw& d) {
  float a = 0;
  for (std::size_t i = 0; i + 2 < d.indices.size(); i += 3) {
    const Vector3 p = d.vertices[d.indices[i]].position, q = d.vertices[d.indices[i + 1]].position,
                  r = d.vertices[d.indices[i + 2]].position;
    a += 0.5f * ((q.x - p.x) * (r.y - p.y) - (r.x - p.x) * (q.y - p.y));
  }
  return a;
}

TEST_F(DrawList, FilledImagesCoverTheirAmountCounterClockwise) {
  GameObject& canvas = MakeCanvas();
  Image& img = MakeImage(canvas, "Fill", {540, 960}, {100, 200});
  img.SetImageType(ImageType::Filled);
  struct Case {
    FillMethod method;
    int origin;
    bool clockwise;
    float amount;
  };
  for (const Case& c : {Case{FillMethod::Horizontal, 0, true, 0.3f}, Case{FillMethod::Vertical, 1, true, 0.7f},
                        Case{FillMethod::Radial360, 0, true, 0.25f}, Case{FillMethod::Radial360, 2, false, 0.5f},
                        Case{FillMethod::Radial360, 3, true, 1.f}, Case{FillMethod::Radial360, 1, true, 0.f}}) {
    img.SetFillMethod(c.method);
    img.SetFillOrigin(c.origin);
    img.SetFillClockwise(c.clockwise);
    img.SetFillAmount(c.amount);
    SCOPED_TRACE(static_cast<int>(c.method) * 10 + c.origin);
    EXPECT_NEAR(Area(Draw()), 100.f * 200.f * c.amount, 1.f);  // radial: amounts at whole quarters only
  }
  // A clockwise quarter from the bottom is the bottom-left quarter of the rect.
  img.SetFillMethod(FillMethod::Radial360);
  img.SetFillOrigin(0);
  img.SetFillClockwise(true);
  img.SetFillAmount(0.25f);
  for (const UiVertex& v : Draw().vertices) {
    EXPECT_LE(v.position.x, 540.f + 1e-3f);
    EXPECT_LE(v.position.y, 960.f + 1e-3f);
  }
  // Horizontal from the right edge: the quad hugs the right side.
  img.SetFillMethod(FillMethod::Horizontal);
  img.SetFillOrigin(1);
  img.SetFillAmount(0.5f);
  EXPECT_NEAR(Draw().vertices.at(0).position.x, 540.f, 1e-3f);
}

TEST_F(DrawList, PreserveAspectFitsTheSpriteInsideTheRect) {
  GameObject& canvas = MakeCanvas();
  Image& img = MakeImage(canvas, "Icon", {540, 960}, {400, 100});
  auto bitmap = std::make_shared<Bitmap>(Bitmap::Format::RGBA8, 64, 32);  // 2:1
  std::unique_ptr<Sprite> sprite = Sprite::FromBitmap(bitmap);
  img.SetSprite(sprite.get());
  img.SetPreserveAspect(true);
  const UiCanvasDraw& d = Draw();
  ASSERT_EQ(d.vertices.size(), 4u);
  EXPECT_NEAR(d.vertices[2].position.x - d.vertices[0].position.x, 200.f, 1e-3f);
  EXPECT_NEAR(d.vertices[2].position.y - d.vertices[0].position.y, 100.f, 1e-3f);
  EXPECT_NEAR((d.vertices[2].position.x + d.vertices[0].position.x) / 2, 540.f, 1e-3f) << "centred by the pivot";
  EXPECT_EQ(d.batches.at(0).bitmap, bitmap.get());
}

}  // namespace
}  // namespace engine::ui
