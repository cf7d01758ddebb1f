// Transform math in the engine's conventions: nested rotations, non-uniform scales, Euler angles
// applied Z, then X, then Y, and reparenting that keeps the world placement.
#include "engine/core/World.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace engine;

namespace {

void ExpectVec(const Vector3& a, const Vector3& b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

TEST(EulerTest, AxesAndOrderOfApplication) {
  // Left-handed, Y up: yaw +90 turns forward to the right; pitch +90 turns forward down.
  ExpectVec(math::Euler(0, 90, 0) * Vector3(0, 0, 1), {1, 0, 0});
  ExpectVec(math::Euler(90, 0, 0) * Vector3(0, 0, 1), {0, -1, 0});
  ExpectVec(math::Euler(0, 0, 90) * Vector3(1, 0, 0), {0, 1, 0});
  // Z first, then X, then Y.
  Quaternion composed = math::AngleAxis(30, {0, 1, 0}) * math::AngleAxis(20, {1, 0, 0}) * math::AngleAxis(10, {0, 0, 1});
  Quaternion e = math::Euler(20, 30, 10);
  EXPECT_NEAR(std::abs(glm::dot(composed, e)), 1.f, 1e-6);
}

TEST(EulerTest, RoundTrips) {
  const Vector3 cases[] = {{0, 0, 0},     {20, 0, 0},    {10, 20, 30},  {350, 10, 5},  {45, 135, 270},
                           {89, 10, 20},  {271, 5, 300}, {0, 359, 1},   {30, 200, 100}};
  for (const Vector3& c : cases) {
    Vector3 back = math::EulerAngles(math::Euler(c));
    // The same rotation, and the same angles when x is within (-90, 90).
    EXPECT_NEAR(math::Angle(math::Euler(back), math::Euler(c)), 0.f, 1e-2) << c.x << " " << c.y << " " << c.z;
    ExpectVec(back, {math::WrapDegrees(c.x), math::WrapDegrees(c.y), math::WrapDegrees(c.z)}, 2e-3f);
  }
  // Gimbal lock at x = ±90 keeps the rotation itself.
  for (float x : {90.f, -90.f}) {
    Quaternion q = math::Euler(x, 40, 15);
    EXPECT_NEAR(math::Angle(math::Euler(math::EulerAngles(q)), q), 0.f, 0.05f);
  }
}

struct TransformTest : ::testing::Test {
  World world;
};

TEST_F(TransformTest, NestedRotationsAndNonUniformScales) {
  GameObject& a = world.CreateGameObject("A");
  GameObject& b = world.CreateGameObject("B", &a.transform());
  GameObject& c = world.CreateGameObject("C", &b.transform());
  a.transform().SetLocalPosition({1, 2, 3});
  a.transform().SetLocalEulerAngles({0, 90, 0});
  a.transform().SetLocalScale({2, 1, 1});
  b.transform().SetLocalPosition({0, 0, 1});
  b.transform().SetLocalEulerAngles({90, 0, 0});
  c.transform().SetLocalPosition({0, 1, 0});

  // A maps local (x, y, z) to (z, y, -2x) + (1, 2, 3).
  ExpectVec(b.transform().position(), {2, 2, 3});
  ExpectVec(a.transform().TransformPoint({1, 0, 0}), {1, 2, 1});
  // C sits one unit up in B, whose pitch of 90 turns up into forward, which A turns to +X.
  ExpectVec(c.transform().position(), {3, 2, 3});
  ExpectVec(c.transform().forward(), math::Euler(0, 90, 0) * math::Euler(90, 0, 0) * Vector3(0, 0, 1));
  ExpectVec(c.transform().InverseTransformPoint(c.transform().TransformPoint({0.3f, -2, 5})), {0.3f, -2, 5});
  ExpectVec(a.transform().TransformVector({1, 0, 0}), {0, 0, -2});
  ExpectVec(a.transform().TransformDirection({1, 0, 0}), {0, 0, -1});
  ExpectVec(c.transform().lossyScale(), {2, 1, 1});

  // Moving the root moves everything below; world setters write through the parent chain.
  a.transform().SetPosition({0, 0, 0});
  ExpectVec(c.transform().position(), {2, 0, 0});
  c.transform().SetPosition({5, 5, 5});
  ExpectVec(c.transform().position(), {5, 5, 5});
  c.transform().SetRotation(math::Euler(0, 0, 45));
  EXPECT_NEAR(math::Angle(c.transform().rotation(), math::Euler(0, 0, 45)), 0.f, 1e-2);
}

TEST_F(TransformTest, SetParentKeepsWorldPlacementOrLocalValues) {
  GameObject& p = world.CreateGameObject("P");
  p.transform().SetPosition({10, 0, 0});
  p.transform().SetEulerAngles({0, 0, 90});
  p.transform().SetLocalScale({2, 2, 2});
  GameObject& c = world.CreateGameObject("C");
  c.transform().SetPosition({1, 2, 3});
  c.transform().SetEulerAngles({10, 20, 30});

  Vector3 pos = c.transform().position();
  Quaternion rot = c.transform().rotation();
  c.transform().SetParent(&p.transform());
  ExpectVec(c.transform().position(), pos);
  EXPECT_NEAR(math::Angle(c.transform().rotation(), rot), 0.f, 1e-2);
  ExpectVec(c.transform().lossyScale(), {1, 1, 1});
  EXPECT_EQ(world.activeScene().rootCount(), 1);

  c.transform().SetParent(nullptr, false);
  ExpectVec(c.transform().position(), c.transform().localPosition());
  ExpectVec(c.transform().localScale(), {0.5f, 0.5f, 0.5f});
  EXPECT_EQ(c.transform().GetSiblingIndex(), 1);
  c.transform().SetAsFirstSibling();
  EXPECT_EQ(world.activeScene().GetRootGameObjects().front(), &c);
}

TEST_F(TransformTest, LookAtAndLookRotation) {
  GameObject& g = world.CreateGameObject("G");
  g.transform().SetPosition({0, 0, 0});
  g.transform().LookAt(Vector3(0, 0, -5));
  ExpectVec(g.transform().forward(), {0, 0, -1});
  ExpectVec(g.transform().up(), {0, 1, 0});
  g.transform().LookAt(Vector3(0, 10, 0));  // straight up: still a valid rotation
  ExpectVec(g.transform().forward(), {0, 1, 0});
  EXPECT_NEAR(glm::length(g.transform().rotation()), 1.f, 1e-5);
}

// Invalidation stops at nodes already dirty; what is read must still follow every change above.
TEST_F(TransformTest, ChangesAboveADirtyNodeStillReachItsPlacementAndVersion) {
  std::vector<Transform*> chain;
  Transform* parent = nullptr;
  for (int i = 0; i < 6; ++i) {
    chain.push_back(&world.CreateGameObject("N", parent).transform());
    parent = chain.back();
  }
  Transform& leaf = *chain.back();
  ExpectVec(leaf.position(), {0, 0, 0});
  const std::uint32_t seen = leaf.worldVersion();
  EXPECT_EQ(leaf.worldVersion(), seen) << "no change, no new version";
  // Two changes above the leaf without a read between: the second stops at the dirty nodes.
  chain[1]->SetLocalPosition({1, 0, 0});
  chain[3]->SetLocalEulerAngles({0, 0, 90});
  chain[0]->SetLocalScale({2, 2, 2});
  chain[4]->SetLocalPosition({0, 1, 0});
  EXPECT_NE(leaf.worldVersion(), seen);
  ExpectVec(chain[4]->position(), Vector3(2, 0, 0) + math::Euler(0, 0, 90) * Vector3(0, 2, 0));
  ExpectVec(leaf.lossyScale(), {2, 2, 2});
  EXPECT_NEAR(math::Angle(leaf.rotation(), math::Euler(0, 0, 90)), 0.f, 1e-2);
  const std::uint32_t later = leaf.worldVersion();
  chain[3]->SetRotation(math::Identity());  // world-space setter on a clean chain
  chain[0]->SetPosition({0, 5, 0});             // and above it, while it is dirty
  EXPECT_NE(leaf.worldVersion(), later);
  ExpectVec(chain[4]->position(), {2, 5 + 2, 0});
  EXPECT_NEAR(math::Angle(leaf.rotation(), math::Identity()), 0.f, 1e-2);

  // Every node set in world space, root first (each reads back what it was given), then leaf first
  // (checked against a fresh chain with the same local values, which has no cache to go stale).
  for (int i = 0; i < 6; ++i) chain[static_cast<size_t>(i)]->SetPosition({float(i), 1, 0});
  for (int i = 0; i < 6; ++i) ExpectVec(chain[static_cast<size_t>(i)]->position(), {float(i), 1, 0});
  for (int i = 5; i >= 0; --i) {
    chain[static_cast<size_t>(i)]->SetPosition({float(i), 2, 1});
    chain[static_cast<size_t>(i)]->SetRotation(math::Euler(0, 10.f * float(i), 0));
  }
  Transform* fresh = nullptr;
  for (Transform* t : chain) {
    Transform& copy = world.CreateGameObject("Copy", fresh).transform();
    copy.SetLocalPosition(t->localPosition());
    copy.SetLocalRotation(t->localRotation());
    copy.SetLocalScale(t->localScale());
    ExpectVec(copy.position(), t->position());
    EXPECT_NEAR(math::Angle(copy.rotation(), t->rotation()), 0.f, 1e-2);
    fresh = &copy;
  }
}

TEST(SpaceTest, RotationSpacesHaveTheirContentValues) {
  static_assert(static_cast<int>(Transform::Space::World) == 0);
  static_assert(static_cast<int>(Transform::Space::Self) == 1);
  World world;
  Transform& t = world.CreateGameObject("T").transform();
  t.SetRotation(math::Euler(0, 90, 0));
  t.Translate({0, 0, 1}, Transform::Space::World);
  ExpectVec(t.position(), {0, 0, 1});
  t.Translate({0, 0, 1});  // self by default: forward is +X
  ExpectVec(t.position(), {1, 0, 1});
}

}  // namespace
