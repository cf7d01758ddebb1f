#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/GeometryUtility.h"
#include "tests/engine/render/RenderTestUtil.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>
#include <vector>

namespace engine {
namespace {

constexpr int kW = 1080, kH = 1920;

struct CameraPose {
  Vector3 position;
  Vector3 euler;
};
const CameraPose kPoses[] = {
    {{0, 0, 0}, {0, 0, 0}},
    {{1, 2, -10}, {10, 20, 0}},
    {{-3, 5, 4}, {-30, 200, 15}},
};

class CameraTest : public ::testing::Test {
 protected:
  CameraTest() {
    Screen::SetSize(kW, kH);
    camera = &GameObject::Create("Camera").AddComponent<Camera>();
  }
  ~CameraTest() override { Screen::SetSize(kW, kH); }
  void Place(const CameraPose& p) {
    camera->transform().SetPosition(p.position);
    camera->transform().SetEulerAngles(p.euler);
  }
  Transform& t() { return camera->transform(); }

  World world;
  Camera* camera = nullptr;
};

TEST_F(CameraTest, ScreenPointsFollowTheConventions) {
  // At the origin looking along +Z: +X is to the right and +Y up of the screen centre, (0, 0) is the
  // bottom-left pixel, z is the distance ahead.
  const float tanHalf = std::tan(30.f * math::Deg2Rad), aspect = float(kW) / kH;
  const Vector3 p(1, 2, 10);
  Vector3 s = camera->WorldToScreenPoint(p);
  EXPECT_NEAR(s.x, kW * 0.5f * (1 + p.x / (p.z * tanHalf * aspect)), 1e-2f);
  EXPECT_NEAR(s.y, kH * 0.5f * (1 + p.y / (p.z * tanHalf)), 1e-2f);
  EXPECT_NEAR(s.z, 10.f, 1e-5f);

  EXPECT_LT(camera->WorldToScreenPoint({-1, -2, 10}).x, kW / 2.f);
  EXPECT_LT(camera->WorldToScreenPoint({-1, -2, 10}).y, kH / 2.f);
  EXPECT_LT(camera->WorldToViewportPoint({0, 0, -5}).z, 0.f);  // behind

  // A point in the camera's own plane stays finite.
  Vector3 side = camera->WorldToViewportPoint({1, 0, 0});
  EXPECT_TRUE(std::isfinite(side.x) && std::isfinite(side.y));
}

TEST_F(CameraTest, WorldToScreenToWorldRoundTrip) {
  const Vector3 ahead[] = {{0, 0, 5}, {1, -2, 8}, {-4, 3, 20}, {0.1f, 0.2f, 0.31f}, {30, -40, 900}};
  for (const CameraPose& pose : kPoses) {
    Place(pose);
    for (const Vector3& local : ahead) {
      SCOPED_TRACE(::testing::Message() << "camera at " << glm::to_string(pose.position) << ", point " << glm::to_string(local));
      Vector3 world = t().position() + t().rotation() * local;
      Vector3 screen = camera->WorldToScreenPoint(world);
      EXPECT_NEAR(screen.z, local.z, 1e-3f * local.z);
      EXPECT_VEC_NEAR(camera->ScreenToWorldPoint(screen), world, 1e-4f * local.z);
      Vector3 viewport = camera->WorldToViewportPoint(world);
      EXPECT_VEC_NEAR(camera->ViewportToWorldPoint(viewport), world, 1e-4f * local.z);
      EXPECT_VEC_NEAR(camera->ScreenToViewportPoint(screen), viewport, 1e-5f);
      EXPECT_VEC_NEAR(camera->ViewportToScreenPoint(viewport), screen, 1e-2f);
    }
  }
}

TEST_F(CameraTest, ScaleOfTheCameraObjectDoesNotChangeDistances) {
  Place(kPoses[1]);
  t().SetLocalScale({3, 3, 3});
  Vector3 world = t().position() + t().forward() * 7.f;
  EXPECT_NEAR(camera->WorldToScreenPoint(world).z, 7.f, 1e-4f);
  EXPECT_VEC_NEAR(camera->ScreenToWorldPoint({kW / 2.f, kH / 2.f, 7.f}), world, 1e-4f);
}

TEST_F(CameraTest, ScreenCentreRayIsTheForwardAxis) {
  for (const CameraPose& pose : kPoses) {
    Place(pose);
    Ray r = camera->ScreenPointToRay(Vector2(kW / 2.f, kH / 2.f));
    EXPECT_VEC_NEAR(r.direction, t().forward(), 1e-5f);
    EXPECT_VEC_NEAR(r.origin, t().position() + t().forward() * camera->nearClipPlane(), 1e-5f);

    // Any other ray passes through the world point its screen point names.
    Vector3 screen(200, 1500, 12);
    Ray corner = camera->ScreenPointToRay(screen);
    Vector3 target = camera->ScreenToWorldPoint(screen);
    Vector3 toTarget = target - corner.origin;
    EXPECT_VEC_NEAR(math::Normalized(toTarget), corner.direction, 1e-4f);
  }
}

TEST_F(CameraTest, ViewportCornersSpanTheFieldOfView) {
  const float d = 10, tanHalf = std::tan(30.f * math::Deg2Rad), aspect = float(kW) / kH;
  struct Corner {
    Vector2 viewport;
    Vector3 world;
  };
  const Corner corners[] = {
      {{0, 0}, {-d * tanHalf * aspect, -d * tanHalf, d}},
      {{1, 0}, {d * tanHalf * aspect, -d * tanHalf, d}},
      {{0, 1}, {-d * tanHalf * aspect, d * tanHalf, d}},
      {{1, 1}, {d * tanHalf * aspect, d * tanHalf, d}},
      {{0.5f, 0.5f}, {0, 0, d}},
  };
  for (const Corner& c : corners) {
    SCOPED_TRACE(::testing::Message() << "viewport " << glm::to_string(c.viewport));
    EXPECT_VEC_NEAR(camera->ViewportToWorldPoint(Vector3(c.viewport, d)), c.world, 1e-4f);
    EXPECT_VEC_NEAR(camera->WorldToViewportPoint(c.world), Vector3(c.viewport, d), 1e-5f);
    EXPECT_VEC_NEAR(camera->ViewportToScreenPoint(Vector3(c.viewport, d)), Vector3(c.viewport * Vector2(kW, kH), d), 1e-3f);
  }
}

TEST_F(CameraTest, AspectFollowsTheScreenUntilSet) {
  EXPECT_FLOAT_EQ(camera->aspect(), float(kW) / kH);
  Screen::SetSize(800, 600);
  EXPECT_FLOAT_EQ(camera->aspect(), 800.f / 600.f);
  EXPECT_EQ(camera->pixelWidth(), 800);
  EXPECT_EQ(camera->pixelHeight(), 600);
  // The right edge of the viewport sits at tan(fov/2) × aspect × distance.
  const float tanHalf = std::tan(30.f * math::Deg2Rad);
  EXPECT_NEAR(camera->ViewportToWorldPoint({1, 0.5f, 1}).x, tanHalf * 800.f / 600.f, 1e-5f);

  camera->SetAspect(2.f);
  Screen::SetSize(100, 400);
  EXPECT_FLOAT_EQ(camera->aspect(), 2.f);
  EXPECT_NEAR(camera->ViewportToWorldPoint({1, 0.5f, 1}).x, tanHalf * 2.f, 1e-5f);
  camera->ResetAspect();
  EXPECT_FLOAT_EQ(camera->aspect(), 0.25f);
}

TEST_F(CameraTest, MatricesUseLeftHandedClipDepthMinusOneToOne) {
  Place(kPoses[2]);
  Matrix4x4 view = camera->worldToCameraMatrix();
  Matrix4x4 lookAt = glm::lookAtLH(t().position(), t().position() + t().forward(), t().up());
  for (int c = 0; c < 4; ++c) EXPECT_VEC_NEAR(Vector3(view[c]), Vector3(lookAt[c]), 1e-4f) << "column " << c;
  EXPECT_VEC_NEAR(Vector3(camera->cameraToWorldMatrix() * view * Vector4(1, 2, 3, 1)), Vector3(1, 2, 3), 1e-4f);

  Matrix4x4 clip = camera->projectionMatrix() * view;
  auto ndcDepth = [&](float d) {
    Vector4 c = clip * Vector4(t().position() + t().forward() * d, 1.f);
    return c.z / c.w;
  };
  EXPECT_NEAR(ndcDepth(camera->nearClipPlane()), -1.f, 1e-4f);
  EXPECT_NEAR(ndcDepth(camera->farClipPlane()), 1.f, 1e-3f);
}

// ------------------------------------------------------------------ frustum

TEST_F(CameraTest, FrustumPlanesBoundTheViewInOrderAndFaceInward) {
  auto planes = GeometryUtility::CalculateFrustumPlanes(*camera);
  // left, right, bottom, top, near, far: each passes through the middle of its side of the view.
  const Vector3 onSide[6] = {
      camera->ViewportToWorldPoint({0, 0.5f, 10}), camera->ViewportToWorldPoint({1, 0.5f, 10}),
      camera->ViewportToWorldPoint({0.5f, 0, 10}), camera->ViewportToWorldPoint({0.5f, 1, 10}),
      {0, 0, camera->nearClipPlane()},            {0, 0, camera->farClipPlane()},
  };
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(::testing::Message() << "plane " << i);
    EXPECT_NEAR(glm::length(planes[i].normal), 1.f, 1e-5f);
    EXPECT_NEAR(planes[i].GetDistanceToPoint(onSide[i]), 0.f, 2e-3f);
    EXPECT_GT(planes[i].GetDistanceToPoint({0, 0, 10}), 0.f);
  }
  EXPECT_GT(planes[0].normal.x, 0.f);
  EXPECT_LT(planes[1].normal.x, 0.f);
  EXPECT_GT(planes[2].normal.y, 0.f);
  EXPECT_LT(planes[3].normal.y, 0.f);
  EXPECT_VEC_NEAR(planes[4].normal, Vector3(0, 0, 1), 1e-5f);
  EXPECT_VEC_NEAR(planes[5].normal, Vector3(0, 0, -1), 1e-5f);

  // The matrix form gives the same planes where float precision allows.
  Place(kPoses[2]);
  camera->SetFarClipPlane(40);
  planes = GeometryUtility::CalculateFrustumPlanes(*camera);
  auto fromMatrix = GeometryUtility::CalculateFrustumPlanes(camera->projectionMatrix() * camera->worldToCameraMatrix());
  for (int i = 0; i < 6; ++i) {
    EXPECT_VEC_NEAR(fromMatrix[i].normal, planes[i].normal, 1e-4f) << "plane " << i;
    EXPECT_NEAR(fromMatrix[i].distance, planes[i].distance, 1e-3f) << "plane " << i;
  }
}

TEST_F(CameraTest, FrustumPlanesAgreeWithViewportForAMovedCamera) {
  Place(kPoses[2]);
  camera->SetFarClipPlane(50);
  auto planes = GeometryUtility::CalculateFrustumPlanes(*camera);
  int inside = 0, outside = 0;
  for (int i = -6; i <= 6; ++i)
    for (int j = -6; j <= 6; ++j)
      for (int k = -2; k <= 12; ++k) {
        Vector3 p = t().position() + t().rotation() * Vector3(i * 4.f, j * 4.f, k * 5.f + 0.7f);
        Vector3 v = camera->WorldToViewportPoint(p);
        bool byViewport = v.x >= 0 && v.x <= 1 && v.y >= 0 && v.y <= 1 && v.z >= camera->nearClipPlane() && v.z <= 50;
        bool byPlanes = true;
        for (const Plane& pl : planes) byPlanes = byPlanes && pl.GetDistanceToPoint(p) >= 0.f;
        EXPECT_EQ(byPlanes, byViewport) << glm::to_string(p) << " viewport " << glm::to_string(v);
        (byViewport ? inside : outside)++;
      }
  EXPECT_GT(inside, 50);  // the grid samples both sides
  EXPECT_GT(outside, 50);
}

TEST_F(CameraTest, TestPlanesAABBAcceptsBoxesPartlyInside) {
  Place(kPoses[1]);
  auto planes = GeometryUtility::CalculateFrustumPlanes(*camera);
  auto at = [&](const Vector3& local) { return t().position() + t().rotation() * local; };
  const float edgeX = 10.f * std::tan(30.f * math::Deg2Rad) * camera->aspect();  // right edge at depth 10
  struct Case {
    const char* name;
    Bounds box;
    bool visible;
  };
  const Case cases[] = {
      {"ahead", Bounds(at({0, 0, 10}), Vector3(1)), true},
      {"far to the right", Bounds(at({100, 0, 10}), Vector3(1)), false},
      {"far to the left", Bounds(at({-100, 0, 10}), Vector3(1)), false},
      {"high above", Bounds(at({0, 100, 10}), Vector3(1)), false},
      {"behind", Bounds(at({0, 0, -5}), Vector3(1)), false},
      {"beyond the far plane", Bounds(at({0, 0, 1100}), Vector3(1)), false},
      {"across the near plane", Bounds(at({0, 0, 0}), Vector3(1)), true},
      {"across the right edge", Bounds(at({edgeX + 0.3f, 0, 10}), Vector3(1)), true},
      {"just past the right edge", Bounds(at({edgeX + 3.f, 0, 10}), Vector3(1)), false},
      {"across the far plane", Bounds(at({0, 0, 1000}), Vector3(4)), true},
      {"around the whole view", Bounds(t().position(), Vector3(5000)), true},
  };
  for (const Case& c : cases) EXPECT_EQ(GeometryUtility::TestPlanesAABB(planes, c.box), c.visible) << c.name;
}

// ------------------------------------------------------------------ Camera::main

TEST(CameraMain, FirstEnabledTaggedCameraOnAnActiveObject) {
  World world;
  EXPECT_EQ(Camera::main(), nullptr);

  auto make = [](const char* name, const char* tag, Transform* parent = nullptr) -> Camera& {
    GameObject& go = GameObject::Create(name, parent);
    go.SetTag(tag);
    return go.AddComponent<Camera>();
  };
  Camera& persistent = make("Persistent", "MainCamera");
  DontDestroyOnLoad(persistent.gameObject());
  make("Untagged", "Untagged");
  Camera& disabled = make("Disabled", "MainCamera");
  disabled.SetEnabled(false);
  Camera& inactive = make("Inactive", "MainCamera");
  inactive.gameObject().SetActive(false);
  GameObject& parent = GameObject::Create("Parent");
  make("UnderInactiveParent", "MainCamera", &parent.transform());
  parent.SetActive(false);
  Camera& first = make("First", "MainCamera");
  Camera& second = make("Second", "MainCamera");

  EXPECT_EQ(Camera::main(), &first);  // the active scene before objects kept across loads
  first.SetEnabled(false);
  EXPECT_EQ(Camera::main(), &second);
  second.gameObject().SetActive(false);
  EXPECT_EQ(Camera::main(), &persistent);
  persistent.gameObject().SetTag("Untagged");
  EXPECT_EQ(Camera::main(), nullptr);
  disabled.SetEnabled(true);
  EXPECT_EQ(Camera::main(), &disabled);
}

// The answer is kept between calls: it must follow a reordering of the hierarchy, a destroyed
// camera and a new world (which may sit where the old one was).
TEST(CameraMain, KeptAnswerFollowsReorderingDestructionAndNewWorlds) {
  {
    World world;
    GameObject& a = GameObject::Create("A");
    a.SetTag("MainCamera");
    Camera& ca = a.AddComponent<Camera>();
    GameObject& b = GameObject::Create("B");
    b.SetTag("MainCamera");
    Camera& cb = b.AddComponent<Camera>();
    EXPECT_EQ(Camera::main(), &ca);
    EXPECT_EQ(Camera::main(), &ca);
    b.transform().SetAsFirstSibling();
    EXPECT_EQ(Camera::main(), &cb);
    b.transform().SetAsLastSibling();
    EXPECT_EQ(Camera::main(), &ca);
    world.Destroy(&ca);
    world.RunFrame(1.f / 60.f);
    EXPECT_EQ(Camera::main(), &cb);
    GameObject& holder = GameObject::Create("Holder");
    b.transform().SetParent(&holder.transform());
    holder.transform().SetAsFirstSibling();
    EXPECT_EQ(Camera::main(), &cb);
    holder.SetActive(false);
    EXPECT_EQ(Camera::main(), nullptr);
  }
  EXPECT_EQ(Camera::main(), nullptr);
  World next;
  EXPECT_EQ(Camera::main(), nullptr);
  GameObject& c = GameObject::Create("C");
  c.SetTag("MainCamera");
  Camera& cc = c.AddComponent<Camera>();
  EXPECT_EQ(Camera::main(), &cc);
}

TEST(CameraMain, NoWorldNoCamera) {
  ASSERT_EQ(World::currentOrNull(), nullptr);
  EXPECT_EQ(Camera::main(), nullptr);
  EXPECT_TRUE(Camera::allCameras().empty());
}

TEST(CameraMain, AllCamerasByDepth) {
  World world;
  Camera& a = GameObject::Create("A").AddComponent<Camera>();
  Camera& b = GameObject::Create("B").AddComponent<Camera>();
  Camera& c = GameObject::Create("C").AddComponent<Camera>();
  a.SetDepth(2);
  b.SetDepth(-1);
  c.SetDepth(2);
  EXPECT_EQ(Camera::allCameras(), (std::vector<Camera*>{&b, &a, &c}));
  a.SetEnabled(false);
  EXPECT_EQ(Camera::allCameras(), (std::vector<Camera*>{&b, &c}));
}

}  // namespace
}  // namespace engine
