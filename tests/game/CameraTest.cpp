// The game camera on the first level: its asset's pose lookup, the Start pose at the scene start
// and the tween to Connect at the level start, the close-in and the flight follow with their eased
// speeds, the fall follow that sets off slow motion once, and bad commands and content.
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "framework/ui/StartMenu.h"
#include "game/camera/CameraData.h"
#include "game/camera/CameraHandler.h"
#include "game/camera/OnSetCameraPosition.h"
#include "game/camera/OnStartSlowMo.h"
#include "game/system/SystemConfigs.h"
#include "tests/game/LevelFixture.h"

#include <glm/geometric.hpp>

#include <cmath>
#include <stdexcept>

namespace GameTests {
namespace {

using Project::Scripts::Cam::CameraData;
using Project::Scripts::Cam::CameraHandler;
using Project::Scripts::Cam::CameraPositionId;
using Project::Scripts::Cam::OnSetCameraPosition;
using Project::Scripts::Cam::PositionData;
using OnStartLevel = Template::Scripts::UI::StartMenu::StartMenu::OnStartLevel;

TEST(CameraDataTest, LooksUpPosesByIdFallsBackToTheFirstAndKeepsOnePerId) {
  CameraData data;
  EXPECT_THROW((void)data.GetPosition(CameraPositionId::Start), std::out_of_range) << "no pose at all";
  data.Positions = {{CameraPositionId::Connect, {1, 0, 0}, {1, 1, 1}},
                    {CameraPositionId::Start, {2, 0, 0}, {2, 2, 2}},
                    {CameraPositionId::Connect, {3, 0, 0}, {3, 3, 3}}};
  EXPECT_EQ(data.GetPosition(CameraPositionId::Connect).Position, engine::Vector3(1, 1, 1)) << "the first of an id";
  EXPECT_EQ(data.GetPosition(CameraPositionId::Attach).Position, engine::Vector3(1, 1, 1)) << "missing: the first pose";
  data.SetPosition(CameraPositionId::Connect, {9, 0, 0}, {9, 9, 9});
  ASSERT_EQ(data.Positions.size(), 2u) << "every pose of that id is replaced";
  EXPECT_EQ(data.Positions[0].PositionId, CameraPositionId::Start);
  EXPECT_EQ(data.Positions[1], (PositionData{CameraPositionId::Connect, {9, 0, 0}, {9, 9, 9}}));
}

class CameraTest : public LevelFixture {
 protected:
  void SetUp() override {
    LevelFixture::SetUp();
    camera = &Find("/Main Camera").transform();
    handler = &Get<CameraHandler>("/Main Camera");
    data = handler->cameraData();
    ASSERT_NE(data, nullptr);
    bus->Sub<Project::Scripts::Cam::OnStartSlowMo>(listener, [this](Project::Scripts::Cam::OnStartSlowMo) {
      ++slowMos;
      slowMoFrame = engine::Time::frameCount();
    });
  }
  static float AngleBetween(const engine::Vector3& a, const engine::Vector3& b) {
    return glm::degrees(std::acos(std::clamp(glm::dot(glm::normalize(a), glm::normalize(b)), -1.f, 1.f)));
  }
  engine::Vector3 Forward() const { return camera->rotation() * engine::Vector3(0, 0, 1); }
  void Expect(const PositionData& pose, float tolerance) {
    EXPECT_LT(glm::distance(camera->position(), pose.Position), tolerance);
    EXPECT_LT(AngleBetween(Forward(), engine::math::Euler(pose.Rotation) * engine::Vector3(0, 0, 1)), 0.05f);
  }
  void Command(CameraPositionId id, bool fly = false) {
    bus->Fire(OnSetCameraPosition{.FollowFly = fly, .FollowCharacter = false, .Target = {}, .PositionID = id});
  }
  engine::Transform* camera = nullptr;
  CameraHandler* handler = nullptr;
  CameraData* data = nullptr;
  int slowMos = 0;
  long long slowMoFrame = -1;
};

TEST_F(CameraTest, StandsAtStartAndTweensToConnectOverTheConnectMoveWhenTheLevelStarts) {
  Expect(data->GetPosition(CameraPositionId::Start), 1e-4f);
  bus->Fire(OnStartLevel{});
  RunSeconds(1.f);
  const PositionData& connect = data->GetPosition(CameraPositionId::Connect);
  const float halfway = glm::distance(camera->position(), connect.Position);
  EXPECT_GT(halfway, 0.1f) << "still on the way after 1 s of 2";
  const float seconds = Project::Scripts::System::GeneralOf(*handler).CameraConnectMove;
  RunSeconds(seconds - 1.f + 2 * kDt);
  Expect(connect, 1e-3f);
}

TEST_F(CameraTest, ClosesInAtMostTheStartFlyTimeThenFollowsTheFlightWithTheSpeedStillEasing) {
  // Far from the flight place: the close-in runs, for at most HelicopterStartFlyTime (0.5 s).
  camera->SetPosition(engine::Vector3(60, 40, -30));
  const engine::Vector3 heli = Find("/Helicopter").transform().position();
  const float followSpeed = Project::Scripts::System::GeneralOf(*handler).FollowSpeed;
  Command(CameraPositionId::Attach);
  int frames = 1;  // the first step ran inside the command
  engine::Vector3 before = camera->position();
  for (int i = 0; i < 90; ++i, ++frames) {
    Frames(1);
    const engine::Vector3 now = camera->position();
    EXPECT_LE(glm::distance(before, now), kDt * handler->followSpeed() * CameraHandler::kSpeedScale + 1e-4f)
        << "never faster than the follow speed allows";
    before = now;
  }
  // One easing of the speed per frame across both routines: it was never reset.
  EXPECT_NEAR(handler->followSpeed(), followSpeed * (1 - std::pow(1 - kDt, frames)), 2e-3f);
  EXPECT_GT(handler->lookAtSpeed(), 0.f) << "the flight follow took over";
  // Left to follow, it ends up at the authored offset looking toward the watched point.
  RunSeconds(30.f);
  EXPECT_LT(glm::distance(camera->position(), heli - data->CameraMoveOffset), 0.05f);
  const engine::Vector3 watched = Find("/Stretcher").transform().position() + data->CameraRotateOffset;
  EXPECT_LT(AngleBetween(Forward(), watched - camera->position()), 0.5f);
}

TEST_F(CameraTest, TheCloseInEndsAtOnceWithinEightUnits) {
  const engine::Vector3 heli = Find("/Helicopter").transform().position();
  camera->SetPosition(heli - data->CameraMoveOffset + engine::Vector3(0, 7.5f, 0));
  Command(CameraPositionId::Attach);
  EXPECT_GT(handler->lookAtSpeed(), 0.f) << "the flight follow started inside the same call";
}

TEST_F(CameraTest, AFallFollowsTheFallingPartAndStartsSlowMotionOnceInTheSameFrame) {
  Command(CameraPositionId::Attach);
  Frames(10);
  engine::Transform& part = Find("/Character").transform();
  engine::Ref<engine::Transform> target(&part);
  const long long frame = engine::Time::frameCount();
  bus->Fire(OnSetCameraPosition{.FollowFly = false, .FollowCharacter = true, .Target = target,
                                .PositionID = CameraPositionId::Start});
  EXPECT_EQ(slowMos, 1);
  EXPECT_EQ(slowMoFrame, frame);
  const float startGap = glm::distance(camera->position(), part.position() + data->CameraCharacterMoveOffset);
  RunSeconds(8.f);
  EXPECT_EQ(slowMos, 1) << "once, at the start of the fall follow";
  const float gap = glm::distance(camera->position(), part.position() + data->CameraCharacterMoveOffset);
  EXPECT_LT(gap, startGap * 0.5f) << "closing on the falling part, not on the flight";
  EXPECT_LT(AngleBetween(Forward(), part.position() - camera->position()), 5.f);
  // The part disappearing ends the follow quietly.
  engine::Destroy(Find("/Character"));
  Frames(3);
  EXPECT_TRUE(Finite(camera->position()));
}

// A loss stops whatever flight routine runs then: the close-in, or the flight follow it handed over
// to (also when the close-in ended in its first step, inside the command), so the fall follow alone
// moves the camera.
TEST_F(CameraTest, ALossStopsTheCloseInAndTheFlightFollowWhicheverRuns) {
  struct Case {
    const char* what;
    float aboveFlightPlace;  // the camera's start, above its flight place (< 0: at the Connect pose)
    int framesBeforeLoss;
    bool flying = false;     // the fly button held: the helicopter itself sends the camera off
  };
  const Case cases[] = {
      {"close-in ended at once", 7.5f, 20},
      {"close-in ran out its time", 40.f, 60},
      {"during the close-in", 40.f, 10},
      {"in flight from the connect pose", -1.f, 180, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (&c != cases) {  // a fresh level for each case
      TearDown();
      SetUp();
      slowMos = 0;
    }
    const engine::Vector3 heli = Find("/Helicopter").transform().position();
    if (c.aboveFlightPlace >= 0)
      camera->SetPosition(heli - data->CameraMoveOffset + engine::Vector3(0, c.aboveFlightPlace, 0));
    else {
      camera->SetPosition(data->GetPosition(CameraPositionId::Connect).Position);
      camera->SetEulerAngles(data->GetPosition(CameraPositionId::Connect).Rotation);
    }
    if (c.flying)
      Fly(true);
    else
      Command(CameraPositionId::Attach);
    Frames(c.framesBeforeLoss);
    engine::Transform& part = Find("/Character").transform();
    bus->Fire(OnSetCameraPosition{.FollowFly = false, .FollowCharacter = true,
                                  .Target = engine::Ref<engine::Transform>(&part),
                                  .PositionID = CameraPositionId::Start});
    const float lookAtSpeed = handler->lookAtSpeed();
    const float startGap = glm::distance(camera->position(), part.position() + data->CameraCharacterMoveOffset);
    ASSERT_GT(startGap, 1.f);
    float gap = startGap;
    for (int second = 1; second <= 8; ++second) {
      RunSeconds(1.f);
      const float now = glm::distance(camera->position(), part.position() + data->CameraCharacterMoveOffset);
      EXPECT_LT(now, gap) << "closing on the falling part every second, at second " << second;
      gap = now;
    }
    EXPECT_LT(gap, startGap * 0.5f);
    EXPECT_LT(AngleBetween(Forward(), part.position() - camera->position()), 5.f) << "looking at the part";
    EXPECT_EQ(handler->lookAtSpeed(), lookAtSpeed) << "the flight follow no longer runs";
    EXPECT_EQ(slowMos, 1);
  }
}

TEST_F(CameraTest, AnUnknownPoseIdIsReportedAndTheCameraStays) {
  engine::log::Capture cap;
  const engine::Vector3 at = camera->position();
  Command(static_cast<CameraPositionId>(7));
  RunSeconds(0.5f);
  EXPECT_EQ(cap.count(engine::log::Level::Error, "camera position id 7"), 1);
  EXPECT_EQ(camera->position(), at);
}

TEST_F(CameraTest, AFrameSpikeWhileFollowingKeepsTheCameraFinite) {
  Command(CameraPositionId::Attach);
  Frames(5);
  Frames(1, 1.f / 3.f);
  Frames(1, 1.f / 3.f);
  Frames(5);
  EXPECT_TRUE(Finite(camera->position()));
  EXPECT_TRUE(std::isfinite(camera->rotation().w));
}

class CameraWithoutPosesTest : public LevelFixture {
 protected:
  std::vector<PositionData> saved;
};

TEST_F(CameraWithoutPosesTest, ACameraDataWithoutPosesLeavesTheCameraWhereItIsWithOneWarning) {
  auto& h = Get<CameraHandler>("/Main Camera");
  h.cameraData()->Positions.swap(saved);
  engine::log::Capture cap;
  engine::Transform& cam = Find("/Main Camera").transform();
  const engine::Vector3 at = cam.position();
  bus->Fire(OnStartLevel{});
  bus->Fire(OnSetCameraPosition{.PositionID = CameraPositionId::Attach});
  RunSeconds(1.f);
  h.cameraData()->Positions.swap(saved);  // the asset is shared by the process
  EXPECT_EQ(cam.position(), at);
  EXPECT_EQ(cap.count(engine::log::Level::Warning, "/Main Camera: CameraHandler"), 1);
}

}  // namespace
}  // namespace GameTests
