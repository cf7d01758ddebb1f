#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "tests/engine/render/RenderTestUtil.h"

#include <gtest/gtest.h>

#include <glm/gtc/constants.hpp>

namespace engine {
namespace {

struct PrimitiveCase {
  PrimitiveType type;
  const char* name;
  Vector3 min, max;
  float volume;  // enclosed volume for closed shapes, 0 for open ones
};
const float kPi = glm::pi<float>();
const PrimitiveCase kPrimitives[] = {
    {PrimitiveType::Cube, "box", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, 1.f},
    {PrimitiveType::Sphere, "sphere", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, 4.f / 3.f * kPi * 0.125f},
    {PrimitiveType::Capsule, "capsule", {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}, kPi * 0.25f + 4.f / 3.f * kPi * 0.125f},
    {PrimitiveType::Cylinder, "cylinder", {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}, kPi * 0.25f * 2.f},
    {PrimitiveType::Plane, "plane", {-5, 0, -5}, {5, 0, 5}, 0.f},
    {PrimitiveType::Quad, "quad", {-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, 0.f},
};

TEST(MeshPrimitives, ShapeSizeAndWinding) {
  for (const PrimitiveCase& c : kPrimitives) {
    SCOPED_TRACE(c.name);
    const Mesh& m = Mesh::Primitive(c.type);
    EXPECT_EQ(&m, &Mesh::Primitive(c.type));  // one shared mesh per type
    EXPECT_EQ(m.primitiveType(), c.type);
    EXPECT_EQ(PrimitiveFromName(c.name), c.type);
    EXPECT_EQ(PrimitiveName(c.type), c.name);
    EXPECT_VEC_NEAR(m.bounds().min(), c.min, 1e-5f);
    EXPECT_VEC_NEAR(m.bounds().max(), c.max, 1e-5f);

    ASSERT_GT(m.triangleCount(), 0);
    ASSERT_EQ(m.normals().size(), m.vertices().size());
    ASSERT_EQ(m.uv().size(), m.vertices().size());
    for (const Vector3& n : m.normals()) ASSERT_NEAR(glm::length(n), 1.f, 1e-4f);

    // Every triangle faces the way its vertices' normals point (clockwise seen from the front in a
    // left-handed frame), and a closed shape encloses its volume with outward faces.
    const auto& v = m.vertices();
    const auto& tri = m.triangles();
    float volume = 0;
    int badFaces = 0;
    for (size_t i = 0; i < tri.size(); i += 3) {
      ASSERT_LT(tri[i + 2], v.size());
      const Vector3 &a = v[tri[i]], &b = v[tri[i + 1]], &d = v[tri[i + 2]];
      Vector3 face = glm::cross(b - a, d - a);
      Vector3 n = m.normals()[tri[i]] + m.normals()[tri[i + 1]] + m.normals()[tri[i + 2]];
      if (glm::dot(face, n) <= 0.f) ++badFaces;
      volume += glm::dot(a, glm::cross(b, d)) / 6.f;
    }
    EXPECT_EQ(badFaces, 0);
    if (c.volume > 0) {
      EXPECT_NEAR(volume, c.volume, 0.03f * c.volume);
    }
  }
  EXPECT_VEC_NEAR(Mesh::Primitive(PrimitiveType::Plane).normals().front(), Vector3(0, 1, 0), 1e-6f);
  EXPECT_VEC_NEAR(Mesh::Primitive(PrimitiveType::Quad).normals().front(), Vector3(0, 0, -1), 1e-6f);
  EXPECT_EQ(PrimitiveFromName("cube"), PrimitiveType::Cube);
  EXPECT_EQ(PrimitiveFromName("Box"), std::nullopt);
}

TEST(MeshData, SettersKeepBoundsAndRefuseBadIndices) {
  Mesh m("Custom");
  m.SetVertices({{0, 0, 0}, {2, 0, 0}, {0, 3, -1}});
  EXPECT_VEC_NEAR(m.bounds().center, Vector3(1, 1.5f, -0.5f), 1e-6f);
  EXPECT_VEC_NEAR(m.bounds().size(), Vector3(2, 3, 1), 1e-6f);
  m.SetTriangles({0, 2, 1});
  EXPECT_EQ(m.triangleCount(), 1);
  m.RecalculateNormals();
  EXPECT_VEC_NEAR(m.normals()[0], math::Normalized(glm::cross(Vector3(0, 3, -1), Vector3(2, 0, 0))), 1e-5f);

  log::Capture cap;
  m.SetTriangles({0, 1, 7});
  m.SetTriangles({0, 1});
  EXPECT_EQ(cap.count(log::Level::Error, "outside the 3 vertices"), 1);
  EXPECT_EQ(cap.count(log::Level::Error, "not a multiple of 3"), 1);
  EXPECT_EQ(m.triangles(), (std::vector<std::uint32_t>{0, 2, 1}));  // unchanged
}

// ------------------------------------------------------------------ renderer bounds

// The world box around the eight transformed corners of a local box.
Bounds CornerBounds(const Bounds& local, const Matrix4x4& m) {
  Bounds out(Vector3(m * Vector4(local.min(), 1)), Vector3(0));
  for (int i = 0; i < 8; ++i) {
    Vector3 corner(i & 1 ? local.max().x : local.min().x, i & 2 ? local.max().y : local.min().y,
                   i & 4 ? local.max().z : local.min().z);
    out.Encapsulate(Vector3(m * Vector4(corner, 1)));
  }
  return out;
}

TEST(MeshRendererBounds, RotatedAndScaledBox) {
  World world;
  GameObject& parent = GameObject::Create("Parent");
  GameObject& go = GameObject::Create("Box", &parent.transform());
  go.AddComponent<MeshFilter>().SetMesh(PrimitiveType::Cube);
  MeshRenderer& r = go.AddComponent<MeshRenderer>();

  // By hand: a 2×1×1 box turned 90° about Y lies along Z; at 45° it spans 3/√2 in X and Z.
  go.transform().SetLocalPosition({1, 2, 3});
  go.transform().SetLocalScale({2, 1, 1});
  go.transform().SetLocalEulerAngles({0, 90, 0});
  EXPECT_VEC_NEAR(r.bounds().center, Vector3(1, 2, 3), 1e-5f);
  EXPECT_VEC_NEAR(r.bounds().size(), Vector3(1, 1, 2), 1e-5f);
  go.transform().SetLocalEulerAngles({0, 45, 0});
  EXPECT_VEC_NEAR(r.bounds().size(), Vector3(3 / std::sqrt(2.f), 1, 3 / std::sqrt(2.f)), 1e-5f);

  struct Pose {
    Vector3 parentPos, parentEuler, parentScale, pos, euler, scale;
  };
  const Pose poses[] = {
      {{0, 0, 0}, {0, 0, 0}, {1, 1, 1}, {0, 0, 0}, {30, 45, 60}, {1, 2, 3}},
      {{5, -1, 2}, {0, 90, 0}, {2, 2, 2}, {1, 0, 0}, {10, 0, 0}, {0.5f, 1, 4}},
      {{0, 3, 0}, {20, 0, 10}, {1, 3, 1}, {0, 0, -2}, {0, 0, 0}, {1, 1, 1}},
  };
  for (const Pose& p : poses) {
    parent.transform().SetLocalPosition(p.parentPos);
    parent.transform().SetLocalEulerAngles(p.parentEuler);
    parent.transform().SetLocalScale(p.parentScale);
    go.transform().SetLocalPosition(p.pos);
    go.transform().SetLocalEulerAngles(p.euler);
    go.transform().SetLocalScale(p.scale);
    Bounds expected = CornerBounds(Mesh::Primitive(PrimitiveType::Cube).bounds(), go.transform().localToWorldMatrix());
    EXPECT_VEC_NEAR(r.bounds().center, expected.center, 1e-4f);
    EXPECT_VEC_NEAR(r.bounds().extents, expected.extents, 1e-4f);
  }
}

TEST(MeshRendererBounds, MeshSources) {
  World world;
  GameObject& go = GameObject::Create("Thing");
  go.transform().SetPosition({4, 5, 6});
  MeshRenderer& r = go.AddComponent<MeshRenderer>();
  EXPECT_EQ(r.mesh(), nullptr);
  EXPECT_VEC_NEAR(r.bounds().center, Vector3(4, 5, 6), 0);
  EXPECT_VEC_NEAR(r.bounds().size(), Vector3(0), 0);

  r.SetOwnMesh(&Mesh::Primitive(PrimitiveType::Capsule));  // the short content form's mesh
  EXPECT_VEC_NEAR(r.bounds().size(), Vector3(1, 2, 1), 1e-5f);
  go.AddComponent<MeshFilter>().SetMesh(PrimitiveType::Plane);  // a MeshFilter wins
  EXPECT_EQ(r.mesh(), &Mesh::Primitive(PrimitiveType::Plane));
  EXPECT_VEC_NEAR(r.bounds().size(), Vector3(10, 0, 10), 1e-5f);
}

}  // namespace
}  // namespace engine
