#include "tests/engine/physics/PhysicsTestSupport.h"

#include "engine/content/Content.h"
#include "engine/content/Loader.h"
#include "engine/content/Registry.h"

#include <algorithm>
#include <filesystem>

namespace engine::testing {
namespace {

class JointTest : public PhysicsTest {
 protected:
  // A kinematic post at the origin to hang things from.
  Rigidbody& Post() {
    Rigidbody& post = DynamicBox("Post", Vector3(0.f), Vector3(0.2f));
    post.SetIsKinematic(true);
    return post;
  }
  // A bar of length 2 along +Z from the origin, hinged at the origin about `axis`.
  HingeJoint& HingedBar(const Vector3& axis, bool limits, float min, float max) {
    Rigidbody& post = Post();
    GameObject& bar = Make("Bar", Vector3(0, 0, 0));
    auto& box = bar.AddComponent<BoxCollider>();
    box.SetCenter(Vector3(0, 0, 1.1f));
    box.SetSize(Vector3(0.1f, 0.1f, 1.8f));
    auto& rb = bar.AddComponent<Rigidbody>();
    rb.SetDrag(2.f);
    rb.SetAngularDrag(2.f);
    auto& hinge = bar.AddComponent<HingeJoint>();
    hinge.SetConnectedBody(&post);
    hinge.SetAxis(axis);
    hinge.SetUseLimits(limits);
    hinge.SetLimits({min, max});
    return hinge;
  }
  // World height of the bar's far end.
  float BarEndY() {
    GameObject* bar = world.activeScene().FindByPath("/Bar");
    return bar->transform().TransformPoint(Vector3(0, 0, 2)).y;
  }
};

TEST_F(JointTest, HingeSwingsAboutItsAxisAndStopsAtItsLimits) {
  struct Case {
    Vector3 axis;
    bool limits;
    float min, max;
    float angle;  // where it comes to rest, degrees
  };
  // Gravity turns a bar along +Z about +X by a positive angle (downward).
  const Case cases[] = {
      {{1, 0, 0}, true, -20, 30, 30},
      {{-1, 0, 0}, true, -20, 30, -20},
      {{1, 0, 0}, true, 10, 45, 45},
      {{1, 0, 0}, false, 0, 0, 90},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "axis x " << c.axis.x << " limits " << c.min << ".." << c.max);
    HingeJoint& hinge = HingedBar(c.axis, c.limits, c.min, c.max);
    Step(250);
    EXPECT_NEAR(hinge.angle(), c.angle, 3.f);
    float a = std::abs(c.angle) * math::Deg2Rad;
    EXPECT_NEAR(BarEndY(), -2.f * std::sin(a), 0.1f);
    GameObject* bar = world.activeScene().FindByPath("/Bar");
    EXPECT_VEC_NEAR(bar->transform().position(), Vector3(0.f), 0.01f) << "the pivot holds";
    Destroy(*bar);
    Destroy(*world.activeScene().FindByPath("/Post"));
    Step();
  }
}

TEST_F(JointTest, FixedJointHoldsTwoBodiesTogetherAsTheyFall) {
  Ground();
  Rigidbody& a = DynamicBox("A", Vector3(0, 3, 0));
  Rigidbody& b = DynamicBox("B", Vector3(1.2f, 3.3f, 0), Vector3(0.5f), 5.f);
  auto& joint = b.gameObject().AddComponent<FixedJoint>();
  joint.SetConnectedBody(&a);
  a.SetAngularVelocity(Vector3(0, 2, 1));
  Vector3 offset = glm::inverse(a.transform().rotation()) * (b.transform().position() - a.transform().position());
  for (int i = 0; i < 150; ++i) {
    Step();
    Vector3 now = glm::inverse(a.transform().rotation()) * (b.transform().position() - a.transform().position());
    ASSERT_LT(glm::length(now - offset), 0.03f) << "step " << i;
  }
  EXPECT_TRUE(joint.isConnected());
  EXPECT_LT(a.transform().position().y, 1.5f) << "they fell together";
}

TEST_F(JointTest, CharacterJointLimitsSwing) {
  Rigidbody& post = Post();
  GameObject& limb = Make("Limb", Vector3(0.f));
  auto& cap = limb.AddComponent<CapsuleCollider>();
  cap.SetDirection(2);
  cap.SetRadius(0.1f);
  cap.SetHeight(1.6f);
  cap.SetCenter(Vector3(0, 0, 1.f));
  auto& rb = limb.AddComponent<Rigidbody>();
  rb.SetAngularDrag(2.f);
  auto& joint = limb.AddComponent<CharacterJoint>();
  joint.SetConnectedBody(&post);
  joint.SetAxis(Vector3(0, 0, 1));     // twist along the limb
  joint.SetSwingAxis(Vector3(1, 0, 0));  // swing1: up and down
  joint.SetSwing1Limit(25.f);
  joint.SetSwing2Limit(25.f);
  Step(250);
  Vector3 dir = limb.transform().rotation() * Vector3(0, 0, 1);
  float below = std::asin(std::clamp(-dir.y, -1.f, 1.f)) * math::Rad2Deg;
  EXPECT_NEAR(below, 25.f, 4.f);
  EXPECT_VEC_NEAR(limb.transform().position(), Vector3(0.f), 0.01f);
}

TEST_F(JointTest, AJointWithoutConnectedBodyHoldsToTheWorldWithAWarning) {
  GameObject& lamp = Make("Lamp", Vector3(0, 5, 0));
  lamp.AddComponent<SphereCollider>().SetCenter(Vector3(0, -1, 0));
  lamp.AddComponent<Rigidbody>();
  log::Capture cap;
  auto& joint = lamp.AddComponent<CharacterJoint>();
  joint.SetSwing1Limit(80.f);
  joint.SetSwing2Limit(80.f);
  Step(100);
  EXPECT_EQ(cap.count(log::Level::Warning, "/Lamp: CharacterJoint has no connected body"), 1);
  EXPECT_VEC_NEAR(lamp.transform().position(), Vector3(0, 5, 0), 0.01f);
  EXPECT_EQ(joint.connectedAnchor(), Vector3(0, 5, 0)) << "the world anchor is where the joint was made";
}

TEST_F(JointTest, BadJointSetupsAreWarnedAboutNamingTheObject) {
  log::Capture cap;
  GameObject& loose = Make("Loose", Vector3(0, 5, 0));
  auto& hinge = loose.AddComponent<HingeJoint>();
  Rigidbody& self = DynamicBox("Selfish", Vector3(3, 5, 0));
  self.gameObject().AddComponent<FixedJoint>().SetConnectedBody(&self);
  Step(50);
  EXPECT_EQ(cap.count(log::Level::Warning, "/Loose: HingeJoint needs a Rigidbody on its object"), 1);
  EXPECT_EQ(cap.count(log::Level::Warning, "/Selfish: FixedJoint is connected to its own Rigidbody"), 1);
  EXPECT_NEAR(self.transform().position().y, 5.f, 0.01f) << "held by the world instead";
  EXPECT_FALSE(hinge.isConnected());
  // A body added later makes the waiting joint work.
  loose.AddComponent<SphereCollider>().SetCenter(Vector3(0, 0, 1));
  loose.AddComponent<Rigidbody>();
  Step();
  EXPECT_TRUE(hinge.isConnected());
}

TEST_F(JointTest, AJointBreaksAboveItsBreakForce) {
  Rigidbody& post = Post();
  Rigidbody& weight = DynamicBox("Weight", Vector3(0, -1, 0), Vector3(0.5f), 50.f);
  auto& joint = weight.gameObject().AddComponent<FixedJoint>();
  joint.SetConnectedBody(&post);
  joint.SetBreakForce(100.f);  // the weight pulls with about 490 N
  log::Capture cap;
  Step(30);
  EXPECT_EQ(cap.count(log::Level::Warning, "/Weight: FixedJoint broke"), 1);
  EXPECT_EQ(weight.GetComponent<Joint>(), nullptr) << "a broken joint is destroyed";
  EXPECT_LT(weight.transform().position().y, -1.5f);
  // A strong one holds.
  Rigidbody& second = DynamicBox("Second", Vector3(3, -1, 0), Vector3(0.5f), 50.f);
  auto& strong = second.gameObject().AddComponent<FixedJoint>();
  strong.SetBreakForce(5000.f);
  Step(30);
  EXPECT_NE(second.GetComponent<Joint>(), nullptr);
  EXPECT_NEAR(second.transform().position().y, -1.f, 0.02f);
}

TEST_F(JointTest, JointsSurviveTheirBodiesBeingRebuilt) {
  Rigidbody& post = Post();
  Rigidbody& bob = DynamicBox("Bob", Vector3(0, -1, 0));
  bob.gameObject().AddComponent<FixedJoint>().SetConnectedBody(&post);
  Step(10);
  // Adding a collider changes the body's centre of mass; the joint is re-made in place.
  GameObject& extra = Make("Extra", Vector3(1, -1, 0), &bob.transform());
  extra.AddComponent<SphereCollider>();
  Step(60);
  EXPECT_VEC_NEAR(bob.transform().position(), Vector3(0, -1, 0), 0.02f);
  EXPECT_TRUE(bob.GetComponent<Joint>()->isConnected());
  // Its connected body going away leaves the joint holding to the world.
  Destroy(post.gameObject());
  Step(60);
  EXPECT_VEC_NEAR(bob.transform().position(), Vector3(0, -1, 0), 0.05f);
}

// The ragdoll template of content/templates/dev, through the content layer.
class RagdollTest : public JointTest {
 protected:
  RagdollTest() {
    content::RegisterContentTypes();
    physics::RegisterPhysicsTypes();
    previous = content::ContentRoot();
    content::SetContentRoot(std::filesystem::path(HELI_SOURCE_DIR) / "content");
  }
  ~RagdollTest() override { content::SetContentRoot(previous); }
  GameObject& Spawn(const Vector3& at, const Quaternion& rot = math::Identity()) {
    GameObject& r = content::InstantiateTemplate("templates/dev/Ragdoll.json");
    r.transform().SetPositionAndRotation(at, rot);
    return r;
  }
  static std::vector<Rigidbody*> Bodies(GameObject& r) { return r.GetComponentsInChildren<Rigidbody>(); }
  static float MaxSpeed(GameObject& r) {
    float m = 0.f;
    for (Rigidbody* b : Bodies(r)) m = std::max(m, glm::length(b->velocity()));
    return m;
  }
  static bool AllFinite(GameObject& r) {
    for (Rigidbody* b : Bodies(r))
      if (!Finite(b->transform().position()) || !Finite(b->velocity())) return false;
    return true;
  }
  std::filesystem::path previous;
};

TEST_F(RagdollTest, TemplateHasElevenBodiesOfAGrownUpsMass) {
  log::Capture cap;
  GameObject& r = Spawn(Vector3(0.f));
  auto bodies = Bodies(r);
  EXPECT_EQ(bodies.size(), 11u);
  float mass = 0.f;
  for (Rigidbody* b : bodies) mass += b->mass();
  EXPECT_GE(mass, 60.f);
  EXPECT_LE(mass, 70.f);
  auto joints = r.GetComponentsInChildren<Joint>();
  EXPECT_EQ(joints.size(), 10u);
  for (Joint* j : joints) EXPECT_NE(j->connectedBody(), nullptr) << j->gameObject().path();
  EXPECT_EQ(r.GetComponentsInChildren<CharacterJoint>().size(), 6u);
  EXPECT_EQ(r.GetComponentsInChildren<HingeJoint>().size(), 4u);
  Step();
  EXPECT_EQ(cap.count(log::Level::Warning, ""), 0) << "the template loads without a warning";
}

TEST_F(RagdollTest, LiesStillOnABoxGround) {
  Ground();
  GameObject& r = Spawn(Vector3(0.f));
  std::vector<Vector3> start;
  for (Rigidbody* b : Bodies(r)) start.push_back(b->transform().position());
  Step(150);
  ASSERT_TRUE(AllFinite(r));
  EXPECT_LT(MaxSpeed(r), 0.05f);
  auto bodies = Bodies(r);
  for (size_t i = 0; i < bodies.size(); ++i)
    EXPECT_LT(glm::length(bodies[i]->transform().position() - start[i]), 0.05f) << bodies[i]->gameObject().path();
  for (Joint* j : r.GetComponentsInChildren<Joint>()) EXPECT_TRUE(j->isConnected()) << j->gameObject().path();
}

TEST_F(RagdollTest, FallsLandsAndComesToRestFinite) {
  Ground();
  // Dropped from 3 m, tumbling.
  GameObject& r = Spawn(Vector3(0, 3, 0), math::Euler(40, 30, 70));
  for (Rigidbody* b : Bodies(r)) b->SetAngularVelocity(Vector3(1, 2, 0.5f));
  float lowest = 1e9f;
  for (int i = 0; i < 400; ++i) {
    Step();
    ASSERT_TRUE(AllFinite(r)) << "step " << i;
    for (Rigidbody* b : Bodies(r)) lowest = std::min(lowest, b->transform().position().y);
  }
  EXPECT_GT(lowest, -0.05f) << "no part sinks through the ground";
  EXPECT_LT(MaxSpeed(r), 0.2f);
  for (Rigidbody* b : Bodies(r)) EXPECT_LT(b->transform().position().y, 0.6f) << b->gameObject().path();
  // The limbs stay attached: each jointed part stays near its parent body.
  for (Joint* j : r.GetComponentsInChildren<Joint>()) {
    Vector3 anchor = j->transform().TransformPoint(j->anchor());
    Vector3 connected = j->connectedBody()->transform().TransformPoint(j->connectedAnchor());
    EXPECT_LT(glm::length(anchor - connected), 0.03f) << j->gameObject().path();
  }
}

TEST_F(RagdollTest, SlidesOffATiltedBoard) {
  Ground();
  // A kinematic board 1 m up; the ragdoll lies across it, then the board tilts by 35°.
  Rigidbody& board = DynamicBox("Board", Vector3(0, 0.95f, 0), Vector3(3, 0.1f, 2.4f));
  board.SetIsKinematic(true);
  PhysicsMaterial slick(0.2f, 0.2f, 0.f);
  board.GetComponent<Collider>()->SetSharedMaterial(&slick);
  GameObject& r = Spawn(Vector3(0, 1.0f, 0), math::Euler(0, 90, 0));
  Step(50);
  for (Rigidbody* b : Bodies(r)) EXPECT_GT(b->transform().position().y, 0.9f) << "lying on the board";
  for (int i = 0; i < 35; ++i) {
    board.MoveRotation(math::Euler(0, 0, static_cast<float>(i + 1)));
    Step();
  }
  Step(300);
  ASSERT_TRUE(AllFinite(r));
  float highest = 0.f;
  for (Rigidbody* b : Bodies(r)) highest = std::max(highest, b->transform().position().y);
  EXPECT_LT(highest, 0.6f) << "it slid off and lies on the ground";
}

}  // namespace
}  // namespace engine::testing
