// The scene's render scale and edge smoothing: the scale's controller (pinning, a drop to what the
// pixel count predicts fits the budget, one step up with headroom, its bounds), and on an
// offscreen context the scene drawn at the scale and stretched over the full-size image with the
// overlays still at full size, smoothing that blends edges and leaves flat areas alone, and a
// steady frame that allocates nothing.
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/gl/GlHeaders.h"
#include "engine/gl/OffscreenView.h"
#include "engine/gl/RenderScale.h"
#include "engine/gl/Screenshot.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "tests/support/SkipUnlessCi.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>

// Counts the allocations of the thread that asks, while it asks (AllocationScope).
namespace {
thread_local bool t_counting = false;
thread_local long long t_allocations = 0;
struct AllocationScope {
  AllocationScope() {
    t_allocations = 0;
    t_counting = true;
  }
  ~AllocationScope() { t_counting = false; }
  long long count() const { return t_allocations; }
};
}  // namespace

#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
  if (t_counting) ++t_allocations;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
// The nothrow form too (the software GL driver's compiler uses it): every form then frees with free.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  if (t_counting) ++t_allocations;
  return std::malloc(n ? n : 1);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

using namespace engine;

namespace {

TEST(RenderScaleTest, FollowsTheMedianFrameTimeAgainstTheBudget) {
  constexpr double kBudget = 1.0 / 60.0;
  struct Case {
    const char* what;
    float from;
    double seconds;  // every frame of the window
    float to;
  };
  const Case cases[] = {
      // 1.0 at 4/3 of the budget: sqrt(0.85 / (4/3)) = 0.798, down to the step below.
      {"over budget drops to what the pixels predict", 1.f, kBudget * 4.0 / 3.0, 0.75f},
      {"far over budget stops at the floor", 0.8f, kBudget * 10.0, gl::kMinRenderScale},
      // sqrt(0.85 / 1.1) = 0.879: the step below.
      {"just over budget drops to the prediction", 1.f, kBudget * 1.1, 0.85f},
      // 0.8 × sqrt(0.85 / 1.06) = 0.716.
      {"barely over budget still aims under it", 0.8f, kBudget * 1.06, 0.7f},
      {"inside the band holds", 0.8f, kBudget * 0.9, 0.8f},
      {"headroom rises one step", 0.6f, kBudget * 0.3, 0.65f},
      {"headroom at full scale holds", 1.f, kBudget * 0.1, 1.f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gl::RenderScale scale;
    scale.SetBudget(kBudget);
    scale.Set(c.from);
    bool changed = false;
    for (int i = 0; i < gl::RenderScale::kWindow; ++i) {
      EXPECT_FALSE(changed) << "the scale moves only once a window of frames is measured";
      changed = scale.Report(c.seconds);
    }
    EXPECT_NEAR(scale.value(), c.to, 1e-4f);
    EXPECT_EQ(changed, std::abs(c.to - c.from) > 1e-4f);
  }
}

TEST(RenderScaleTest, AHitchInTheWindowDoesNotMoveItButMostSlowFramesDo) {
  gl::RenderScale scale;
  for (int i = 0; i < gl::RenderScale::kWindow; ++i) scale.Report(i < 3 ? 0.2 : 0.012);
  EXPECT_FLOAT_EQ(scale.value(), 1.f);
  for (int i = 0; i < gl::RenderScale::kWindow; ++i) scale.Report(i < 3 ? 0.012 : 0.03);
  EXPECT_LT(scale.value(), 1.f);
}

TEST(RenderScaleTest, PinnedHoldsAndValuesAreClampedToSteps) {
  gl::RenderScale scale;
  scale.Pin(0.73f);
  EXPECT_TRUE(scale.pinned());
  EXPECT_FLOAT_EQ(scale.value(), 0.75f);
  for (int i = 0; i < 3 * gl::RenderScale::kWindow; ++i) EXPECT_FALSE(scale.Report(1.0));
  EXPECT_FLOAT_EQ(scale.value(), 0.75f);
  scale.Unpin();
  for (int i = 0; i < gl::RenderScale::kWindow; ++i) scale.Report(1.0);
  EXPECT_FLOAT_EQ(scale.value(), gl::kMinRenderScale);

  EXPECT_FLOAT_EQ(gl::RenderScale::Clamp(0.1f), gl::kMinRenderScale);
  EXPECT_FLOAT_EQ(gl::RenderScale::Clamp(3.f), 1.f);
  EXPECT_FLOAT_EQ(gl::RenderScale::Clamp(std::nanf("")), 1.f);
  EXPECT_FALSE(scale.Report(std::nan(""))) << "a bad measurement is not a frame";
}

// A page at a high device pixel ratio lets slow frames take the scale below kMinRenderScale, to
// its floor and no further; fast frames bring it back up.
TEST(RenderScaleTest, ALowerFloorIsReachedAndHeld) {
  gl::RenderScale scale;
  scale.SetLowest(1.f / 6.f);
  for (int i = 0; i < 10 * gl::RenderScale::kWindow; ++i) scale.Report(1.0);
  EXPECT_GE(scale.value(), 1.f / 6.f - 1e-4f);
  EXPECT_LT(scale.value(), gl::kMinRenderScale);
  const float low = scale.value();
  for (int i = 0; i < gl::RenderScale::kWindow; ++i) scale.Report(0.001);
  EXPECT_NEAR(scale.value(), low + gl::RenderScale::kStep, 1e-4f);
  scale.SetLowest(0.f);
  EXPECT_FLOAT_EQ(scale.lowest(), gl::RenderScale::kStep) << "never down to nothing";
}

constexpr int kSize = 96;
const Color kBackground{0.1f, 0.1f, 0.1f, 1.f};

// Sees where the overlays are drawn: the frame's size and the viewport they get.
struct OverlayProbe : gl::RenderFeature {
  int frameWidth = 0, frameHeight = 0;
  int viewport[4] = {};
  int cameraPassWidth = 0;
  void DrawInCamera(const gl::CameraPass& pass) override { cameraPassWidth = pass.width; }
  void DrawOverlay(const gl::FrameView& view) override {
    frameWidth = view.width;
    frameHeight = view.height;
    glGetIntegerv(GL_VIEWPORT, viewport);
  }
};

// A white unlit-looking box (strong ambient, no light) filling the middle of a dark view.
struct ScaledSceneTest : ::testing::Test {
  std::unique_ptr<gl::OffscreenView> view;
  std::unique_ptr<World> world;
  OverlayProbe* probe = nullptr;

  void SetUp() override {
    std::string why;
    view = gl::OffscreenView::Open(kSize, kSize, why);
    if (!view) HELI_SKIP_UNLESS_CI() << "no GL 3.3 context on this machine: " << why;
    auto feature = std::make_unique<OverlayProbe>();
    probe = feature.get();
    view->renderer().AddFeature(std::move(feature));
    view->renderer().settings().ambientSky = {1, 1, 1, 1};
    view->renderer().settings().ambientGround = {1, 1, 1, 1};
    world = std::make_unique<World>();
    GameObject& cam = GameObject::Create("Camera");
    cam.SetTag("MainCamera");
    cam.transform().SetPosition({0, 0, -5});
    Camera& camera = cam.AddComponent<Camera>();
    camera.SetBackgroundColor(kBackground);
    GameObject& box = GameObject::Create("Box");
    box.transform().SetEulerAngles({0, 0, 30});  // slanted edges, which smoothing blends
    box.AddComponent<MeshFilter>().SetMesh(PrimitiveType::Cube);
    box.AddComponent<MeshRenderer>().SetInlineMaterial(std::make_unique<Material>()).SetColor({1, 1, 1, 1});
  }

  gl::Image Render() {
    view->Render(*world);
    return view->ReadPixels();
  }
  // Pixels strictly between the background and white: the blended ones along the box's edges.
  static int Blended(const gl::Image& image) {
    int n = 0;
    for (int y = 0; y < image.height; ++y)
      for (int x = 0; x < image.width; ++x) {
        const float r = image.At(x, y).r;
        n += r > kBackground.r + 0.05f && r < 0.95f;
      }
    return n;
  }
};

TEST_F(ScaledSceneTest, HalfScaleDrawsTheSceneSmallerUnderFullSizeOverlays) {
  view->renderer().renderScale().Pin(0.5f);
  const gl::Image image = Render();
  const auto& stats = view->renderer().stats();
  EXPECT_FLOAT_EQ(stats.renderScale, 0.5f);
  EXPECT_EQ(stats.sceneWidth, kSize / 2);
  EXPECT_EQ(stats.sceneHeight, kSize / 2);
  EXPECT_EQ(probe->cameraPassWidth, kSize / 2) << "inside the camera's pass the scene's own size";
  EXPECT_EQ(probe->frameWidth, kSize);
  EXPECT_EQ(probe->frameHeight, kSize);
  EXPECT_EQ(probe->viewport[2], kSize) << "overlays draw at the screen's full size";
  EXPECT_EQ(probe->viewport[3], kSize);
  // Stretched over the whole image: background in the corners, the box in the middle.
  ASSERT_EQ(image.width, kSize);
  EXPECT_NEAR(image.At(1, 1).r, kBackground.r, 0.02f);
  EXPECT_NEAR(image.At(kSize - 2, kSize - 2).r, kBackground.r, 0.02f);
  EXPECT_GT(image.At(kSize / 2, kSize / 2).r, 0.97f);

  view->renderer().renderScale().Pin(1.f);
  Render();
  EXPECT_EQ(view->renderer().stats().sceneWidth, kSize);
  EXPECT_EQ(probe->cameraPassWidth, kSize);
}

// A plain (single-sampled) colour and depth target of the test's own, so that edges are hard
// unless the renderer smooths them.
struct PlainTarget {
  unsigned framebuffer = 0, color = 0, depth = 0;
  PlainTarget(int w, int h) {
    glGenRenderbuffers(1, &color);
    glBindRenderbuffer(GL_RENDERBUFFER, color);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }
  ~PlainTarget() {
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteRenderbuffers(1, &color);
    glDeleteRenderbuffers(1, &depth);
  }
};

TEST_F(ScaledSceneTest, SmoothingBlendsEdgesAndLeavesFlatAreasAlone) {
  PlainTarget target(kSize, kSize);
  auto& renderer = view->renderer();
  auto draw = [&](gl::Antialiasing mode) {
    renderer.settings().antialiasing = mode;
    renderer.Render(*world, target.framebuffer, kSize, kSize);
    return gl::ReadPixels(target.framebuffer, kSize, kSize);
  };
  const gl::Image hard = draw(gl::Antialiasing::None);
  const gl::Image smooth = draw(gl::Antialiasing::Smooth);
  EXPECT_FLOAT_EQ(renderer.stats().renderScale, 1.f);
  EXPECT_EQ(renderer.stats().sceneWidth, kSize);
  EXPECT_LT(Blended(hard), kSize / 8) << "without smoothing the edges are stair steps";
  EXPECT_GT(Blended(smooth), Blended(hard) + kSize / 2) << "the slanted edges' steps are blended";
  for (auto [x, y] : {std::pair{1, 1}, std::pair{kSize / 2, kSize / 2}, std::pair{kSize - 2, 2}}) {
    SCOPED_TRACE(::testing::Message() << x << ", " << y);
    EXPECT_NEAR(smooth.At(x, y).r, hard.At(x, y).r, 1.f / 255.f);
  }
}

TEST_F(ScaledSceneTest, ASteadyFrameAllocatesNothing) {
  view->renderer().renderScale().Pin(0.75f);
  for (int i = 0; i < 3; ++i) view->Render(*world);  // targets, uploads and lists made
  AllocationScope scope;
  view->Render(*world);
  EXPECT_EQ(scope.count(), 0);
}

}  // namespace
