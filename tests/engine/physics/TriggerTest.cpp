#include "tests/engine/physics/PhysicsTestSupport.h"

#include <gmock/gmock.h>

#include <functional>
#include <stdexcept>

namespace engine::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

std::vector<std::string> g_events;

// Records "<object> enter|exit <other collider's object>" and runs an optional reaction.
class TriggerLog : public Behaviour {
 public:
  std::function<void(Collider&)> onEnter, onExit;

 protected:
  void OnTriggerEnter(Collider& other) override {
    g_events.push_back(gameObject().name() + " enter " + other.gameObject().name());
    if (onEnter) onEnter(other);
  }
  void OnTriggerExit(Collider& other) override {
    g_events.push_back(gameObject().name() + " exit " + other.gameObject().name());
    if (onExit) onExit(other);
  }
};

class TriggerTest : public PhysicsTest {
 protected:
  TriggerTest() { g_events.clear(); }
  // A static trigger box of size 4 around the origin, made first so that it reports first.
  TriggerLog& Zone() {
    auto& box = StaticBox("Zone", Vector3(0.f), Vector3(4.f));
    box.SetIsTrigger(true);
    return box.gameObject().AddComponent<TriggerLog>();
  }
  // A sphere body without gravity at x, moving along +X at `speed`.
  Rigidbody& Ball(const std::string& name, float x, float speed = 0.f) {
    GameObject& go = Make(name, Vector3(x, 0, 0));
    go.AddComponent<SphereCollider>().SetRadius(0.5f);
    go.AddComponent<TriggerLog>();
    auto& rb = go.AddComponent<Rigidbody>();
    rb.SetUseGravity(false);
    rb.SetVelocity(Vector3(speed, 0, 0));
    return rb;
  }
};

TEST_F(TriggerTest, EnterAndExitOncePerPairToBothObjects) {
  Zone();
  Ball("Ball", -6.f, 5.f);
  Step(150);  // 15 units: through the zone and out
  EXPECT_THAT(g_events, ElementsAre("Zone enter Ball", "Ball enter Zone", "Zone exit Ball", "Ball exit Zone"));
}

TEST_F(TriggerTest, OverlapsPresentAtStartAreEnteredAtTheFirstStep) {
  Zone();
  Ball("Inside", 1.f);
  EXPECT_THAT(g_events, IsEmpty());
  Step();
  EXPECT_THAT(g_events, ElementsAre("Zone enter Inside", "Inside enter Zone"));
  Step(10);
  EXPECT_EQ(g_events.size(), 2u);
}

// Disabled, deactivated or destroyed while inside: the exit comes at once (a destroy's at the end
// of the frame, when it happens), and only once.
TEST_F(TriggerTest, ExitIsReportedWhenAColliderLeavesTheSimulation) {
  struct Case {
    const char* name;
    std::function<void(Rigidbody&)> remove;
    bool immediate;
    std::vector<std::string> events;
  };
  const std::vector<Case> cases = {
      {"Disabled", [](Rigidbody& b) { b.GetComponent<Collider>()->SetEnabled(false); }, true,
       {"Zone exit Disabled", "Disabled exit Zone"}},
      {"Deactivated", [](Rigidbody& b) { b.gameObject().SetActive(false); }, true, {"Zone exit Deactivated"}},
      {"Destroyed", [](Rigidbody& b) { Destroy(b.gameObject()); }, false, {"Zone exit Destroyed"}},
      {"ZoneOff", nullptr, true, {"Zone exit ZoneOff", "ZoneOff exit Zone"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TriggerLog& zone = Zone();
    Ref<Rigidbody> ball(&Ball(c.name, 0.f));
    Step();
    g_events.clear();
    if (c.remove) {
      c.remove(*ball);
    } else {
      zone.GetComponent<Collider>()->SetEnabled(false);  // the trigger itself goes
    }
    if (c.immediate) {
      EXPECT_THAT(g_events, ::testing::ElementsAreArray(c.events));
    }
    Step(3);
    EXPECT_THAT(g_events, ::testing::ElementsAreArray(c.events));
    Destroy(zone.gameObject());
    if (ball) Destroy(ball->gameObject());
    Step();
    g_events.clear();
  }
}

TEST_F(TriggerTest, ReenablingAColliderEntersAgain) {
  Zone();
  Rigidbody& ball = Ball("Ball", 0.f);
  Step();
  ball.GetComponent<Collider>()->SetEnabled(false);
  Step();
  ball.GetComponent<Collider>()->SetEnabled(true);
  Step();
  EXPECT_THAT(g_events, ElementsAre("Zone enter Ball", "Ball enter Zone", "Zone exit Ball", "Ball exit Zone", "Zone enter Ball",
                                    "Ball enter Zone"));
}

TEST_F(TriggerTest, CallbacksMayDestroyOrDeactivateObjects) {
  TriggerLog& zone = Zone();
  Ref<Rigidbody> doomed(&Ball("Doomed", -3.f, 10.f));
  Rigidbody& hidden = Ball("Hidden", 3.f, -10.f);
  zone.onEnter = [](Collider& other) {
    if (other.gameObject().name() == "Doomed") Destroy(other.gameObject());
    if (other.gameObject().name() == "Hidden") other.gameObject().SetActive(false);
  };
  Step(5);
  EXPECT_FALSE(static_cast<bool>(doomed));
  EXPECT_FALSE(hidden.gameObject().activeSelf());
  // The deactivated ball leaves at once, inside the callback; its own behaviours are off by then.
  // The destroyed one gets its enter (destroying waits for the end of the frame), then leaves.
  EXPECT_THAT(g_events, ElementsAre("Zone enter Doomed", "Doomed enter Zone", "Zone enter Hidden", "Zone exit Hidden",
                                    "Zone exit Doomed"));
  Step(5);
  EXPECT_EQ(g_events.size(), 5u);
}

TEST_F(TriggerTest, ACompoundChildsTriggerReportsToTheBodysObjectToo) {
  auto& wall = StaticBox("Wall", Vector3(3, 0, 0), Vector3(1.f));
  wall.gameObject().AddComponent<TriggerLog>();
  GameObject& root = Make("Carrier", Vector3(0, 0, 0));
  root.AddComponent<TriggerLog>();
  auto& rb = root.AddComponent<Rigidbody>();
  rb.SetIsKinematic(true);
  GameObject& sensor = Make("Sensor", Vector3(0, 0, 0), &root.transform());
  auto& box = sensor.AddComponent<BoxCollider>();
  box.SetIsTrigger(true);
  sensor.AddComponent<TriggerLog>();
  Step();
  EXPECT_THAT(g_events, IsEmpty());
  root.transform().SetPosition(Vector3(2.5f, 0, 0));  // moved by code, as a tween would
  Step();
  EXPECT_THAT(g_events, ElementsAre("Wall enter Sensor", "Sensor enter Wall", "Carrier enter Wall"));
}

// Deep inside, across a face, just outside (also by a millimetre), a centre inside with the shape
// reaching beyond, and in a turned zone (inside the unturned box's bounds but outside the turned box):
// an overlap is reported exactly when the shapes overlap.
TEST_F(TriggerTest, OverlapFollowsTheShapesWhereverTheyLieInTheZone) {
  struct Case {
    const char* name;
    float zoneTurn;  // degrees about Y
    Vector3 position;
    float radius;
    bool overlaps;
  };
  const std::vector<Case> cases = {
      {"Deep", 0.f, Vector3(0.f), 0.5f, true},
      {"AcrossAFace", 0.f, Vector3(2.3f, 0, 0), 0.5f, true},
      {"JustOutside", 0.f, Vector3(2.6f, 0, 0), 0.5f, false},
      {"AMillimetreApart", 0.f, Vector3(2.501f, 0, 0), 0.5f, false},
      {"CentreOnAFace", 0.f, Vector3(2.f, 0, 0), 0.5f, true},
      {"CentreInsideShapeBeyondTheBox", 0.f, Vector3(1.f, 0, 0), 2.5f, true},
      {"CentreInsideTheTurnedBoxShapeBeyond", 45.f, Vector3(1.2f, 0, 0.f), 1.5f, true},
      {"OutsideTheTurnedBox", 45.f, Vector3(1.7f, 0, 1.7f), 0.1f, false},
      {"InsideTheTurnedBox", 45.f, Vector3(1.2f, 0, 0.f), 0.1f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TriggerLog& zone = Zone();
    zone.transform().SetEulerAngles(Vector3(0, c.zoneTurn, 0));
    Rigidbody& ball = Ball(c.name, 0.f);
    ball.GetComponent<SphereCollider>()->SetRadius(c.radius);
    ball.transform().SetPosition(c.position);
    Step();
    if (c.overlaps)
      EXPECT_THAT(g_events, ElementsAre(std::string("Zone enter ") + c.name, std::string(c.name) + " enter Zone"));
    else
      EXPECT_THAT(g_events, IsEmpty());
    Destroy(zone.gameObject());
    Destroy(ball.gameObject());
    Step();
    g_events.clear();
  }
}

// A body of two spheres, both inside, then moved so that one leaves: only that one exits.
TEST_F(TriggerTest, EachPartOfACompoundBodyEntersAndLeavesOnItsOwn) {
  Zone();
  GameObject& pair = Make("Pair");
  pair.AddComponent<Rigidbody>().SetIsKinematic(true);
  for (float x : {-1.f, 1.f}) {
    GameObject& part = Make(x < 0 ? "Left" : "Right", Vector3(x, 0, 0), &pair.transform());
    part.AddComponent<SphereCollider>().SetRadius(0.5f);
  }
  Step();
  EXPECT_THAT(g_events, ElementsAre("Zone enter Left", "Zone enter Right"));
  g_events.clear();
  pair.transform().SetPosition(Vector3(1.8f, 0, 0));  // Right's sphere now lies beyond x = 2.3
  Step();
  EXPECT_THAT(g_events, ElementsAre("Zone exit Right"));
  g_events.clear();
  Step(3);
  EXPECT_THAT(g_events, IsEmpty());
}

TEST_F(TriggerTest, TwoStaticCollidersNeverReport) {
  Zone();
  auto& box = StaticBox("Crate", Vector3(1, 0, 0), Vector3(1.f));
  box.gameObject().AddComponent<TriggerLog>();
  Step(3);
  EXPECT_THAT(g_events, IsEmpty());
  // A kinematic body counts: a dragged rope head meets a static connector.
  Rigidbody& head = box.gameObject().AddComponent<Rigidbody>();
  head.SetIsKinematic(true);
  Step();
  EXPECT_THAT(g_events, ElementsAre("Zone enter Crate", "Crate enter Zone"));
}

TEST_F(TriggerTest, TriggersMeetTriggersAndRespectTheLayerMatrix) {
  Zone();
  Rigidbody& probe = Ball("Probe", 0.f);
  probe.GetComponent<Collider>()->SetIsTrigger(true);
  Rigidbody& head = Ball("Head", 0.8f);
  head.gameObject().SetLayer(kRopeHeadLayer);  // ignores Default
  Step();
  EXPECT_THAT(g_events, ElementsAre("Zone enter Probe", "Probe enter Zone"));
  g_events.clear();
  // Back on a colliding layer, the head enters at the next step.
  head.gameObject().SetLayer(0);
  Step();
  EXPECT_THAT(g_events, ElementsAre("Zone enter Head", "Head enter Zone", "Probe enter Head", "Head enter Probe"));
}

TEST_F(TriggerTest, AThrowingCallbackIsLoggedAndOthersStillRun) {
  TriggerLog& zone = Zone();
  zone.onEnter = [](Collider&) { throw std::runtime_error("boom"); };
  Ball("Ball", 0.f);
  log::Capture cap;
  Step();
  EXPECT_EQ(cap.count(log::Level::Error, "OnTriggerEnter: boom"), 1);
  EXPECT_THAT(g_events, ElementsAre("Zone enter Ball", "Ball enter Zone"));
}

TEST_F(TriggerTest, UnloadingTheSceneReportsNoExits) {
  Zone();
  Ball("Ball", 0.f);
  Step();
  g_events.clear();
  world.SetSceneBuilder([](Scene&) {});
  world.LoadSceneFileNow("scenes/empty.json");
  EXPECT_THAT(g_events, IsEmpty());
  EXPECT_EQ(physicsWorld().sceneWorldCount(), 0);
  Step();
}

}  // namespace
}  // namespace engine::testing
