#include "tests/engine/physics/PhysicsTestSupport.h"

namespace engine::testing {
namespace {

TEST_F(PhysicsTest, ADynamicBoxComesToRestOnAStaticGround) {
  Ground();
  Rigidbody& box = DynamicBox("Crate", Vector3(0, 3, 0), Vector3(1, 2, 1));
  Step(150);
  EXPECT_NEAR(box.transform().position().y, 1.f, 0.02f);
  EXPECT_LT(glm::length(box.velocity()), 0.05f);
  EXPECT_EQ(box.GetComponent<Collider>()->attachedRigidbody(), &box);
  EXPECT_EQ(world.FindObjectOfType<BoxCollider>()->attachedRigidbody(), nullptr) << "the ground is static";
}

TEST_F(PhysicsTest, CollidersFollowTheTransformsScale) {
  Ground();
  struct Case {
    const char* name;
    Vector3 scale;
    float restHeight;  // of the object's origin
  };
  // A box of size 1, a sphere of radius 0.5, a Y capsule of radius 0.25 and height 2.
  const Case cases[] = {{"Box", {1, 3, 1}, 1.5f}, {"Sphere", {2, 2, 2}, 1.f}, {"Capsule", {1, 0.5f, 1}, 0.5f}};
  float x = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject& go = Make(c.name, Vector3(x, 4, 0));
    x += 4;
    go.transform().SetLocalScale(c.scale);
    if (std::string(c.name) == "Box") go.AddComponent<BoxCollider>();
    if (std::string(c.name) == "Sphere") go.AddComponent<SphereCollider>();
    if (std::string(c.name) == "Capsule") {
      auto& cap = go.AddComponent<CapsuleCollider>();
      cap.SetRadius(0.25f);
      cap.SetHeight(2.f);
    }
    auto& rb = go.AddComponent<Rigidbody>();
    rb.SetConstraints(RigidbodyConstraints::FreezeRotation);
    Step(150);
    EXPECT_NEAR(go.transform().position().y, c.restHeight, 0.03f);
  }
}

TEST_F(PhysicsTest, CapsuleDirectionChoosesItsLongAxis) {
  Ground();
  for (int axis = 0; axis < 3; ++axis) {
    SCOPED_TRACE(axis);
    GameObject& go = Make("Capsule" + std::to_string(axis), Vector3(4.f * static_cast<float>(axis), 3, 0));
    auto& cap = go.AddComponent<CapsuleCollider>();
    cap.SetRadius(0.2f);
    cap.SetHeight(2.f);
    cap.SetDirection(axis);
    Bounds b = cap.bounds();
    Vector3 expected(0.2f);
    expected[axis] = 1.f;
    EXPECT_VEC_NEAR(b.extents, expected, 1e-5f);
    go.AddComponent<Rigidbody>().SetConstraints(RigidbodyConstraints::FreezeRotation);
    Step(120);
    EXPECT_NEAR(go.transform().position().y, axis == 1 ? 1.f : 0.2f, 0.03f);
  }
  log::Capture cap;
  world.FindObjectOfType<CapsuleCollider>()->SetDirection(3);
  EXPECT_EQ(cap.count(log::Level::Warning, "/Capsule0: CapsuleCollider direction 3"), 1);
}

TEST_F(PhysicsTest, BoundsAreWorldBoxesUnderTheTransform) {
  GameObject& go = Make("Thing", Vector3(1, 2, 3));
  go.transform().SetLocalScale(Vector3(2, 1, 1));
  auto& box = go.AddComponent<BoxCollider>();
  box.SetCenter(Vector3(0.5f, 0, 0));
  box.SetSize(Vector3(1, 2, 4));
  EXPECT_VEC_NEAR(box.bounds().center, Vector3(2, 2, 3), 1e-5f);
  EXPECT_VEC_NEAR(box.bounds().extents, Vector3(1, 1, 2), 1e-5f);
  go.transform().SetRotation(math::Euler(0, 90, 0));
  EXPECT_VEC_NEAR(box.bounds().extents, Vector3(2, 1, 1), 1e-4f);
  auto& sphere = go.AddComponent<SphereCollider>();
  sphere.SetRadius(1.5f);
  EXPECT_VEC_NEAR(sphere.bounds().extents, Vector3(3.f), 1e-5f) << "the largest scale axis";
}

// Colliders on the body's object and its descendants form one body; a child's own Rigidbody makes
// its colliders a body of their own.
TEST_F(PhysicsTest, ChildCollidersMoveWithTheBodyAsOneCompound) {
  GameObject& root = Make("Dumbbell", Vector3(0, 10, 0));
  Rigidbody& rb = root.AddComponent<Rigidbody>();
  rb.SetUseGravity(false);
  rb.SetAngularDrag(0.f);
  GameObject& left = Make("Left", Vector3(-1, 10, 0), &root.transform());
  GameObject& right = Make("Right", Vector3(3, 10, 0), &root.transform());
  left.AddComponent<SphereCollider>().SetRadius(0.5f);
  auto& rightSphere = right.AddComponent<SphereCollider>();
  rightSphere.SetRadius(0.5f);
  GameObject& other = Make("Loose", Vector3(0, 14, 0), &root.transform());
  Rigidbody& otherRb = other.AddComponent<Rigidbody>();
  other.AddComponent<BoxCollider>();

  EXPECT_EQ(rightSphere.attachedRigidbody(), &rb);
  EXPECT_EQ(other.GetComponent<BoxCollider>()->attachedRigidbody(), &otherRb);
  // Equal spheres: the centre of mass is half way between them.
  EXPECT_VEC_NEAR(rb.worldCenterOfMass(), Vector3(1, 10, 0), 1e-4f);

  rb.SetAngularVelocity(Vector3(0, 0, 1));
  Step(25);
  // Spun about its centre of mass by 0.5 rad; the children moved with it.
  float a = 0.5f;
  Vector3 expectedRight = Vector3(1, 10, 0) + Vector3(2 * std::cos(a), 2 * std::sin(a), 0);
  EXPECT_VEC_NEAR(right.transform().position(), expectedRight, 2e-3f);
  EXPECT_VEC_NEAR(rb.worldCenterOfMass(), Vector3(1, 10, 0), 1e-3f);

  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(expectedRight + Vector3(0, 0, -5), Vector3(0, 0, 1), hit));
  EXPECT_EQ(hit.collider, &rightSphere);
  EXPECT_EQ(hit.rigidbody, &rb);
  EXPECT_EQ(hit.transform, &root.transform());
}

// A moving body's child collider moved on the body, between frames or by a step listener inside a
// step (after the transforms were synced, before the bodies' poses are written back): the compound
// takes the new place at the next step.
TEST_F(PhysicsTest, AChildColliderMovedOnAMovingBodyTakesItsNewPlace) {
  for (const bool inStep : {false, true}) {
    SCOPED_TRACE(inStep ? "in a step" : "between frames");
    GameObject& root = Make("Carrier", Vector3(0, 10, 0));
    Rigidbody& rb = root.AddComponent<Rigidbody>();
    rb.SetUseGravity(false);
    rb.SetVelocity(Vector3(1, 0, 0));
    root.AddComponent<SphereCollider>().SetRadius(0.25f);
    GameObject& part = Make("Part", Vector3(0, 12, 0), &root.transform());
    auto& sphere = part.AddComponent<SphereCollider>();
    sphere.SetRadius(0.25f);
    Step(5);
    bool pending = inStep;
    const auto id = physicsWorld().AddStepListener(
        [&](float) {
          if (pending) part.transform().SetLocalPosition(Vector3(0, 0, 3));
          pending = false;
        },
        physics::StepPhase::BeforeBodies);
    if (!inStep) part.transform().SetLocalPosition(Vector3(0, 0, 3));
    Step(3);
    physicsWorld().RemoveStepListener(id);
    const Vector3 at = root.transform().TransformPoint(Vector3(0, 0, 3));
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(at + Vector3(0, 5, 0), Vector3(0, -1, 0), hit));
    EXPECT_EQ(hit.collider, &sphere);
    EXPECT_NEAR(hit.point.y, at.y + 0.25f, 1e-3f);
    EXPECT_FALSE(Physics::Raycast(root.transform().TransformPoint(Vector3(0, 2, 0)) + Vector3(0, 0, -5), Vector3(0, 0, 1), hit,
                                  4.f));
    Destroy(root);
    Step();
  }
}

TEST_F(PhysicsTest, DisablingOrAddingAChildColliderRebuildsTheCompound) {
  GameObject& root = Make("Body", Vector3(0, 0, 0));
  Rigidbody& rb = root.AddComponent<Rigidbody>();
  rb.SetUseGravity(false);
  GameObject& a = Make("A", Vector3(-1, 0, 0), &root.transform());
  GameObject& b = Make("B", Vector3(1, 0, 0), &root.transform());
  a.AddComponent<SphereCollider>();
  auto& sb = b.AddComponent<SphereCollider>();
  EXPECT_VEC_NEAR(rb.worldCenterOfMass(), Vector3(0, 0, 0), 1e-4f);
  sb.SetEnabled(false);
  EXPECT_VEC_NEAR(rb.worldCenterOfMass(), Vector3(-1, 0, 0), 1e-4f);
  EXPECT_FALSE(Physics::Raycast(Vector3(1, 0, -5), Vector3(0, 0, 1)));
  EXPECT_TRUE(Physics::Raycast(Vector3(-1, 0, -5), Vector3(0, 0, 1)));
  sb.SetEnabled(true);
  EXPECT_TRUE(Physics::Raycast(Vector3(1, 0, -5), Vector3(0, 0, 1)));
  // A bigger sphere shifts the centre of mass toward it (mass follows volume).
  sb.SetRadius(1.f);
  EXPECT_NEAR(rb.worldCenterOfMass().x, -1.f + 2.f * 8.f / 9.f, 1e-3f);
  // Rebuilds keep the motion.
  rb.SetVelocity(Vector3(0, 0, 2));
  b.SetActive(false);
  EXPECT_VEC_NEAR(rb.velocity(), Vector3(0, 0, 2), 1e-4f);
  Step();
  EXPECT_NEAR(a.transform().position().z, 2 * kDt, 1e-4f);
}

TEST_F(PhysicsTest, ACollidersBodyChangesWithTheHierarchy) {
  GameObject& holder = Make("Holder", Vector3(0, 5, 0));
  Rigidbody& rb = holder.AddComponent<Rigidbody>();
  rb.SetIsKinematic(true);
  GameObject& item = Make("Item", Vector3(3, 5, 0));
  auto& box = item.AddComponent<BoxCollider>();
  Step();
  EXPECT_EQ(box.attachedRigidbody(), nullptr);
  item.transform().SetParent(&holder.transform());
  EXPECT_EQ(box.attachedRigidbody(), &rb);
  Step();
  holder.transform().SetPosition(Vector3(0, 20, 0));
  Step();
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Vector3(3, 30, 0), Vector3(0, -1, 0), hit));
  EXPECT_EQ(hit.rigidbody, &rb);
  EXPECT_NEAR(hit.point.y, 20.5f, 1e-3f);
  // Without its body the collider turns static where it is.
  rb.SetEnabled(false);
  EXPECT_EQ(box.attachedRigidbody(), nullptr);
  ASSERT_TRUE(Physics::Raycast(Vector3(3, 30, 0), Vector3(0, -1, 0), hit));
  EXPECT_EQ(hit.rigidbody, nullptr);
  EXPECT_EQ(hit.collider, &box);
}

TEST_F(PhysicsTest, ZeroSizeCollidersAreWarnedAboutAndLeftOut) {
  Ground();
  log::Capture cap;
  auto& flat = StaticBox("Flat", Vector3(0, 5, 0), Vector3(2, 0, 2));
  auto& ball = Make("Ball", Vector3(5, 5, 0)).AddComponent<SphereCollider>();
  ball.SetRadius(-1.f);
  auto& pill = Make("Pill", Vector3(10, 5, 0)).AddComponent<CapsuleCollider>();
  pill.SetRadius(0.f);
  GameObject& squashed = Make("Squashed", Vector3(15, 5, 0));
  squashed.transform().SetLocalScale(Vector3(1, 0, 1));
  squashed.AddComponent<BoxCollider>();
  Rigidbody& rb = squashed.AddComponent<Rigidbody>();
  Step(3);
  EXPECT_EQ(cap.count(log::Level::Warning, "/Flat: BoxCollider has a zero or negative size"), 1);
  EXPECT_EQ(cap.count(log::Level::Warning, "/Ball: SphereCollider has a zero or negative radius"), 1);
  EXPECT_EQ(cap.count(log::Level::Warning, "/Pill: CapsuleCollider has a zero or negative radius"), 1);
  EXPECT_EQ(cap.count(log::Level::Warning, "/Squashed: BoxCollider has a zero or negative scale"), 1);
  EXPECT_FALSE(Physics::Raycast(Vector3(0, 10, 0), Vector3(0, -1, 0), 6.f));
  EXPECT_LT(rb.transform().position().y, 5.f) << "the simulation goes on";
  EXPECT_TRUE(Finite(rb.transform().position()));
  // Fixed, it takes part again.
  flat.SetSize(Vector3(2, 0.2f, 2));
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Vector3(0, 10, 0), Vector3(0, -1, 0), hit, 6.f));
  EXPECT_EQ(hit.collider, &flat);
}

// The stronger combine mode of the two materials decides.
TEST(PhysicsMaterialTest, CombineModes) {
  using C = PhysicsMaterialCombine;
  struct Case {
    C a, b;
    float expected;
  };
  for (Case c : {Case{C::Average, C::Average, 0.5f}, Case{C::Average, C::Minimum, 0.2f}, Case{C::Minimum, C::Multiply, 0.16f},
                 Case{C::Maximum, C::Minimum, 0.8f}, Case{C::Multiply, C::Average, 0.16f}})
    EXPECT_FLOAT_EQ(PhysicsMaterial::Combine(0.2f, c.a, 0.8f, c.b), c.expected)
        << static_cast<int>(c.a) << " with " << static_cast<int>(c.b);
  PhysicsMaterial m;
  m.SetBounciness(2.f);
  m.SetDynamicFriction(-1.f);
  EXPECT_FLOAT_EQ(m.bounciness(), 1.f);
  EXPECT_FLOAT_EQ(m.dynamicFriction(), 0.f);
}

TEST_F(PhysicsTest, BouncinessAndFrictionComeFromTheMaterials) {
  auto& ground = Ground();
  PhysicsMaterial bouncy(0.6f, 0.6f, 1.f);
  bouncy.SetBounceCombine(PhysicsMaterialCombine::Maximum);
  Rigidbody& ball = Make("Ball", Vector3(0, 2, 0)).AddComponent<Rigidbody>();
  ball.gameObject().AddComponent<SphereCollider>().SetSharedMaterial(&bouncy);
  Rigidbody& dull = Make("Dull", Vector3(5, 2, 0)).AddComponent<Rigidbody>();
  dull.gameObject().AddComponent<SphereCollider>();
  float maxAfterBounce = 0.f, dullMax = 0.f;
  bool bounced = false;
  for (int i = 0; i < 100; ++i) {
    Step();
    if (ball.velocity().y > 0.f) bounced = true;
    if (bounced) maxAfterBounce = std::max(maxAfterBounce, ball.transform().position().y);
    if (i > 40) dullMax = std::max(dullMax, dull.transform().position().y);
  }
  EXPECT_GT(maxAfterBounce, 1.5f) << "a bounciness of 1 returns most of the height";
  EXPECT_LT(dullMax, 0.55f) << "the default material does not bounce";

  // Ice on ice slides far; the default friction stops a box soon. Changing the shared material at
  // run time applies at once.
  PhysicsMaterial ice(0.f, 0.f, 0.f);
  ice.SetFrictionCombine(PhysicsMaterialCombine::Minimum);
  Rigidbody& skater = DynamicBox("Skater", Vector3(0, 0.5f, 10));
  Rigidbody& walker = DynamicBox("Walker", Vector3(0, 0.5f, -10));
  skater.GetComponent<Collider>()->SetSharedMaterial(&ice);
  Step(5);
  skater.SetVelocity(Vector3(3, 0, 0));
  walker.SetVelocity(Vector3(3, 0, 0));
  Step(50);
  EXPECT_GT(skater.transform().position().x, 2.8f);
  EXPECT_LT(walker.transform().position().x, 1.2f);
  ice.SetDynamicFriction(1.f);
  ice.SetStaticFriction(1.f);
  ice.SetFrictionCombine(PhysicsMaterialCombine::Maximum);
  skater.SetVelocity(Vector3(3, 0, 0));
  float x = skater.transform().position().x;
  Step(50);
  EXPECT_LT(skater.transform().position().x - x, 1.f);
  (void)ground;
}

TEST_F(PhysicsTest, StaticFrictionHoldsWhatDynamicFrictionWouldLetSlide) {
  // A slope of 20°: tan 20° ≈ 0.36. Static 0.6 holds a box at rest; with static friction as low as
  // the dynamic 0.1 it slides.
  for (float staticFriction : {0.6f, 0.1f}) {
    SCOPED_TRACE(staticFriction);
    auto& slope = StaticBox("Slope", Vector3(0, -0.5f, 0), Vector3(20, 1, 20));
    slope.transform().SetRotation(math::Euler(0, 0, 20));
    PhysicsMaterial m(0.1f, staticFriction, 0.f);
    slope.SetSharedMaterial(&m);
    Rigidbody& box = DynamicBox("Box", slope.transform().TransformPoint(Vector3(0, 1.f, 0)));
    box.transform().SetRotation(math::Euler(0, 0, 20));
    box.GetComponent<Collider>()->SetSharedMaterial(&m);
    Vector3 start = box.transform().position();
    Step(100);
    float moved = glm::length(box.transform().position() - start);
    if (staticFriction > 0.5f) {
      EXPECT_LT(moved, 0.05f);
    } else {
      EXPECT_GT(moved, 1.f);
    }
    Destroy(slope.gameObject());
    Destroy(box.gameObject());
    Step();
  }
}

TEST_F(PhysicsTest, MaterialInstancesAreTheCollidersOwn) {
  PhysicsMaterial shared(0.3f, 0.4f, 0.5f);
  auto& a = StaticBox("A", Vector3(0.f), Vector3(1.f));
  auto& b = StaticBox("B", Vector3(3, 0, 0), Vector3(1.f));
  a.SetSharedMaterial(&shared);
  b.SetSharedMaterial(&shared);
  a.material().SetBounciness(0.9f);
  EXPECT_FLOAT_EQ(a.effectiveMaterial().bounciness(), 0.9f);
  EXPECT_FLOAT_EQ(b.effectiveMaterial().bounciness(), 0.5f);
  EXPECT_FLOAT_EQ(shared.bounciness(), 0.5f);
  EXPECT_FLOAT_EQ(a.material().staticFriction(), 0.4f);
  a.SetMaterial(&shared);
  EXPECT_FLOAT_EQ(a.effectiveMaterial().bounciness(), 0.5f);
  EXPECT_EQ(StaticBox("C", Vector3(6, 0, 0), Vector3(1.f)).effectiveMaterial().dynamicFriction(), 0.6f);
}

TEST_F(PhysicsTest, IgnoredLayerPairsPassThroughEachOther) {
  Ground();
  Rigidbody& head = DynamicBox("Head", Vector3(0, 3, 0));
  head.gameObject().SetLayer(kRopeHeadLayer);  // RopeHead ignores Default (project setting)
  Rigidbody& ghost = DynamicBox("Ghost", Vector3(5, 3, 0));
  ghost.gameObject().SetLayer(kGhostLayer);
  Physics::IgnoreLayerCollision(kGhostLayer, 0);
  Rigidbody& crate = DynamicBox("Crate", Vector3(10, 3, 0));
  EXPECT_TRUE(Physics::GetIgnoreLayerCollision(0, kRopeHeadLayer));
  EXPECT_FALSE(Physics::GetIgnoreLayerCollision(kRopeHeadLayer, kGhostLayer));
  Step(60);
  EXPECT_LT(head.transform().position().y, -1.f);
  EXPECT_LT(ghost.transform().position().y, -1.f);
  EXPECT_NEAR(crate.transform().position().y, 0.5f, 0.02f);
  // Two ignoring layers meet bodies of other layers as usual.
  Physics::IgnoreLayerCollision(kGhostLayer, 0, false);
  Rigidbody& late = DynamicBox("Late", Vector3(5, 3, 0));
  late.gameObject().SetLayer(kGhostLayer);
  Step(60);
  EXPECT_NEAR(late.transform().position().y, 0.5f, 0.02f);
}

}  // namespace
}  // namespace engine::testing

namespace engine::testing {
namespace {

TEST_F(PhysicsTest, SleepingBodiesWakeWhenWhatTheyRestOnGoesOrMoves) {
  auto& shelf = StaticBox("Shelf", Vector3(0, 2, 0), Vector3(2, 0.2f, 2));
  auto& board = StaticBox("Board", Vector3(5, 2, 0), Vector3(2, 0.2f, 2));
  Rigidbody& a = DynamicBox("A", Vector3(0, 2.6f, 0));
  Rigidbody& b = DynamicBox("B", Vector3(5, 2.6f, 0));
  Step(200);
  ASSERT_TRUE(a.IsSleeping());
  ASSERT_TRUE(b.IsSleeping());
  shelf.SetEnabled(false);
  board.transform().SetPosition(Vector3(5, 1, 0));
  Step(30);
  EXPECT_LT(a.transform().position().y, 2.f) << "it falls once the shelf is gone";
  EXPECT_NEAR(b.transform().position().y, 1.6f, 0.05f) << "it falls onto the lowered board";
}

}  // namespace
}  // namespace engine::testing
