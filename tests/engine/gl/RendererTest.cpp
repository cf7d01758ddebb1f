// The renderer on an offscreen GL context: the pixels of a small lit scene (clear colour, a lit
// face, a shadow on the correct side, shadow switches, blending), mesh uploads, and a headless
// --screenshot run of the App writing a PNG. Skipped where no GL 3.3 context can be made.
#include "engine/app/App.h"
#include "engine/content/Content.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/gl/Gl.h"
#include "engine/gl/MeshCache.h"
#include "engine/gl/OffscreenView.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "tests/support/SkipUnlessCi.h"

#include <gtest/gtest.h>
#include <iterator>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace engine;

namespace {

constexpr int kRenderSize = 128;
const Color kRenderBackground{0.2f, 0.3f, 0.8f, 1.f};
const Color kGround{0.4f, 0.6f, 0.3f, 1.f};
const Color kBox{0.8f, 0.2f, 0.2f, 1.f};
constexpr float kRenderTolerance = 3.f / 255.f;

::testing::AssertionResult ColorNear(const char* ae, const char* be, const char*, const Color& a, const Color& b,
                                     float tol) {
  if (std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << ae << " = (" << a.r << ", " << a.g << ", " << a.b << ")\n"
                                       << be << " = (" << b.r << ", " << b.g << ", " << b.b << ")";
}
#define EXPECT_COLOR_NEAR(a, b, tol) EXPECT_PRED_FORMAT3(ColorNear, a, b, tol)

Color Times(const Color& albedo, const Vector3& light) {
  return {albedo.r * light.x, albedo.g * light.y, albedo.b * light.z, albedo.a};
}
Vector3 Rgb(const Color& c) { return {c.r, c.g, c.b}; }

MeshRenderer& AddShape(const char* name, PrimitiveType shape, const Vector3& position, const Vector3& scale,
                       const Color& color) {
  GameObject& go = GameObject::Create(name);
  go.transform().SetPosition(position);
  go.transform().SetLocalScale(scale);
  go.AddComponent<MeshFilter>().SetMesh(shape);
  auto& renderer = go.AddComponent<MeshRenderer>();
  renderer.SetInlineMaterial(std::make_unique<Material>()).SetColor(color);
  return renderer;
}

// A 2 m box standing on a 20 m ground at the origin, a camera in front of it (at −Z, looking at
// the box), and a sun travelling down towards +X and +Z, so that the box's shadow falls on the
// ground to its right as the camera sees it.
struct RendererTest : ::testing::Test {
  std::unique_ptr<gl::OffscreenView> view;
  std::unique_ptr<World> world;
  Camera* camera = nullptr;
  Light* light = nullptr;
  MeshRenderer* box = nullptr;

  void SetUp() override {
    std::string why;
    view = gl::OffscreenView::Open(kRenderSize, kRenderSize, why);
    if (!view) HELI_SKIP_UNLESS_CI() << "no GL 3.3 context on this machine: " << why;
    static bool told = false;
    if (!told) std::cout << "[ context  ] " << view->context().description() << "\n";
    told = true;

    world = std::make_unique<World>();
    GameObject& cam = GameObject::Create("Camera");
    cam.SetTag("MainCamera");
    cam.transform().SetPosition({0, 4, -9});
    cam.transform().LookAt(Vector3(0, 1, 0));
    camera = &cam.AddComponent<Camera>();
    camera->SetBackgroundColor(kRenderBackground);

    GameObject& sun = GameObject::Create("Sun");
    sun.transform().SetEulerAngles({45, 45, 0});
    light = &sun.AddComponent<Light>();
    light->SetIntensity(0.8f);

    AddShape("Ground", PrimitiveType::Plane, {0, 0, 0}, {2, 1, 2}, kGround);
    box = &AddShape("Box", PrimitiveType::Cube, {0, 1, 0}, {2, 2, 2}, kBox);
  }
  void TearDown() override { QualitySettings::SetShadows(ShadowQuality::All); }

  gl::Image Render() {
    view->Render(*world);
    return view->ReadPixels();
  }
  // The rendered colour where a world point appears.
  static Color Seen(const gl::Image& image, const Camera& cam, const Vector3& world) {
    Vector3 p = cam.WorldToScreenPoint(world);
    return image.At(static_cast<int>(p.x), static_cast<int>(p.y));
  }
  Vector3 Ambient(float normalY) const {
    const auto& s = view->renderer().settings();
    return glm::mix(Rgb(s.ambientGround), Rgb(s.ambientSky), normalY * 0.5f + 0.5f);
  }
  Vector3 Sun() const { return Rgb(light->color()) * light->intensity(); }
  Vector3 SunDirection() const { return light->transform().forward(); }
};

// Ground points beside the box: one in its shadow (to the camera's right, +X), one in the sun.
const Vector3 kShadowed{2.f, 0.f, 0.5f};
const Vector3 kSunny{-2.5f, 0.f, 0.5f};

TEST_F(RendererTest, ClearsToTheBackgroundAndLightsTheBoxAndGroundByLambertAndAmbient) {
  gl::Image image = Render();
  ASSERT_EQ(image.width, kRenderSize);
  EXPECT_COLOR_NEAR(image.At(0, kRenderSize - 1), kRenderBackground, kRenderTolerance);  // sky above the ground's far edge

  // The box's face towards the camera (−Z), at the middle of the image.
  const float faceLambert = std::max(0.f, glm::dot(Vector3(0, 0, -1), -SunDirection()));
  ASSERT_GT(faceLambert, 0.3f);
  EXPECT_COLOR_NEAR(image.At(kRenderSize / 2, kRenderSize / 2), Times(kBox, Ambient(0.f) + Sun() * faceLambert), kRenderTolerance);

  const float groundLambert = glm::dot(Vector3(0, 1, 0), -SunDirection());
  EXPECT_COLOR_NEAR(Seen(image, *camera, kSunny), Times(kGround, Ambient(1.f) + Sun() * groundLambert), kRenderTolerance);
  // The box's shadow falls to the right as the camera sees it: only ambient light there.
  EXPECT_COLOR_NEAR(Seen(image, *camera, kShadowed), Times(kGround, Ambient(1.f)), kRenderTolerance);
  // The mirror image of the shadowed point is in the sun: the picture is not flipped left to right.
  EXPECT_COLOR_NEAR(Seen(image, *camera, {-kShadowed.x, 0.f, kShadowed.z}),
                    Times(kGround, Ambient(1.f) + Sun() * groundLambert), kRenderTolerance);
  EXPECT_TRUE(view->renderer().stats().shadows);
}

TEST_F(RendererTest, ShadowsFollowQualitySettingsTheLightAndTheCaster) {
  struct Case {
    const char* what;
    ShadowQuality quality;
    LightShadows lightShadows;
    bool castShadows;
    bool shadowed;
  };
  const Case cases[] = {
      {"soft light, all shadows", ShadowQuality::All, LightShadows::Soft, true, true},
      {"hard light", ShadowQuality::All, LightShadows::Hard, true, true},
      {"soft light, hard shadows only", ShadowQuality::HardOnly, LightShadows::Soft, true, true},
      {"shadows disabled", ShadowQuality::Disable, LightShadows::Soft, true, false},
      {"light without shadows", ShadowQuality::All, LightShadows::None, true, false},
      {"box casts no shadow", ShadowQuality::All, LightShadows::Soft, false, false},
  };
  const Color lit = Times(kGround, Ambient(1.f) + Sun() * glm::dot(Vector3(0, 1, 0), -SunDirection()));
  const Color dark = Times(kGround, Ambient(1.f));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QualitySettings::SetShadows(c.quality);
    light->SetShadows(c.lightShadows);
    box->SetCastShadows(c.castShadows);
    gl::Image image = Render();
    EXPECT_COLOR_NEAR(Seen(image, *camera, kShadowed), c.shadowed ? dark : lit, kRenderTolerance);
    EXPECT_COLOR_NEAR(Seen(image, *camera, kSunny), lit, kRenderTolerance);
  }
}

TEST_F(RendererTest, TransparentBoxBlendsOverTheSceneBehindIt) {
  gl::Image opaque = Render();
  const Color behind = Seen(opaque, *camera, kSunny);
  // A half-transparent white box in front of the sunny ground point, casting no shadow.
  const Vector3 eye = camera->transform().position();
  const Vector3 front = eye + 0.4f * (kSunny - eye);
  MeshRenderer& glass = AddShape("Glass", PrimitiveType::Cube, front, {0.5f, 0.5f, 0.5f}, {1, 1, 1, 0.5f});
  glass.material().SetRenderMode(RenderMode::Fade);
  glass.SetCastShadows(false);
  gl::Image blended = Render();

  // The side of the glass box facing the camera is lit by ambient plus the sun on its faces; only
  // check that half of what is behind shows through and the box adds light of its own.
  Color seen = Seen(blended, *camera, kSunny);
  EXPECT_GT(seen.r, 0.5f * behind.r + 0.1f);
  EXPECT_LT(seen.r, 0.5f * behind.r + 0.5f + kRenderTolerance);
  EXPECT_NEAR(seen.g - 0.5f * behind.g, seen.r - 0.5f * behind.r, 2 * kRenderTolerance);  // white glass adds grey
}

// Cutout materials draw through the lit variant with the alpha test, which the others do without:
// under the cutoff nothing is drawn, at or over it the surface is, and opaque boxes drawn before
// and after a cutout one still show (each variant's uniforms are set for the pass).
TEST_F(RendererTest, CutoutMaterialsDrawOnlyWhereAlphaReachesTheCutoff) {
  const gl::Image before = Render();
  const Color behind = before.At(kRenderSize / 2, kRenderSize / 2);
  const Color sunny = Seen(before, *camera, kSunny);
  const Vector3 eye = camera->transform().position();
  const Vector3 centre(0, 1, 0);
  const Color kLeaf{0.1f, 0.9f, 0.1f, 1.f};
  MeshRenderer& leaf = AddShape("Leaf", PrimitiveType::Cube, eye + 0.3f * (centre - eye), {0.4f, 0.4f, 0.4f}, kLeaf);
  leaf.SetCastShadows(false);
  Material& m = leaf.material();
  m.SetRenderMode(RenderMode::Cutout);
  m.SetFloat("_Cutoff", 0.5f);
  struct Case {
    float alpha;
    bool drawn;
  };
  for (const Case& c : {Case{0.2f, false}, Case{0.5f, true}, Case{0.9f, true}}) {
    SCOPED_TRACE(c.alpha);
    m.SetColor({kLeaf.r, kLeaf.g, kLeaf.b, c.alpha});
    const gl::Image image = Render();
    const Color seen = image.At(kRenderSize / 2, kRenderSize / 2);
    if (c.drawn) {
      EXPECT_GT(std::abs(seen.r - behind.r) + std::abs(seen.g - behind.g), 0.05f);
    } else {
      EXPECT_COLOR_NEAR(seen, behind, kRenderTolerance);
    }
    EXPECT_COLOR_NEAR(Seen(image, *camera, kSunny), sunny, kRenderTolerance) << "the opaque ground drawn as before";
  }
}

TEST_F(RendererTest, MeshesUploadOnceAndAgainWhenReplaced) {
  Render();
  const long long first = view->renderer().meshes().uploads();
  EXPECT_EQ(first, 2);  // the plane and the cube
  Render();
  EXPECT_EQ(view->renderer().meshes().uploads(), first);

  // A mesh of its own, replaced after the first frame it was drawn in.
  auto mesh = std::make_unique<Mesh>("tri");
  mesh->SetVertices({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}});
  mesh->SetTriangles({0, 1, 2});
  mesh->RecalculateNormals();
  GameObject& go = GameObject::Create("Tri");
  go.AddComponent<MeshFilter>().SetMesh(mesh.get());
  go.AddComponent<MeshRenderer>();
  Render();
  EXPECT_EQ(view->renderer().meshes().uploads(), first + 1);
  Render();
  EXPECT_EQ(view->renderer().meshes().uploads(), first + 1);
  mesh->SetVertices({{0, 0, 0}, {0, 2, 0}, {2, 0, 0}});
  Render();
  EXPECT_EQ(view->renderer().meshes().uploads(), first + 2);
  // Lists swapped in and out (a mesh rebuilt in place, as a rope's tube is): new contents in the
  // storage that was uploaded last still upload again.
  std::vector<Vector3> spare = {{0, 0, 0}, {0, 3, 0}, {3, 0, 0}};
  mesh->SwapVertices(spare);
  spare = {{0, 0, 0}, {0, 4, 0}, {4, 0, 0}};  // same size: the storage stays
  mesh->SwapVertices(spare);
  Render();
  EXPECT_EQ(view->renderer().meshes().uploads(), first + 3);

  // A destroyed mesh's buffers go at the end of the next frame.
  const std::size_t cached = view->renderer().meshes().size();
  go.GetComponent<MeshFilter>()->SetMesh(static_cast<Mesh*>(nullptr));
  mesh.reset();
  Render();
  EXPECT_EQ(view->renderer().meshes().size(), cached - 1);
}

// The App, headless with --screenshot, renders offscreen and writes the PNG; a run that ends before
// --at writes none and says so.
struct ScreenshotRunTest : ::testing::Test {
  fs::path dir;
  void SetUp() override {
    std::string why;
    if (!gl::OffscreenView::Open(4, 4, why)) HELI_SKIP_UNLESS_CI() << "no GL 3.3 context on this machine: " << why;
    dir = fs::temp_directory_path() / ("heli-gl-test-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "content/scenes");
    std::ofstream(dir / "content/project.json") << R"({ "scenes": ["scenes/a.json"] })";
    std::ofstream(dir / "content/scenes/a.json") << R"({ "objects": [
      { "name": "Cam", "tag": "MainCamera", "position": [0, 1, -5],
        "components": [ { "type": "Camera", "backgroundColor": [1, 0.5, 0, 1] } ] },
      { "name": "Box", "position": [0, 1, 0], "components": [ { "type": "MeshFilter", "mesh": "box" },
        { "type": "MeshRenderer", "material": { "color": [0, 0, 1, 1] } } ] } ] })";
    content::SetContentRoot(dir / "content");
    content::ResetContentCaches();
  }
  void TearDown() override {
    if (!dir.empty()) fs::remove_all(dir);
  }
  AppOptions Options(long long frames, double at) {
    AppOptions o;
    o.headless = true;
    o.frames = frames;
    o.screenshot = (dir / "shot.png").string();
    o.screenshotAt = at;
    o.screenWidth = 60;
    o.screenHeight = 100;
    o.dataDir = (dir / "data").string();
    return o;
  }
};

TEST_F(ScreenshotRunTest, HeadlessRunWritesThePngOfTheFrameAtTheGivenTime) {
  {
    App app(Options(10, 0.05));
    gl::Install(app);
    ASSERT_EQ(app.Run(), 0);
  }
  gl::Image image;
  std::string why;
  ASSERT_TRUE(gl::ReadPng(dir / "shot.png", image, why)) << why;
  EXPECT_EQ(image.width, 60);
  EXPECT_EQ(image.height, 100);
  EXPECT_COLOR_NEAR(image.At(0, 0), Color(1, 0.5f, 0), kRenderTolerance);
  const Color centre = image.At(30, 50);
  EXPECT_LT(centre.r, 0.1f);
  EXPECT_GT(centre.b, 0.2f);
}

TEST_F(ScreenshotRunTest, RunEndingBeforeTheTimeWritesNoPng) {
  log::Capture capture;
  {
    App app(Options(3, 1.0));
    gl::Install(app);
    EXPECT_EQ(app.Run(), 1) << "a file asked for was not written";
  }
  EXPECT_FALSE(fs::exists(dir / "shot.png"));
  EXPECT_EQ(capture.count(log::Level::Error), 1);
  EXPECT_EQ(capture.count(log::Level::Error, "no PNG is written"), 1);
}

// A PNG that cannot be written fails the run and leaves its target as it was: a device (the PNG
// library's own writer deleted /dev/full when run as root), a FIFO (opening it would block), a
// folder, an old PNG in a read-only folder; a missing folder is not made.
TEST_F(ScreenshotRunTest, AScreenshotThatCannotBeWrittenLeavesItsTargetAsItWas) {
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  fs::create_directory(dir / "folder");
  fs::create_directory(dir / "ro");
  std::ofstream(dir / "ro" / "old.png") << "old";
  fs::permissions(dir / "ro", fs::perms::owner_read | fs::perms::owner_exec);
  const bool root = ::geteuid() == 0;
  const std::string targets[] = {"/dev/full", (dir / "fifo").string(), (dir / "folder").string(),
                                 (dir / "missing" / "shot.png").string(), (dir / "ro" / "old.png").string()};
  for (const std::string& target : targets) {
    SCOPED_TRACE(target);
    if (root && target.find("/ro/") != std::string::npos) {
      std::cout << "[  SKIPPED ] " << target << ": running as root, a read-only folder is still writable\n";
      continue;
    }
    AppOptions o = Options(3, 0.0);
    o.screenshot = target;
    log::Capture capture;
    {
      App app(o);
      gl::Install(app);
      EXPECT_EQ(app.Run(), 1);
    }
    EXPECT_EQ(capture.count(log::Level::Error, target), 1);
  }
  EXPECT_TRUE(fs::is_character_file("/dev/full"));
  EXPECT_TRUE(fs::is_fifo(dir / "fifo"));
  EXPECT_TRUE(fs::is_empty(dir / "folder"));
  EXPECT_FALSE(fs::exists(dir / "missing"));
  fs::permissions(dir / "ro", fs::perms::owner_all);
  std::ifstream in(dir / "ro" / "old.png");
  std::string old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(old, "old");
}

}  // namespace
