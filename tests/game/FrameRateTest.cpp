// What moves the game moves by elapsed time, not by frames: on the first level, the same game time
// at 240, 60, 30, 10 and 5 frames a second gives the same drag distance, the same rope tension after
// a drop on a connector, the same helicopter speed and climb, the same push on the stretcher, the
// height checks on whole seconds of the flight, and the start-of-flight drift over its time.
#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"
#include "engine/rope/RopeCursor.h"
#include "game/helicopter/Helicopter.h"
#include "game/stretcher/Stretcher.h"
#include "game/system/SystemConfigs.h"
#include "game/ui/OnSetTimer.h"
#include "tests/game/LevelFixture.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace GameTests {
namespace {

using Project::Scripts::Rope::RopeHandler;

class FrameRateTest : public LevelFixture, public ::testing::WithParamInterface<float> {
 protected:
  float dt() const { return GetParam(); }
  // Frames of this test's length that make up `seconds` of game time.
  void Run(float seconds) { Frames(static_cast<int>(std::lround(seconds / dt())), dt()); }
  void DragTo(Project::Scripts::Rope::RopeHead& head, const engine::Vector3& point, float seconds) {
    for (int i = 0; i < std::lround(seconds / dt()); ++i) {
      head.MoveToward(ScreenOf(engine::Vector3(point.x, head.transform().position().y, point.z)));
      Frames(1, dt());
    }
  }
  void AttachAt(Project::Scripts::Rope::RopeHead& head, Project::Scripts::Connector& c) {
    head.StartMove();
    Run(0.2f);
    DragTo(head, c.transform().position(), 1.f);
    Run(0.2f);
    head.EndMove();
  }
};

TEST_P(FrameRateTest, ADragCoversTheSameGroundInTheSameTime) {
  auto& head = HeadA();
  const auto& g = Project::Scripts::System::GeneralOf(head);
  head.StartMove();
  Frames(1, dt());
  head.transform().SetPosition(engine::Vector3(0, head.startPosition().y + g.HeadUpOffset, 2.3f));
  const engine::Vector3 from = head.transform().position();
  // Toward a point 20 units away along the ground: 0.2 s of game time covers RopeHeadSpeed × 0.2.
  DragTo(head, engine::Vector3(0, 0, 22.3f), 0.2f);
  const float covered = engine::math::Distance(head.transform().position(), from);
  EXPECT_NEAR(covered, g.RopeHeadSpeed * 0.2f, 0.05f * g.RopeHeadSpeed * 0.2f);
}

TEST_P(FrameRateTest, ADroppedRopeTightensToTheAttachStrainAndNoFurther) {
  // Dropped with rope to spare (paid out to 9 units), the rope reels in to the attach strain: the
  // same tension after the drop at any frame rate, never reeled far past it in a long frame.
  auto& head = HeadA();
  head.StartMove();
  Run(0.2f);
  DragTo(head, ConnectorA().transform().position(), 1.f);
  head.ropeHandler()->gameObject().GetComponent<engine::RopeCursor>()->ChangeLength(9.f);
  head.EndMove();
  ASSERT_EQ(head.attachedConnector(), &ConnectorA());
  Run(2.f);
  const RopeHandler& handler = *head.ropeHandler();
  EXPECT_GE(handler.RopeStrain(), RopeHandler::kAttachStrain - 0.01f);
  EXPECT_LT(handler.RopeStrain(), RopeHandler::kAttachStrain + 0.06f) << "reeled in past the attach strain";
}

TEST_P(FrameRateTest, TheHelicopterReachesTheSameSpeedAndHeight) {
  AttachAt(HeadA(), ConnectorA());
  AttachAt(HeadB(), ConnectorB());
  Run(1.5f);
  const engine::Transform& heli = Find("/Helicopter").transform();
  const float y0 = heli.position().y;
  Fly(true);
  Run(3.f);
  const auto& h = Project::Scripts::System::HelicopterOf(Get<Project::Scripts::Helicopter::Helicopter>("/Helicopter"));
  // Eased toward the held speed at HelicopterAcceleration a second: 1 − e^(−3 a) of the way.
  const float expected = h.PressedHelicopterMoveSpeed * (1.f - std::exp(-3.f * h.HelicopterAcceleration));
  const float speed = Get<Project::Scripts::Helicopter::Helicopter>("/Helicopter").speed();
  EXPECT_NEAR(speed, expected, 0.02f * h.PressedHelicopterMoveSpeed);
  // The climb integrates that speed: within a frame's climb of the same height.
  const float climbed = heli.position().y - y0;
  const float integral = h.PressedHelicopterMoveSpeed *
                         (3.f - (1.f - std::exp(-3.f * h.HelicopterAcceleration)) / h.HelicopterAcceleration);
  EXPECT_NEAR(climbed, integral, 0.05f * integral + h.PressedHelicopterMoveSpeed * dt());
}

TEST_P(FrameRateTest, AStretcherPushGivesTheSameMomentum) {
  // The stretcher alone in the air (no gravity, no drag, the character out of the way): one second
  // into its first push (every push lasts 1.5 s at least) it moves at the push's impulses over the
  // physics steps of that second, whatever the frames were.
  Find("/Character").SetActive(false);
  auto& stretcher = Get<Project::Scripts::Stretcher::Stretcher>("/Stretcher");
  engine::Rigidbody& body = *stretcher.rigidbody();
  body.SetUseGravity(false);
  body.SetDrag(0);
  body.SetAngularDrag(0);
  stretcher.transform().SetPosition(engine::Vector3(0, 40, 0));
  Frames(1, dt());
  body.SetVelocity(engine::Vector3(0.f));
  body.SetAngularVelocity(engine::Vector3(0.f));
  const engine::Vector3 right = stretcher.transform().right();
  stretcher.StartShake();
  Run(1.f);
  ASSERT_TRUE(stretcher.isShaking());
  const float force = stretcher.force();
  const float steps = 1.f / engine::Time::fixedDeltaTime();
  const float along = glm::dot(body.velocity(), right);
  EXPECT_NEAR(along, force * steps / body.mass(), force / body.mass() + 1e-3f);
}

TEST_P(FrameRateTest, TheHeightIsCheckedOnWholeSecondsOfTheFlight) {
  std::vector<float> timers;
  bus->Sub<Project::Scripts::Ui::OnSetTimer>(listener, [&](Project::Scripts::Ui::OnSetTimer s) { timers.push_back(s.Time); });
  AttachAt(HeadA(), ConnectorA());
  AttachAt(HeadB(), ConnectorB());
  Run(1.5f);
  Fly(true);
  Run(10.f + 0.5f * dt());
  EXPECT_EQ(timers.size(), 10u) << "one report a second, their lateness not adding up";
}

// The start-of-flight drift lasts its time of flight exactly, also when a frame spans its end (at
// 0.3 s frames the last frame drifted whole, 0.2 s too long: the load swung off on level 4).
class DriftTest : public FrameRateTest {};

TEST_P(DriftTest, TheStartDriftLastsItsTimeOfFlight) {
  AttachAt(HeadA(), ConnectorA());
  AttachAt(HeadB(), ConnectorB());
  Run(1.5f);
  const engine::Transform& heli = Find("/Helicopter").transform();
  const float x0 = heli.position().x;
  const auto& h = Project::Scripts::System::HelicopterOf(Get<Project::Scripts::Helicopter::Helicopter>("/Helicopter"));
  Fly(true);
  const int frames = static_cast<int>(std::lround(2.4f / dt()));
  Frames(frames, dt());
  // The game's own sum: each frame moves by its eased speed over the part of it inside the drift.
  double drift = 0;
  for (int k = 1; k <= frames; ++k) {
    const double speed = h.PressedHelicopterMoveSpeed * (1.0 - std::exp(-h.HelicopterAcceleration * k * dt()));
    const double share = std::clamp((h.ChangeDirectionTime - (k - 1) * static_cast<double>(dt())) / dt(), 0.0, 1.0);
    drift += h.PressedFlyDirection.x * speed * dt() * share;
  }
  EXPECT_NEAR(heli.position().x - x0, drift, 0.01 * std::abs(drift));
}

INSTANTIATE_TEST_SUITE_P(Rates, DriftTest, ::testing::Values(1.f / 60.f, 0.1f, 0.25f, 0.3f),
                         [](const ::testing::TestParamInfo<float>& info) {
                           return "dt_" + std::to_string(static_cast<int>(std::lround(info.param * 10000))) + "e4";
                         });

INSTANTIATE_TEST_SUITE_P(Rates, FrameRateTest, ::testing::Values(1.f / 240.f, 1.f / 60.f, 1.f / 30.f, 0.1f, 0.2f),
                         [](const ::testing::TestParamInfo<float>& info) {
                           return "dt_" + std::to_string(static_cast<int>(std::lround(info.param * 10000))) + "e4";
                         });

}  // namespace
}  // namespace GameTests
