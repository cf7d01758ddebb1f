#include "tests/engine/physics/PhysicsTestSupport.h"

#include "engine/content/Content.h"
#include "engine/content/ContentError.h"
#include "engine/content/Dump.h"
#include "engine/content/Loader.h"
#include "engine/content/Registry.h"
#include "engine/core/Scene.h"
#include "tests/support/TempContentFolder.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <limits>
#include <unistd.h>

namespace engine::testing {
namespace {

namespace fs = std::filesystem;
using content::Json;

class PhysicsContentTest : public PhysicsTest {
 protected:
  PhysicsContentTest() {
    content::RegisterContentTypes();
    physics::RegisterPhysicsTypes();
    physics::RegisterPhysicsTypes();  // idempotent
    content::InstallSceneBuilder(world);
  }
  void Write(const std::string& path, const std::string& text) { folder.Write(path, text); }
  GameObject& Find(const char* path) { return engine::testing::FindObject(world, path); }
  static Json FieldsOf(const Component& c) { return content::DumpComponent(c)["fields"]; }

  engine::testing::TempContentFolder folder{"physics-content"};
};

const char* kScene = R"({ "objects": [
  { "name": "Ground", "position": [0, -0.5, 0],
    "components": [ { "type": "BoxCollider", "size": [20, 1, 20], "material": { "asset": "materials/Ice.json" } } ] },
  { "name": "Stretcher", "position": [0, 2, 0], "layer": "RopeHead",
    "components": [
      { "type": "Rigidbody", "mass": 100, "drag": 1, "angularDrag": 2, "useGravity": true, "isKinematic": true,
        "constraints": 112, "maxAngularVelocity": 20 },
      { "type": "engine::BoxCollider", "center": [0, 0.1, 0], "size": [1, 0.2, 2.2] } ],
    "children": [
      { "name": "Connector", "position": [0, 0.3, 1],
        "components": [ { "type": "SphereCollider", "radius": 0.25, "isTrigger": true } ] } ] },
  { "name": "Arm", "position": [3, 2, 0],
    "components": [
      { "type": "Rigidbody" },
      { "type": "CapsuleCollider", "center": [0, 0, -0.2], "radius": 0.05, "height": 0.4, "direction": 2 },
      { "type": "HingeJoint", "connectedBody": { "ref": "/Stretcher" }, "anchor": [0, 0, 0.1], "axis": [1, 0, 0],
        "useLimits": true, "limits": [-10, 120], "breakForce": 5000 },
      { "type": "CharacterJoint", "enabled": false, "connectedBody": null, "lowTwistLimit": -5, "highTwistLimit": 15,
        "swing1Limit": 25, "swing2Limit": 35, "swingAxis": [0, 0, 1] },
      { "type": "FixedJoint", "enabled": false, "autoConfigureConnectedAnchor": false, "connectedAnchor": [1, 2, 3],
        "enableCollision": true } ] }
] })";

TEST_F(PhysicsContentTest, SceneFieldsReachTheComponentsAndDumpBack) {
  Write("materials/Ice.json", R"({ "type": "engine::PhysicsMaterial", "fields": { "dynamicFriction": 0.05,
      "staticFriction": 0.1, "bounciness": 0.2, "frictionCombine": "Minimum", "bounceCombine": "Maximum" } })");
  Write("scenes/physics.json", kScene);
  world.LoadSceneFileNow("scenes/physics.json");

  auto& ground = *Find("/Ground").GetComponent<BoxCollider>();
  ASSERT_NE(ground.sharedMaterial(), nullptr);
  const PhysicsMaterial& ice = *ground.sharedMaterial();
  EXPECT_FLOAT_EQ(ice.dynamicFriction(), 0.05f);
  EXPECT_FLOAT_EQ(ice.staticFriction(), 0.1f);
  EXPECT_FLOAT_EQ(ice.bounciness(), 0.2f);
  EXPECT_EQ(ice.frictionCombine(), PhysicsMaterialCombine::Minimum);
  EXPECT_EQ(ice.bounceCombine(), PhysicsMaterialCombine::Maximum);

  GameObject& stretcher = Find("/Stretcher");
  auto& rb = *stretcher.GetComponent<Rigidbody>();
  EXPECT_FLOAT_EQ(rb.mass(), 100.f);
  EXPECT_FLOAT_EQ(rb.drag(), 1.f);
  EXPECT_FLOAT_EQ(rb.angularDrag(), 2.f);
  EXPECT_TRUE(rb.isKinematic());
  EXPECT_EQ(rb.constraints(), RigidbodyConstraints::FreezeRotation);
  EXPECT_FLOAT_EQ(rb.maxAngularVelocity(), 20.f);
  auto& box = *stretcher.GetComponent<BoxCollider>();
  EXPECT_EQ(box.center(), Vector3(0, 0.1f, 0));
  EXPECT_EQ(box.size(), Vector3(1, 0.2f, 2.2f));
  auto& connector = *Find("/Stretcher/Connector").GetComponent<SphereCollider>();
  EXPECT_TRUE(connector.isTrigger());
  EXPECT_FLOAT_EQ(connector.radius(), 0.25f);
  EXPECT_EQ(connector.attachedRigidbody(), &rb);

  GameObject& arm = Find("/Arm");
  auto& cap = *arm.GetComponent<CapsuleCollider>();
  EXPECT_EQ(cap.direction(), 2);
  EXPECT_FLOAT_EQ(cap.height(), 0.4f);
  auto& hinge = *arm.GetComponent<HingeJoint>();
  EXPECT_EQ(arm.GetComponent<Joint>(), &hinge) << "the first joint, found through the base";
  EXPECT_EQ(hinge.connectedBody(), &rb);
  EXPECT_EQ(hinge.anchor(), Vector3(0, 0, 0.1f));
  EXPECT_TRUE(hinge.useLimits());
  EXPECT_EQ(hinge.limits(), (JointLimits{-10, 120}));
  EXPECT_FLOAT_EQ(hinge.breakForce(), 5000.f);
  auto& cj = *arm.GetComponent<CharacterJoint>();
  EXPECT_FALSE(cj.enabled());
  EXPECT_EQ(cj.connectedBody(), nullptr);
  EXPECT_FLOAT_EQ(cj.lowTwistLimit(), -5.f);
  EXPECT_FLOAT_EQ(cj.highTwistLimit(), 15.f);
  EXPECT_FLOAT_EQ(cj.swing1Limit(), 25.f);
  EXPECT_FLOAT_EQ(cj.swing2Limit(), 35.f);
  EXPECT_EQ(cj.swingAxis(), Vector3(0, 0, 1));
  EXPECT_TRUE(std::isinf(cj.breakForce()));
  auto& fixed = *arm.GetComponent<FixedJoint>();
  EXPECT_FALSE(fixed.autoConfigureConnectedAnchor());
  EXPECT_EQ(fixed.connectedAnchor(), Vector3(1, 2, 3));
  EXPECT_TRUE(fixed.enableCollision());

  // The dump gives the same values in the same forms.
  Json rbf = FieldsOf(rb);
  EXPECT_EQ(rbf["mass"], 100);
  EXPECT_EQ(rbf["constraints"], 112);
  EXPECT_EQ(rbf["isKinematic"], true);
  Json hf = FieldsOf(hinge);
  EXPECT_EQ(hf["limits"], Json::parse("[-10, 120]"));
  EXPECT_EQ(hf["connectedBody"], Json::parse(R"({ "ref": "/Stretcher" })"));
  EXPECT_EQ(FieldsOf(cj)["breakForce"], "Infinity");
  EXPECT_EQ(FieldsOf(ground)["material"], Json::parse(R"({ "asset": "materials/Ice.json" })"));
  EXPECT_EQ(FieldsOf(cap)["direction"], 2);

  // And the scene simulates: the arm hangs from the kinematic stretcher.
  Step(50);
  EXPECT_TRUE(hinge.isConnected());
  EXPECT_TRUE(Finite(arm.transform().position()));
}

TEST_F(PhysicsContentTest, ClonesCopyThePhysicsFields) {
  Write("scenes/physics.json", R"({ "objects": [
    { "name": "Crate", "position": [0, 5, 0], "components": [
        { "type": "Rigidbody", "mass": 7, "useGravity": false },
        { "type": "BoxCollider", "size": [2, 1, 1] } ] } ] })");
  world.LoadSceneFileNow("scenes/physics.json");
  GameObject& copy = Instantiate(Find("/Crate"), Vector3(10, 5, 0), math::Identity());
  auto* rb = copy.GetComponent<Rigidbody>();
  ASSERT_NE(rb, nullptr);
  EXPECT_FLOAT_EQ(rb->mass(), 7.f);
  EXPECT_FALSE(rb->useGravity());
  EXPECT_EQ(copy.GetComponent<BoxCollider>()->size(), Vector3(2, 1, 1));
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Vector3(10, 10, 0), Vector3(0, -1, 0), hit));
  EXPECT_EQ(hit.rigidbody, rb);
}

TEST_F(PhysicsContentTest, BadValuesAreContentErrorsOrWarnings) {
  Write("scenes/bad.json", R"({ "objects": [ { "name": "Hinge", "components": [
      { "type": "HingeJoint", "limits": "wide" } ] } ] })");
  EXPECT_THROW(world.LoadSceneFileNow("scenes/bad.json"), content::ContentError);
  Write("scenes/bad2.json", R"({ "objects": [ { "name": "Box", "components": [
      { "type": "BoxCollider", "sizes": [1, 1, 1] } ] } ] })");
  EXPECT_THROW(world.LoadSceneFileNow("scenes/bad2.json"), content::ContentError);
  // Values the physics cannot use are content errors at the value...
  Write("scenes/odd.json", R"({ "objects": [ { "name": "Feather", "components": [
      { "type": "Rigidbody", "mass": 0 } ] } ] })");
  EXPECT_THROW(world.LoadSceneFileNow("scenes/odd.json"), content::ContentError);
  Write("scenes/odd2.json", R"({ "objects": [ { "name": "Feather", "components": [
      { "type": "SphereCollider", "radius": 0 } ] } ] })");
  EXPECT_THROW(world.LoadSceneFileNow("scenes/odd2.json"), content::ContentError);
  // ...and warnings when code sets them at run time, the old value kept or the shape left out.
  Write("scenes/fine.json", R"({ "objects": [ { "name": "Feather", "components": [
      { "type": "Rigidbody", "mass": 2 }, { "type": "SphereCollider", "radius": 1 } ] } ] })");
  world.LoadSceneFileNow("scenes/fine.json");
  Step();
  log::Capture cap;
  GameObject& feather = Find("/Feather");
  feather.GetComponent<Rigidbody>()->SetMass(0);
  feather.GetComponent<SphereCollider>()->SetRadius(0);
  Step();
  EXPECT_EQ(cap.count(log::Level::Warning, "/Feather: Rigidbody mass 0"), 1);
  EXPECT_FLOAT_EQ(feather.GetComponent<Rigidbody>()->mass(), 2.f);
  EXPECT_EQ(cap.count(log::Level::Warning, "/Feather: SphereCollider has a zero or negative radius"), 1);
}

TEST(PhysicsRegistrationTest, EngineTypesIncludePhysics) {
  physics::RegisterPhysicsTypes();
  auto& r = content::ComponentRegistry::Instance();
  for (const char* name : {"Rigidbody", "BoxCollider", "SphereCollider", "CapsuleCollider", "FixedJoint", "HingeJoint",
                           "CharacterJoint"}) {
    const content::TypeEntry* e = r.Find(name, content::TypeKind::Component);
    ASSERT_NE(e, nullptr) << name;
    EXPECT_TRUE(static_cast<bool>(e->makeComponent)) << name;
  }
  const content::TypeEntry* collider = r.Find("Collider", content::TypeKind::Component);
  ASSERT_NE(collider, nullptr);
  EXPECT_FALSE(static_cast<bool>(collider->makeComponent)) << "abstract";
  EXPECT_NE(r.Find("PhysicsMaterial", content::TypeKind::Asset), nullptr);
}

}  // namespace
}  // namespace engine::testing
