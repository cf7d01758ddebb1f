// The interface pass on an offscreen GL context, fed hand-made canvas draw lists: an image's colour
// inside its rect and the background outside it, text pixels only inside its rect, straight-alpha
// blending, one draw call per batch, a bitmap's texture refreshed when its version changes, world
// canvases hidden behind nearer scene geometry, a camera canvas without its camera drawn as an
// overlay, a malformed list refused; through the App, a button's pressed tint while it is held. Skipped where no GL 3.3 context can be made (failing
// where CI is set).
#include "engine/app/App.h"
#include "engine/content/Content.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/gl/Gl.h"
#include "engine/gl/OffscreenView.h"
#include "engine/gl/UiPass.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Font.h"
#include "engine/ui/Sprite.h"
#include "tests/support/SkipUnlessCi.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

using namespace engine;
using ui::UiCanvasDraw;

namespace {

constexpr int kUiSize = 128;
const Color kUiBackground{0.1f, 0.2f, 0.6f, 1.f};
constexpr float kTolerance = 3.f / 255.f;

bool Near(const Color& a, const Color& b, float tol = kTolerance) {
  return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
}
std::string Str(const Color& c) {
  return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

struct Rect {
  float x, y, w, h;
};

// Appends a quad (two counter-clockwise triangles) as its own batch.
void AddQuad(UiCanvasDraw& d, const Rect& r, const Color& color, const ui::Bitmap* bitmap = nullptr,
             Vector2 uvMin = {0, 0}, Vector2 uvMax = {1, 1}, float z = 0.f) {
  const auto base = static_cast<std::uint32_t>(d.vertices.size());
  d.vertices.push_back({{r.x, r.y, z}, {uvMin.x, uvMin.y}, color});
  d.vertices.push_back({{r.x + r.w, r.y, z}, {uvMax.x, uvMin.y}, color});
  d.vertices.push_back({{r.x + r.w, r.y + r.h, z}, {uvMax.x, uvMax.y}, color});
  d.vertices.push_back({{r.x, r.y + r.h, z}, {uvMin.x, uvMax.y}, color});
  ui::UiBatch b;
  b.bitmap = bitmap;
  b.firstIndex = static_cast<std::uint32_t>(d.indices.size());
  b.indexCount = 6;
  for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) d.indices.push_back(base + i);
  d.batches.push_back(b);
  ++d.version;
}

struct UiPassTest : ::testing::Test {
  std::unique_ptr<gl::OffscreenView> view;
  std::unique_ptr<World> world;
  Camera* camera = nullptr;
  gl::UiPass* pass = nullptr;
  std::deque<UiCanvasDraw> canvases;  // what the pass is fed, in draw order

  void SetUp() override {
    std::string why;
    view = gl::OffscreenView::Open(kUiSize, kUiSize, why);
    if (!view) HELI_SKIP_UNLESS_CI() << "no GL 3.3 context on this machine: " << why;
    ui::RegisterUiAssets();
    // The project's own fonts, whatever folder an earlier test left as the content root.
    previousRoot_ = content::ContentRoot();
    content::SetContentRoot(std::filesystem::path(HELI_SOURCE_DIR) / "content");
    auto feature = std::make_unique<gl::UiPass>(
        [this](World&, int, int, std::vector<const UiCanvasDraw*>& out) {
          for (const auto& c : canvases) out.push_back(&c);
        });
    pass = feature.get();
    view->renderer().AddFeature(std::move(feature));
    world = std::make_unique<World>();
    GameObject& cam = GameObject::Create("Camera");
    cam.SetTag("MainCamera");
    cam.transform().SetPosition({0, 0, -10});
    camera = &cam.AddComponent<Camera>();
    camera->SetBackgroundColor(kUiBackground);
  }

  void TearDown() override {
    if (!previousRoot_.empty()) content::SetContentRoot(previousRoot_);
  }
  std::filesystem::path previousRoot_;

  UiCanvasDraw& Overlay() {
    UiCanvasDraw& d = canvases.emplace_back();
    d.space = ui::UiSpace::Overlay;
    d.viewProjection = glm::ortho(0.f, float(kUiSize), 0.f, float(kUiSize), -1.f, 1.f);
    return d;
  }
  gl::Image Render() {
    view->Render(*world);
    return view->ReadPixels();
  }
};

TEST_F(UiPassTest, ImageColourFillsItsRectAndNothingElse) {
  const Color red{0.9f, 0.1f, 0.1f, 1.f};
  AddQuad(Overlay(), {32, 40, 48, 24}, red);
  gl::Image image = Render();
  EXPECT_TRUE(Near(image.At(56, 52), red)) << Str(image.At(56, 52));
  EXPECT_TRUE(Near(image.At(33, 41), red)) << Str(image.At(33, 41));  // inside, by its corner
  for (auto [x, y] : {std::pair{30, 52}, {82, 52}, {56, 38}, {56, 66}, {5, 5}})
    EXPECT_TRUE(Near(image.At(x, y), kUiBackground)) << x << "," << y << ": " << Str(image.At(x, y));
  EXPECT_EQ(pass->drawCalls(), 1);
}

TEST_F(UiPassTest, HalfTransparentImageBlendsStraightAlphaInListOrder) {
  UiCanvasDraw& d = Overlay();
  AddQuad(d, {0, 0, 64, 128}, {1, 1, 1, 1});
  AddQuad(d, {32, 0, 64, 128}, {1, 0, 0, 0.5f});  // over half of the white and half of the background
  gl::Image image = Render();
  EXPECT_TRUE(Near(image.At(48, 64), {1.f, 0.5f, 0.5f})) << Str(image.At(48, 64));
  const Color overBackground{0.5f + 0.5f * kUiBackground.r, 0.5f * kUiBackground.g, 0.5f * kUiBackground.b};
  EXPECT_TRUE(Near(image.At(80, 64), overBackground, 2 * kTolerance)) << Str(image.At(80, 64));
  EXPECT_EQ(pass->drawCalls(), 2);
}

TEST_F(UiPassTest, TextGlyphsDrawOnlyInsideTheirRect) {
  ui::Font& font = ui::Font::Default();
  ASSERT_TRUE(font.ok()) << font.error();
  // "Hi" from the atlas at 40 px on a baseline inside the rect [20, 108] × [40, 90].
  const Rect rect{20, 40, 88, 50};
  const int px = 40;
  std::vector<std::pair<const ui::Glyph*, float>> glyphs;
  float pen = rect.x + 4.f;
  for (char32_t c : {U'H', U'i'}) {
    const ui::Glyph& g = font.GetGlyph(c, px);
    ASSERT_TRUE(g.valid);
    glyphs.push_back({&g, pen});
    pen += g.advance;
  }
  UiCanvasDraw& d = Overlay();
  const float baseline = rect.y + 10.f;
  const Color ink{1.f, 0.95f, 0.2f, 1.f};
  for (auto [g, x] : glyphs)
    AddQuad(d, {x + g->bearing.x, baseline + g->bearing.y - g->size.y, g->size.x, g->size.y}, ink, &font.atlas(),
            g->uvMin, g->uvMax);
  gl::Image image = Render();
  int inked = 0, stray = 0, inside = 0;
  for (int y = 0; y < kUiSize; ++y)
    for (int x = 0; x < kUiSize; ++x) {
      const bool in = x >= rect.x && x < rect.x + rect.w && y >= rect.y && y < rect.y + rect.h;
      const bool changed = !Near(image.At(x, y), kUiBackground, 8.f / 255.f);
      inside += in;
      if (changed) (in ? inked : stray) += 1;
    }
  EXPECT_EQ(stray, 0);
  EXPECT_GT(inked, 200);         // two bold letters 40 px high
  EXPECT_LT(inked, inside / 2);  // letters, not a filled box
  // The stem of the H is solid ink.
  const ui::Glyph& h = *glyphs[0].first;
  const int stemX = static_cast<int>(glyphs[0].second + h.bearing.x + 0.12f * h.size.x);
  EXPECT_TRUE(Near(image.At(stemX, static_cast<int>(baseline + h.size.y / 2)), ink, 0.05f))
      << Str(image.At(stemX, static_cast<int>(baseline + h.size.y / 2)));
  EXPECT_EQ(pass->drawCalls(), 2);
}

TEST_F(UiPassTest, BitmapTextureIsRefreshedWhenItsVersionChanges) {
  ui::Bitmap bitmap(ui::Bitmap::Format::RGBA8, 2, 2);
  auto paint = [&](std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    auto& p = bitmap.MutablePixels();
    for (std::size_t i = 0; i < p.size(); i += 4) p[i] = r, p[i + 1] = g, p[i + 2] = b, p[i + 3] = 255;
    bitmap.Touch();
  };
  paint(0, 255, 0);
  AddQuad(Overlay(), {16, 16, 96, 96}, {1, 1, 1, 1}, &bitmap);
  EXPECT_TRUE(Near(Render().At(64, 64), {0, 1, 0}));
  paint(255, 0, 255);
  EXPECT_TRUE(Near(Render().At(64, 64), {1, 0, 1}));
  EXPECT_EQ(pass->textureCount(), 1u);
}

TEST_F(UiPassTest, WorldCanvasIsHiddenBehindNearerGeometryAndCameraCanvasFallsBackToOverlay) {
  // A box between the camera and a world-space canvas at z = 0 hides the canvas's middle.
  GameObject& box = GameObject::Create("Box");
  box.transform().SetPosition({0, 0, -4});
  box.AddComponent<MeshFilter>().SetMesh(PrimitiveType::Cube);
  box.AddComponent<MeshRenderer>().SetInlineMaterial(std::make_unique<Material>()).SetColor({0, 0, 0, 1});
  UiCanvasDraw& w = canvases.emplace_back();
  w.space = ui::UiSpace::World;
  const Color green{0.1f, 0.8f, 0.2f, 1.f};
  AddQuad(w, {-3, -3, 6, 6}, green);
  // A camera canvas whose camera is none: drawn over everything through its own matrix.
  UiCanvasDraw& c = canvases.emplace_back();
  c.space = ui::UiSpace::Camera;
  c.viewProjection = glm::ortho(0.f, float(kUiSize), 0.f, float(kUiSize), -1.f, 1.f);
  const Color white{1, 1, 1, 1};
  AddQuad(c, {0, 0, 10, 10}, white);

  gl::Image image = Render();
  const Vector3 centre = camera->WorldToScreenPoint({0, 0, 0});
  const Vector3 edge = camera->WorldToScreenPoint({2.5f, 2.5f, 0});
  EXPECT_FALSE(Near(image.At(int(centre.x), int(centre.y)), green)) << "the box hides the canvas";
  EXPECT_TRUE(Near(image.At(int(edge.x), int(edge.y)), green)) << Str(image.At(int(edge.x), int(edge.y)));
  EXPECT_TRUE(Near(image.At(4, 4), white));
  EXPECT_EQ(pass->canvasesDrawn(), 2);

  // With its camera named, the camera canvas draws inside that camera's pass, through it.
  c.camera = camera;
  c.vertices.clear(), c.indices.clear(), c.batches.clear();
  AddQuad(c, {-1, -1, 2, 2}, white, nullptr, {0, 0}, {1, 1}, -6.f);
  image = Render();
  EXPECT_TRUE(Near(image.At(int(centre.x), int(centre.y)), white)) << "in front of the box";
  EXPECT_TRUE(Near(image.At(4, 4), kUiBackground));
}

TEST_F(UiPassTest, MalformedListIsRefusedAndTheRestDraws) {
  log::Capture capture;
  UiCanvasDraw& bad = Overlay();
  AddQuad(bad, {0, 0, 64, 64}, {1, 0, 0, 1});
  bad.indices[2] = 99;  // names no vertex
  const Color blue{0, 0, 1, 1};
  AddQuad(Overlay(), {64, 64, 64, 64}, blue);
  gl::Image image = Render();
  EXPECT_TRUE(Near(image.At(32, 32), kUiBackground));
  EXPECT_TRUE(Near(image.At(96, 96), blue));
  EXPECT_EQ(capture.count(log::Level::Error, "interface draw list"), 1);
}

}  // namespace

// The whole path through the App: a scene's overlay canvas with a button, an input script pressing
// it, and the headless screenshot of a frame while the press is held or after it ended.
struct ButtonTintRunTest : ::testing::Test {
  std::filesystem::path dir, previousRoot;
  void SetUp() override {
    std::string why;
    if (!gl::OffscreenView::Open(4, 4, why)) HELI_SKIP_UNLESS_CI() << "no GL 3.3 context on this machine: " << why;
    dir = std::filesystem::temp_directory_path() / ("heli-ui-tint-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "content/scenes");
    std::filesystem::create_directories(dir / "content/fonts");
    std::filesystem::copy_file(std::filesystem::path(HELI_SOURCE_DIR) / "content/fonts/Display.json",
                               dir / "content/fonts/Display.json");
    std::ofstream(dir / "content/project.json") << R"({ "scenes": ["scenes/a.json"] })";
    // A 200 × 100 button in the middle of a 400 × 400 screen, its label across its upper half.
    std::ofstream(dir / "content/scenes/a.json") << R"({ "objects": [
      { "name": "Cam", "tag": "MainCamera", "components": [ { "type": "Camera", "backgroundColor": [0, 0, 0, 1] } ] },
      { "name": "Canvas", "components": [ { "type": "Canvas" },
          { "type": "CanvasScaler", "uiScaleMode": "ConstantPixelSize" } ],
        "children": [
          { "name": "Button", "components": [
              { "type": "RectTransform", "sizeDelta": [200, 100] },
              { "type": "Image", "color": [1, 1, 1, 1] },
              { "type": "Button", "normalColor": [0.2, 0.6, 1, 1], "pressedColor": [0.9, 0.3, 0.1, 1] } ],
            "children": [ { "name": "Label", "components": [
              { "type": "RectTransform", "anchorMin": [0, 0.5], "anchorMax": [1, 1], "sizeDelta": [0, 0] },
              { "type": "Text", "text": "PRESS", "fontSize": 40, "alignment": "MiddleCenter", "color": [0, 0, 0, 1] } ] } ] } ] } ] })";
    previousRoot = content::ContentRoot();
    content::SetContentRoot(dir / "content");
    content::ResetContentCaches();
  }
  void TearDown() override {
    if (dir.empty()) return;
    content::SetContentRoot(previousRoot);
    content::ResetContentCaches();
    std::filesystem::remove_all(dir);
  }
  gl::Image Run(const std::string& script) {
    std::ofstream(dir / "press.input") << script;
    AppOptions o;
    o.headless = true;
    o.frames = 20;
    o.screenshot = (dir / "shot.png").string();
    o.screenshotAt = 0.2;
    o.screenWidth = 400;
    o.screenHeight = 400;
    o.input = (dir / "press.input").string();
    o.dataDir = (dir / "data").string();
    gl::Image image;
    {
      App app(o);
      gl::Install(app);
      EXPECT_EQ(app.Run(), 0);
    }
    std::string why;
    EXPECT_TRUE(gl::ReadPng(dir / "shot.png", image, why)) << why;
    return image;
  }
};

TEST_F(ButtonTintRunTest, PressedTintShowsWhileHeldOnly) {
  const Color normal{0.2f, 0.6f, 1.f}, pressed{0.9f, 0.3f, 0.1f};
  struct Case {
    const char* what;
    const char* script;
    Color expected;
  } cases[] = {
      {"held", "0.05 down 200 180\n", pressed},
      {"released", "0.05 down 200 180\n0.10 up 200 180\n", normal},
      {"pressed beside it", "0.05 down 50 50\n", normal},
      {"no press", "", normal},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gl::Image image = Run(c.script);
    ASSERT_EQ(image.width, 400);
    EXPECT_TRUE(Near(image.At(200, 170), c.expected, 0.02f)) << Str(image.At(200, 170));  // below the label
    EXPECT_TRUE(Near(image.At(200, 240), {0, 0, 0})) << Str(image.At(200, 240));          // above the button
    // The label draws its dark ink over the button's upper half.
    int ink = 0;
    for (int y = 200; y < 250; ++y)
      for (int x = 100; x < 300; ++x) ink += Near(image.At(x, y), {0, 0, 0}, 0.1f) ? 1 : 0;
    EXPECT_GT(ink, 0);
  }
}
