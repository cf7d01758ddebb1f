// The rope's tube: its geometry (faces wind outwards, on the radius, in the object's space) and
// its pixels through the offscreen view (drawn where the rope is, in the renderer's material, as
// one of the object's renderers; casting a shadow on the ground).
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/gl/OffscreenView.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/rope/Rope.h"
#include "engine/rope/RopeRenderer.h"
#include "engine/rope/RopeSystem.h"
#include "tests/support/SkipUnlessCi.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

using namespace engine;

namespace {

// Distance from p to the polyline.
float DistanceToLine(const std::vector<Vector3>& line, const Vector3& p) {
  float best = 1e30f;
  for (std::size_t i = 0; i + 1 < line.size(); ++i) {
    const Vector3 d = line[i + 1] - line[i];
    const float t = std::clamp(glm::dot(p - line[i], d) / glm::dot(d, d), 0.f, 1.f);
    best = std::min(best, glm::length(p - (line[i] + t * d)));
  }
  return best;
}

TEST(RopeTubeGeometry, FacesWindOutwardsOnTheRadiusInTheObjectsSpace) {
  const std::vector<Vector3> points = {{0, 3, 0}, {0.5f, 2, 0}, {1.5f, 1.5f, 0.5f}, {2.5f, 1.6f, 0.5f}, {3, 2.5f, 1}};
  struct Case {
    const char* what;
    Matrix4x4 worldToLocal;
  };
  const Case cases[] = {{"identity", Matrix4x4(1.f)},
                        {"moved and turned object", glm::inverse(glm::rotate(glm::translate(Matrix4x4(1.f), {5, 1, -2}),
                                                                             0.7f, Vector3(0, 1, 0)))}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Mesh mesh;
    RopeRenderer::BuildTube(points, 0.1f, 8, 3, c.worldToLocal, mesh);
    ASSERT_GT(mesh.triangleCount(), 0);
    const Matrix4x4 toWorld = glm::inverse(c.worldToLocal);
    std::vector<Vector3> world;
    for (const Vector3& v : mesh.vertices()) world.push_back(Vector3(toWorld * Vector4(v, 1.f)));
    const auto& tri = mesh.triangles();
    const auto& normals = mesh.normals();
    for (std::size_t i = 0; i < tri.size(); i += 3) {
      const Vector3 a = world[tri[i]], b = world[tri[i + 1]], cc = world[tri[i + 2]];
      const Vector3 face = glm::cross(b - a, cc - a);  // front: clockwise, left-handed
      const Vector3 n = glm::mat3(toWorld) * (normals[tri[i]] + normals[tri[i + 1]] + normals[tri[i + 2]]);
      ASSERT_GT(glm::dot(face, n), 0.f) << "triangle " << i / 3 << " faces inwards";
    }
    // Ring vertices sit on the radius around the smoothed line, which bends close to the particles.
    for (std::size_t v = 0; v < world.size(); ++v) EXPECT_LT(DistanceToLine(points, world[v]), 0.1f + 0.1f);
    EXPECT_NEAR(DistanceToLine(points, world[0]), 0.1f, 1e-4f);
  }
}

// A rebuild into the lists of the ones before (as the renderer rebuilds every frame) gives what a
// fresh build gives, as the particle and side counts change and come back.
TEST(RopeTubeGeometry, RebuildsIntoKeptListsMatchFreshBuilds) {
  const Matrix4x4 worldToLocal = glm::inverse(glm::translate(Matrix4x4(1.f), {1, 2, 3}));
  RopeRenderer::TubeLists lists;
  Mesh kept;
  const std::pair<int, int> cases[] = {{5, 8}, {9, 8}, {5, 8}, {5, 6}};
  for (const auto& [count, sides] : cases) {
    SCOPED_TRACE(::testing::Message() << count << " particles, " << sides << " sides");
    std::vector<Vector3> points;
    for (int i = 0; i < count; ++i) {
      const auto f = static_cast<float>(i);
      points.emplace_back(0.3f * f, 3.f - 0.5f * f, 0.1f * f * f);
    }
    const auto version = kept.version();
    RopeRenderer::BuildTube(points, 0.1f, sides, 3, worldToLocal, kept, lists);
    Mesh fresh;
    RopeRenderer::BuildTube(points, 0.1f, sides, 3, worldToLocal, fresh);
    EXPECT_GT(kept.version(), version);
    EXPECT_EQ(kept.vertices(), fresh.vertices());
    EXPECT_EQ(kept.normals(), fresh.normals());
    EXPECT_EQ(kept.triangles(), fresh.triangles());
  }
}

constexpr int kTubeSize = 128;

struct RopeTubeTest : ::testing::Test {
  std::unique_ptr<gl::OffscreenView> view;
  std::unique_ptr<World> world;
  Camera* camera = nullptr;
  Rope* rope = nullptr;

  void SetUp() override {
    std::string why;
    view = gl::OffscreenView::Open(kTubeSize, kTubeSize, why);
    if (!view) HELI_SKIP_UNLESS_CI() << "no GL 3.3 context on this machine: " << why;
    world = std::make_unique<World>();
    physics::Install(*world);
    rope::Install(*world);
    GameObject& cam = GameObject::Create("Camera");
    cam.transform().SetPosition({0, 3, -6});
    cam.transform().LookAt(Vector3(0, 1, 0));
    camera = &cam.AddComponent<Camera>();
    camera->SetBackgroundColor({0.2f, 0.3f, 0.8f, 1.f});
    GameObject& sun = GameObject::Create("Sun");
    sun.transform().SetEulerAngles({90, 0, 0});  // straight down
    sun.AddComponent<Light>().SetIntensity(1.f);
    GameObject& ground = GameObject::Create("Ground");
    ground.AddComponent<MeshFilter>().SetMesh(PrimitiveType::Plane);
    ground.AddComponent<MeshRenderer>().SetInlineMaterial(std::make_unique<Material>()).SetColor({0.8f, 0.8f, 0.8f, 1});

    // A rope laid out level across the view, one unit above the ground.
    GameObject& r = GameObject::Create("Rope");
    world->BeginBatch();
    rope = &r.AddComponent<Rope>();
    rope->SetStart({-2, 1, 0});
    rope->SetEnd({2, 1, 0});
    rope->SetThickness(0.3f);
    r.AddComponent<RopeRenderer>().SetInlineMaterial(std::make_unique<Material>()).SetColor({0.9f, 0.1f, 0.1f, 1});
    world->EndBatch();
  }
  gl::Image Render() {
    view->Render(*world);
    return view->ReadPixels();
  }
  Color Seen(const gl::Image& image, const Vector3& p) const {
    const Vector3 s = camera->WorldToScreenPoint(p);
    return image.At(static_cast<int>(s.x), static_cast<int>(s.y));
  }
};

TEST_F(RopeTubeTest, DrawsTheRopeInItsRenderersMaterialAndShadowsTheGround) {
  ASSERT_TRUE(rope->isValid());
  MeshRenderer* renderer = rope->gameObject().GetComponent<MeshRenderer>();
  ASSERT_NE(renderer, nullptr);  // found among the object's renderers
  gl::Image image = Render();
  const Color onRope = Seen(image, {0.5f, 1.1f, 0});  // the top of the tube, lit from above
  EXPECT_GT(onRope.r, 0.6f);
  EXPECT_LT(onRope.g, 0.2f);
  const Color above = Seen(image, {0.5f, 1.4f, 0});  // beside the tube: the ground behind it
  EXPECT_GT(above.g, 0.3f);

  // The shadow under the rope, against the ground beside it.
  const Color shadow = Seen(image, {0.5f, 0, 0});
  const Color sunny = Seen(image, {0.5f, 0, 0.8f});
  EXPECT_LT(shadow.g, sunny.g - 0.2f);

  // Game code changes the colour and render mode of the rope like any renderer's.
  renderer->material().SetColor({0.1f, 0.9f, 0.1f, 1});
  image = Render();
  const Color green = Seen(image, {0.5f, 1.1f, 0});
  EXPECT_GT(green.g, 0.6f);
  EXPECT_LT(green.r, 0.2f);
  renderer->material().SetRenderMode(RenderMode::Fade);
  renderer->material().SetColor({0.1f, 0.9f, 0.1f, 0.f});
  image = Render();
  EXPECT_GT(Seen(image, {0.5f, 1.1f, 0}).r, 0.5f);  // invisible: the ground shows through
}

TEST_F(RopeTubeTest, FollowsTheParticlesEveryFrame) {
  world->RunFrame(1.f / 60.f);
  const Bounds before = rope->gameObject().GetComponent<MeshRenderer>()->bounds();
  for (int i = 0; i < 60; ++i) world->RunFrame(1.f / 60.f);  // the free rope falls
  const Bounds after = rope->gameObject().GetComponent<MeshRenderer>()->bounds();
  EXPECT_LT(after.center.y, before.center.y - 0.5f);
  EXPECT_LT(std::abs(after.center.y - rope->particlePosition(rope->particleCount() / 2).y), 1.f);
}

}  // namespace
