// The flight on the first level, driven by the fly-button signal: the stretcher becomes the flying
// load on the ropes; the helicopter climbs fast while the button is held and slowly while it is
// released, scrolling the scenery; the level is won at the win height (once, with 22 points) or lost
// when the character's parts leave the lose volume; slow motion; the stretcher's push timing; and
// bad input (a frame-time spike, a level without a stretcher or ropes).
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Rigidbody.h"
#include "engine/rope/ParticleAttachment.h"
#include "game/camera/OnSetCameraPosition.h"
#include "game/camera/OnStartSlowMo.h"
#include "game/helicopter/Environment.h"
#include "game/helicopter/Helicopter.h"
#include "game/stretcher/CharacterHandler.h"
#include "game/stretcher/Stretcher.h"
#include "game/system/LevelHelper.h"
#include "game/ui/OnSetTimer.h"
#include "tests/game/LevelFixture.h"

#include <vector>

namespace GameTests {
namespace {

using FinishSignal = Template::Scripts::UI::WinLose::FinishLevelHandler::FinishSignal;
using Project::Scripts::Helicopter::Helicopter;
using Project::Scripts::Stretcher::Stretcher;
using Project::Scripts::System::LevelHelper;

class FlightTest : public LevelFixture {
 protected:
  void SetUp() override {
    LevelFixture::SetUp();
    bus->Sub<FinishSignal>(listener, [this](FinishSignal s) { finishes.push_back(s); });
    bus->Sub<Project::Scripts::Ui::OnSetTimer>(listener, [this](Project::Scripts::Ui::OnSetTimer s) { timers.push_back(s.Time); });
    bus->Sub<Project::Scripts::Cam::OnSetCameraPosition>(
        listener, [this](Project::Scripts::Cam::OnSetCameraPosition s) { cameras.push_back(s); });
    heli = &Find("/Helicopter").transform();
    stretcher = &Get<Stretcher>("/Stretcher");
    stretcherRef = engine::Ref<Stretcher>(stretcher);
    start = heli->position();
  }
  void AttachBoth() {
    Attach(HeadA(), ConnectorA());
    Attach(HeadB(), ConnectorB());
    RunSeconds(1.5f);  // tightened
  }
  // Runs until a finish signal or `seconds`, checking every transform stays finite.
  void RunChecked(float seconds, float dt = kDt) {
    for (int i = 0; i < std::lround(seconds / dt) && finishes.empty(); ++i) {
      Frames(1, dt);
      ASSERT_TRUE(Finite(heli->position()));
      if (stretcherRef) {
        ASSERT_TRUE(Finite(stretcherRef->transform().position()));
      }
    }
  }
  std::vector<FinishSignal> finishes;
  std::vector<float> timers;
  std::vector<Project::Scripts::Cam::OnSetCameraPosition> cameras;
  engine::Transform* heli = nullptr;
  Stretcher* stretcher = nullptr;
  engine::Ref<Stretcher> stretcherRef;
  engine::Vector3 start{0.f};
};

TEST_F(FlightTest, TheStretcherBecomesTheFlyingLoadOnTheAttachedRopes) {
  auto& headA = HeadA();
  AttachBoth();
  Fly(true);
  engine::Rigidbody& body = *stretcher->rigidbody();
  EXPECT_FLOAT_EQ(body.mass(), 100.f);
  EXPECT_FLOAT_EQ(body.drag(), 1.f);
  EXPECT_FLOAT_EQ(body.angularDrag(), 2.f);
  ASSERT_EQ(stretcher->fastened().size(), 2u);
  for (const auto& a : stretcher->fastened()) EXPECT_EQ(a->target(), &stretcher->transform());
  ASSERT_FALSE(cameras.empty());
  EXPECT_EQ(cameras.front().PositionID, Project::Scripts::Cam::CameraPositionId::Attach);
  RunChecked(4.f);
  EXPECT_GT(stretcher->transform().position().y, 2.f) << "lifted off the ground";
  EXPECT_LT(heli->position().y - stretcher->transform().position().y, 9.f) << "hangs under the ropes";
  EXPECT_EQ(headA.transform().parent(), &ConnectorA().transform()) << "the head rides on its connector";
}

TEST_F(FlightTest, ClimbsFastWhileHeldAndSlowlyWhileReleasedScrollingTheScenery) {
  AttachBoth();
  auto& scenery = Find("/Scenery").transform();
  const float z0 = scenery.position().z;
  Fly(true);
  RunChecked(5.f);
  const float heldClimb = heli->position().y - start.y;
  EXPECT_GT(heldClimb, 20.f);
  // Drift at −0.3 × speed while the speed eases from 0 toward 8 over the first second: −0.3 × 8/e.
  EXPECT_NEAR(heli->position().x - start.x, -0.3f * 8.f / std::exp(1.f), 0.15f) << "the start drift lasts ChangeDirectionTime";
  EXPECT_LT(scenery.position().z - z0, -150.f) << "held: 40 units/s";
  Fly(false);
  RunChecked(4.f);  // the speed eases down toward 2
  const float y1 = heli->position().y, s1 = scenery.position().z;
  RunChecked(2.f);
  EXPECT_LT(heli->position().y - y1, 2.f * 2.f * 1.5f);
  EXPECT_NEAR(scenery.position().z - s1, -20.f, 1.f) << "released: 10 units/s";
  EXPECT_NEAR(heli->eulerAngles().x, 5.f, 2.f) << "leans toward FreeRotation";
}

TEST_F(FlightTest, WonOnceAtTheWinHeightWithTheHeightStillToClimbEachSecond) {
  AttachBoth();
  Fly(true);
  RunChecked(25.f);
  ASSERT_EQ(finishes.size(), 1u);
  EXPECT_TRUE(finishes[0].IsWin);
  EXPECT_EQ(finishes[0].AmountOfPoints, 22);
  const float climbed = heli->position().y - start.y;
  EXPECT_GE(climbed, 100.f);
  ASSERT_GE(timers.size(), 10u);
  for (size_t i = 1; i < timers.size(); ++i) EXPECT_LT(timers[i], timers[i - 1]);
  EXPECT_LE(timers.back(), 8.5f) << "the last report before the win is within a second's climb";
  // Flies on; parts leaving the trigger no longer lose.
  RunSeconds(1.f);
  EXPECT_EQ(finishes.size(), 1u);
}

TEST_F(FlightTest, ABadPlacementDropsTheCharacterAndLosesInSlowMotion) {
  int slowMos = 0;
  bus->Sub<Project::Scripts::Cam::OnStartSlowMo>(listener, [&](Project::Scripts::Cam::OnStartSlowMo) { ++slowMos; });
  Attach(HeadA(), ConnectorA());  // one rope on one end
  RunSeconds(1.5f);
  Fly(true);
  RunChecked(20.f);
  ASSERT_EQ(finishes.size(), 1u);
  EXPECT_FALSE(finishes[0].IsWin);
  ASSERT_GE(cameras.size(), 2u);
  EXPECT_TRUE(cameras.back().FollowCharacter);
  ASSERT_TRUE(cameras.back().Target);
  EXPECT_NE(cameras.back().Target->gameObject().GetComponent<engine::Joint>(), nullptr);
}

TEST_F(FlightTest, LoseCountNeedsEnoughPartsOfOneCharacterOutsideAtOnce) {
  auto& helper = Get<LevelHelper>("/System");
  auto& thigh = Get<engine::Collider>("/Character/Pelvis/Thigh.L");
  auto& calf = Get<engine::Collider>("/Character/Pelvis/Thigh.L/Calf.L");
  helper.AddExitTriggerCollider(thigh);
  helper.AddExitTriggerCollider(thigh);  // the same part twice counts once
  EXPECT_TRUE(finishes.empty());
  helper.AddEnterTriggerCollider(thigh);  // back inside: no longer counted
  helper.AddExitTriggerCollider(calf);
  EXPECT_TRUE(finishes.empty());
  helper.AddExitTriggerCollider(thigh);
  ASSERT_EQ(finishes.size(), 1u);
  EXPECT_FALSE(finishes[0].IsWin);
  EXPECT_TRUE(helper.isFinished());
  EXPECT_EQ(cameras.back().Target.get(), &thigh.transform());
  helper.AddExitTriggerCollider(Get<engine::Collider>("/Character/Pelvis/Spine/Head"));
  EXPECT_EQ(finishes.size(), 1u) << "lost once";
}

TEST_F(FlightTest, SlowMotionSlowsTheHelicopterAndFreezesTheCharacterAfterThreeSeconds) {
  AttachBoth();
  Fly(true);
  RunChecked(3.f);
  bus->Fire(Project::Scripts::Cam::OnStartSlowMo{});
  auto& helicopter = Get<Helicopter>("/Helicopter");
  EXPECT_FLOAT_EQ(helicopter.timeFactor(), 0.05f);
  EXPECT_FLOAT_EQ(stretcher->rigidbody()->drag(), 10.f);
  const float y0 = heli->position().y;
  RunSeconds(1.f);
  EXPECT_LT(heli->position().y - y0, 8.f * 0.05f * 1.2f);
  auto bodies = Find("/Character").GetComponentsInChildren<engine::Rigidbody>();
  for (auto* b : bodies) EXPECT_FALSE(b->isKinematic());
  RunSeconds(2.1f);
  for (auto* b : bodies) EXPECT_TRUE(b->isKinematic()) << b->gameObject().path();
  Fly(true);  // a fly signal after slow motion puts the flight values back
  EXPECT_FLOAT_EQ(stretcher->rigidbody()->drag(), 1.f);
}

TEST_F(FlightTest, EachReleaseSwingsRightThenLeftForTwoPushesAndAPressStopsIt) {
  AttachBoth();
  Fly(true);
  RunSeconds(1.2f);  // past the start-of-flight phase
  Fly(false);
  EXPECT_TRUE(stretcher->isShaking());
  RunSeconds(2.9f);
  EXPECT_TRUE(stretcher->isShaking()) << "two pushes of 1.5 s at least";
  RunSeconds(2.2f);
  EXPECT_FALSE(stretcher->isShaking()) << "two pushes of 2.5 s at most";
  Fly(false);
  EXPECT_TRUE(stretcher->isShaking());
  Fly(true);
  EXPECT_FALSE(stretcher->isShaking());
}

TEST_F(FlightTest, AFrameSpikeInTheClimbPlaysOn) {
  AttachBoth();
  Fly(true);
  RunChecked(3.f);
  Frames(1, 1.f / 3.f);
  RunChecked(3.f);
  for (auto* t : Find("/Character").GetComponentsInChildren<engine::Transform>()) ASSERT_TRUE(Finite(t->position()));
  EXPECT_GT(stretcher->transform().position().y, 5.f) << "still carried";
}

TEST_F(FlightTest, ALevelWithoutStretcherOrRopesStillFlies) {
  world->Destroy(Find("/Stretcher"));
  world->Destroy(Find("/Helicopter/Hooks"));
  Frames(1);
  Fly(true);
  RunChecked(3.f);
  EXPECT_GT(heli->position().y - start.y, 10.f);
  Fly(false);
  RunChecked(1.f);
}

}  // namespace
}  // namespace GameTests
