#include "tests/engine/physics/PhysicsTestSupport.h"

#include "engine/core/ProjectSettings.h"

#include <gmock/gmock.h>

namespace engine::testing {
namespace {

using ::testing::ElementsAre;

class QueryTest : public PhysicsTest {
 protected:
  // Along +Z from the origin: a trigger at z 3, a box (Default) at z 6, a sphere on RopeHead at z 10.
  void Lane() {
    zone = &StaticBox("Zone", Vector3(0, 0, 3), Vector3(2, 2, 1));
    zone->SetIsTrigger(true);
    wall = &StaticBox("Wall", Vector3(0, 0, 6), Vector3(2, 2, 1));
    GameObject& h = Make("Head", Vector3(0, 0, 10));
    h.SetLayer(kRopeHeadLayer);
    head = &h.AddComponent<SphereCollider>();
  }
  static std::vector<std::string> Names(const std::vector<RaycastHit>& hits) {
    std::vector<std::string> out;
    for (auto& h : hits) out.push_back(h.collider->name());
    return out;
  }
  BoxCollider* zone = nullptr;
  BoxCollider* wall = nullptr;
  SphereCollider* head = nullptr;
};

TEST_F(QueryTest, RaycastReportsPointNormalAndDistanceOfEachShape) {
  StaticBox("Box", Vector3(0, 0, 5), Vector3(1, 1, 1));
  auto& sphere = Make("Sphere", Vector3(4, 0, 5)).AddComponent<SphereCollider>();
  sphere.SetRadius(1.f);
  auto& capsule = Make("Capsule", Vector3(8, 0, 5)).AddComponent<CapsuleCollider>();
  capsule.SetRadius(0.5f);
  capsule.SetHeight(3.f);
  capsule.SetDirection(2);  // along Z: the ray meets its cap
  GameObject& tilted = Make("Tilted", Vector3(12, 0, 5));
  tilted.transform().SetRotation(math::Euler(0, 45, 0));
  tilted.AddComponent<BoxCollider>();
  struct Case {
    float x;
    const char* name;
    float distance;
    Vector3 normal;
  };
  const float s = std::sqrt(0.5f);
  // The tilted box is met on a face near its front edge (box edges are rounded by the 4 cm margin).
  for (Case c : {Case{0, "Box", 4.5f, {0, 0, -1}}, Case{4, "Sphere", 4.f, {0, 0, -1}}, Case{8, "Capsule", 3.5f, {0, 0, -1}},
                 Case{12.2f, "Tilted", 5.2f - 0.5f / s, {s, 0, -s}}}) {
    SCOPED_TRACE(c.name);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Vector3(c.x, 0, 0), Vector3(0, 0, 2), hit));
    EXPECT_EQ(hit.collider->name(), c.name);
    EXPECT_NEAR(hit.distance, c.distance, 2e-3f);
    EXPECT_VEC_NEAR(hit.point, Vector3(c.x, 0, c.distance), 2e-3f);
    EXPECT_VEC_NEAR(hit.normal, c.normal, 1e-2f);
    EXPECT_EQ(hit.rigidbody, nullptr);
    EXPECT_EQ(hit.transform, &hit.collider->transform());
  }
  // Off a sphere's side the normal points out from its centre.
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Vector3(4.6f, 0, 0), Vector3(0, 0, 1), hit));
  Vector3 n = glm::normalize(hit.point - Vector3(4, 0, 5));
  EXPECT_VEC_NEAR(hit.normal, n, 1e-2f);
}

TEST_F(QueryTest, GroundNormalIsUpForGroundChecks) {
  Ground();
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Vector3(1.3f, 0.01f, -2.7f), Vector3(0, -1, 0), hit, 5.f));
  EXPECT_VEC_NEAR(hit.normal, Vector3(0, 1, 0), 1e-4f);
  EXPECT_NEAR(hit.distance, 0.01f, 1e-4f);
}

TEST_F(QueryTest, MaxDistanceMasksAndTriggersDecideWhatIsHit) {
  Lane();
  const int all = Physics::AllLayers;
  const int rope = LayerMask::GetMask({"RopeHead"});
  const int none = LayerMask::GetMask({"NoSuchLayer"});
  EXPECT_EQ(rope, 1 << kRopeHeadLayer);
  EXPECT_EQ(none, 0);
  using Q = QueryTriggerInteraction;
  struct Case {
    float maxDistance;
    int mask;
    Q q;
    const char* expected;  // nullptr: no hit
  };
  const Case cases[] = {
      {100, all, Q::UseGlobal, "Zone"},  {100, all, Q::Ignore, "Wall"},     {100, all, Q::Collide, "Zone"},
      {2.4f, all, Q::UseGlobal, nullptr}, {2.6f, all, Q::UseGlobal, "Zone"}, {100, rope, Q::UseGlobal, "Head"},
      {9.4f, rope, Q::UseGlobal, nullptr}, {100, none, Q::UseGlobal, nullptr},
      {100, Physics::DefaultRaycastLayers, Q::Ignore, "Wall"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "max " << c.maxDistance << " mask " << c.mask << " q " << static_cast<int>(c.q));
    RaycastHit hit;
    bool got = Physics::Raycast(Vector3(0.f), Vector3(0, 0, 1), hit, c.maxDistance, c.mask, c.q);
    EXPECT_EQ(got, c.expected != nullptr);
    if (got && c.expected) {
      EXPECT_EQ(hit.collider->name(), c.expected);
    }
    EXPECT_EQ(Physics::Raycast(Ray(Vector3(0.f), Vector3(0, 0, 1)), c.maxDistance, c.mask, c.q), got) << "the Ray form";
  }
  Physics::SetQueriesHitTriggers(false);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Vector3(0.f), Vector3(0, 0, 1), hit));
  EXPECT_EQ(hit.collider, wall);
  ASSERT_TRUE(Physics::Raycast(Vector3(0.f), Vector3(0, 0, 1), hit, 100.f, all, Q::Collide));
  EXPECT_EQ(hit.collider, zone);
}

TEST_F(QueryTest, TheIgnoreRaycastLayerIsSkippedByDefault) {
  auto& box = StaticBox("Hidden", Vector3(0, 0, 5), Vector3(1.f));
  box.gameObject().SetLayer(2);
  EXPECT_FALSE(Physics::Raycast(Vector3(0.f), Vector3(0, 0, 1)));
  EXPECT_TRUE(Physics::Raycast(Vector3(0.f), Vector3(0, 0, 1), 100.f, Physics::AllLayers));
}

TEST_F(QueryTest, RaycastAllListsEveryColliderNearestFirst) {
  Lane();
  EXPECT_THAT(Names(Physics::RaycastAll(Vector3(0.f), Vector3(0, 0, 1))), ElementsAre("Zone", "Wall", "Head"));
  EXPECT_THAT(Names(Physics::RaycastAll(Vector3(0, 0, 20), Vector3(0, 0, -1))), ElementsAre("Head", "Wall", "Zone"));
  EXPECT_THAT(Names(Physics::RaycastAll(Vector3(0.f), Vector3(0, 0, 1), 100.f, Physics::AllLayers, QueryTriggerInteraction::Ignore)),
              ElementsAre("Wall", "Head"));
  EXPECT_THAT(Names(Physics::RaycastAll(Ray(Vector3(0.f), Vector3(0, 0, 1)), 7.f)), ElementsAre("Zone", "Wall"));
  auto hits = Physics::RaycastAll(Vector3(0.f), Vector3(0, 0, 1));
  ASSERT_EQ(hits.size(), 3u);
  EXPECT_NEAR(hits[0].distance, 2.5f, 1e-3f);
  EXPECT_NEAR(hits[1].distance, 5.5f, 1e-3f);
  EXPECT_NEAR(hits[2].distance, 9.5f, 1e-3f);
}

TEST_F(QueryTest, ARayStartingInsideAColliderDoesNotHitIt) {
  Lane();
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Vector3(0, 0, 6), Vector3(0, 0, 1), hit));
  EXPECT_EQ(hit.collider, head);
  EXPECT_THAT(Names(Physics::RaycastAll(Vector3(0, 0, 3), Vector3(0, 0, 1))), ElementsAre("Wall", "Head"));
}

TEST_F(QueryTest, SphereCastTravelsUntilTheSphereTouches) {
  Lane();
  RaycastHit hit;
  ASSERT_TRUE(Physics::SphereCast(Vector3(0.f), 1.f, Vector3(0, 0, 1), hit, 100.f, Physics::AllLayers,
                                  QueryTriggerInteraction::Ignore));
  EXPECT_EQ(hit.collider, wall);
  EXPECT_NEAR(hit.distance, 4.5f, 2e-3f);
  EXPECT_NEAR(hit.point.z, 5.5f, 2e-3f);
  EXPECT_VEC_NEAR(hit.normal, Vector3(0, 0, -1), 1e-2f);
  // The picking query of the rope heads: radius 1 on the RopeHead layer.
  Ray ray(Vector3(1.3f, 0, 0), Vector3(0, 0, 1));
  EXPECT_FALSE(Physics::Raycast(ray, 100.f, LayerMask::GetMask({"RopeHead"})));
  ASSERT_TRUE(Physics::SphereCast(ray, 1.f, hit, 100.f, LayerMask::GetMask({"RopeHead"})));
  EXPECT_EQ(hit.collider, head);
  // Touching at x 0.5 + (1.3 − 0.5)… the centre is 1.3 off the axis of a 0.5 sphere: contact when
  // the centres are 1.5 apart, at z = 10 − √(1.5² − 1.3²).
  EXPECT_NEAR(hit.distance, 10.f - std::sqrt(1.5f * 1.5f - 1.3f * 1.3f), 5e-3f);
  EXPECT_FALSE(Physics::SphereCast(ray, 1.f, 5.f, LayerMask::GetMask({"RopeHead"})));
  EXPECT_TRUE(Physics::SphereCast(ray, 1.f, 10.f, LayerMask::GetMask({"RopeHead"})));
  // Triggers are hit by default.
  ASSERT_TRUE(Physics::SphereCast(Vector3(0.f), 0.5f, Vector3(0, 0, 1), hit));
  EXPECT_EQ(hit.collider, zone);
}

TEST_F(QueryTest, ASphereStartingInAColliderIgnoresIt) {
  Lane();
  RaycastHit hit;
  ASSERT_TRUE(Physics::SphereCast(Vector3(0, 0, 6.2f), 0.5f, Vector3(0, 0, 1), hit));
  EXPECT_EQ(hit.collider, head);
}

TEST_F(QueryTest, QueriesSeeCollidersMovedThisFrame) {
  auto& box = StaticBox("Box", Vector3(0, 0, 5), Vector3(1.f));
  EXPECT_TRUE(Physics::Raycast(Vector3(0.f), Vector3(0, 0, 1)));
  box.transform().SetPosition(Vector3(3, 0, 5));
  EXPECT_FALSE(Physics::Raycast(Vector3(0.f), Vector3(0, 0, 1)));
  Rigidbody& rb = DynamicBox("Kinematic", Vector3(10, 0, 5));
  rb.SetIsKinematic(true);
  Step();
  rb.transform().SetPosition(Vector3(0, 0, 5));
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Vector3(0.f), Vector3(0, 0, 1), hit));
  EXPECT_EQ(hit.rigidbody, &rb);
  EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
}

TEST_F(QueryTest, OverlapSphereAndColliderRaycast) {
  Lane();
  auto found = Physics::OverlapSphere(Vector3(0, 0, 4.5f), 1.2f);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0], zone);
  EXPECT_EQ(found[1], wall);
  EXPECT_TRUE(Physics::OverlapSphere(Vector3(0, 0, 4.5f), 1.2f, Physics::AllLayers, QueryTriggerInteraction::Ignore).size() == 1);
  // Into a kept list: the same colliders, whatever the list held before; nothing for a bad sphere.
  std::vector<Collider*> kept{head, head, head};
  Physics::OverlapSphere(Vector3(0, 0, 4.5f), 1.2f, kept);
  EXPECT_EQ(kept, found);
  Physics::OverlapSphere(Vector3(0, 0, 4.5f), 0.f, kept);
  EXPECT_TRUE(kept.empty());
  RaycastHit hit;
  // A collider's own ray sees nothing else.
  ASSERT_TRUE(head->Raycast(Ray(Vector3(0.f), Vector3(0, 0, 1)), hit, 100.f));
  EXPECT_EQ(hit.collider, head);
  EXPECT_NEAR(hit.distance, 9.5f, 1e-3f);
  EXPECT_FALSE(head->Raycast(Ray(Vector3(0.f), Vector3(0, 0, 1)), hit, 9.f));
}

TEST_F(QueryTest, DegenerateQueriesHitNothing) {
  Lane();
  RaycastHit hit;
  EXPECT_FALSE(Physics::Raycast(Vector3(0.f), Vector3(0.f), hit));
  EXPECT_FALSE(Physics::Raycast(Vector3(0.f), Vector3(0, 0, 1), hit, -1.f));
  EXPECT_FALSE(Physics::SphereCast(Vector3(0.f), 0.f, Vector3(0, 0, 1), hit));
  EXPECT_TRUE(Physics::RaycastAll(Vector3(NAN), Vector3(0, 0, 1)).empty());
}

}  // namespace
}  // namespace engine::testing
