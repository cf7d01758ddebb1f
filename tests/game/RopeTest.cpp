// The rope handler and the rope heads on the first level: a dragged head keeps its travel height and
// its rope pays out when pulled taut and reels in when slack; a drop on a free connector takes it
// and tightens the rope to the attach strain; a drop elsewhere reels the rope in and sends the head
// home; the drop rules for touched connectors; the ropes system's fly-button signal.
#include "game/system/RopesSystem.h"
#include "game/system/SystemConfigs.h"
#include "game/ui/OnShowStartButton.h"
#include "tests/game/LevelFixture.h"

#include <vector>

namespace GameTests {
namespace {

using Project::Scripts::Rope::RopeHandler;
using Project::Scripts::Rope::RopeState;

class RopeTest : public LevelFixture {
 protected:
  void SetUp() override {
    LevelFixture::SetUp();
    bus->Sub<Project::Scripts::Ui::OnShowStartButton>(
        listener, [this](Project::Scripts::Ui::OnShowStartButton s) { shown.push_back(s.ShowButton); });
  }
  // The finger held over a point for a number of frames (a drag step each frame).
  void Hold(Project::Scripts::Rope::RopeHead& head, const engine::Vector3& point, int frames) {
    for (int i = 0; i < frames; ++i) {
      head.MoveToward(ScreenOf(engine::Vector3(point.x, head.transform().position().y, point.z)));
      Frames(1);
    }
  }
  std::vector<bool> shown;
};

TEST_F(RopeTest, DraggedHeadTravelsAtItsHeightPayingOutAndReelingIn) {
  auto& head = HeadA();
  RopeHandler& handler = *head.ropeHandler();
  const float travelY = head.startPosition().y + 1.7f;
  const float rest0 = handler.rope()->restLength();

  head.StartMove();
  EXPECT_EQ(handler.State(), RopeState::Move);
  EXPECT_TRUE(head.Rigidbody()->isKinematic());
  // Away from the helicopter: the rope is pulled taut and pays out.
  Hold(head, engine::Vector3(0, 0, 8), 40);
  EXPECT_NEAR(head.transform().position().y, travelY, 1e-3f);
  const float paidOut = handler.rope()->restLength();
  EXPECT_GT(paidOut, rest0 + 1.f);
  EXPECT_LT(handler.RopeStrain(), 1.25f) << "paying out keeps up with the drag";
  // Back under the helicopter: the rope sags and reels in.
  Hold(head, engine::Vector3(0, 0, 0.6f), 90);
  EXPECT_LT(handler.rope()->restLength(), paidOut - 1.f);
  EXPECT_NEAR(head.transform().position().y, travelY, 1e-3f);
  EXPECT_GE(handler.RopeStrain(), 1.04f) << "reeled in to the hold band";
}

TEST_F(RopeTest, DropOnAFreeConnectorTakesItAndTightensTheRope) {
  auto& head = HeadA();
  RopeHandler& handler = *head.ropeHandler();
  Attach(head, ConnectorA());
  EXPECT_FALSE(ConnectorA().IsFree());
  EXPECT_EQ(head.attachedConnector(), &ConnectorA());
  ASSERT_EQ(shown, std::vector<bool>{true});
  RunSeconds(2.f);
  EXPECT_LT(engine::math::Distance(head.transform().position(), ConnectorA().transform().position()), 1e-3f)
      << "the head slid onto the connector";
  EXPECT_GE(handler.RopeStrain(), RopeHandler::kAttachStrain);
  const float held = handler.rope()->restLength();
  RunSeconds(1.f);
  EXPECT_FLOAT_EQ(handler.rope()->restLength(), held) << "tightened once, then held";
  EXPECT_EQ(handler.State(), RopeState::Move);

  // Picking it up again frees the connector; the last detach hides the fly button.
  head.StartMove();
  EXPECT_TRUE(ConnectorA().IsFree());
  EXPECT_EQ(shown, (std::vector<bool>{true, false}));
}

TEST_F(RopeTest, DropAwayFromConnectorsReelsInAndSendsTheHeadHome) {
  auto& head = HeadB();
  RopeHandler& handler = *head.ropeHandler();
  head.StartMove();
  DragToward(head, engine::Vector3(0, 0, -6), 60);
  head.EndMove();
  EXPECT_EQ(handler.State(), RopeState::Reset);
  EXPECT_FALSE(head.Rigidbody()->isKinematic()) << "the head hangs under physics while the rope reels in";
  RunSeconds(3.f);
  for (int i = 0; i < 600 && handler.State() != RopeState::Wait; ++i) Frames(1);
  ASSERT_EQ(handler.State(), RopeState::Wait);
  const auto& g = Project::Scripts::System::GeneralOf(handler);
  EXPECT_TRUE(handler.rope()->restLength() <= g.MinRopeLength + 1e-4f ||
              handler.rope()->CalculateLength() <= RopeHandler::kResetEndLength + 1e-4f);
  Frames(12);
  EXPECT_LT(engine::math::Distance(head.transform().position(), head.startPosition()), 1e-3f);
  EXPECT_TRUE(head.Rigidbody()->isKinematic());
  EXPECT_TRUE(ConnectorA().IsFree() && ConnectorB().IsFree());
  EXPECT_TRUE(shown.empty());
}

TEST_F(RopeTest, TwoHeadsTouchingOneFreeConnectorBothTakeIt) {
  // The free test is made on contact: both heads remember the connector, both attach.
  HeadA().StartMove();
  HeadB().StartMove();
  const engine::Vector3 c = ConnectorA().transform().position();
  DragToward(HeadA(), c, 240);
  DragToward(HeadB(), c, 240);
  Frames(2);
  HeadA().EndMove();
  HeadB().EndMove();
  EXPECT_EQ(HeadA().attachedConnector(), &ConnectorA());
  EXPECT_EQ(HeadB().attachedConnector(), &ConnectorA());
  EXPECT_EQ(shown, (std::vector<bool>{true, true}));
  EXPECT_EQ(Get<Project::Scripts::System::RopesSystem>("/System").AttachedCount(), 2);
}

TEST_F(RopeTest, LeavingAConnectorForgetsIt) {
  auto& head = HeadA();
  head.StartMove();
  DragToward(head, ConnectorA().transform().position(), 240);
  Frames(2);
  ASSERT_EQ(head.connector(), &ConnectorA());
  DragToward(head, engine::Vector3(0, 0, 6), 60);
  Frames(2);
  EXPECT_EQ(head.connector(), nullptr);
  head.EndMove();
  EXPECT_EQ(head.ropeHandler()->State(), RopeState::Reset);
  EXPECT_TRUE(ConnectorA().IsFree());
}

TEST_F(RopeTest, AConnectorOutOfEveryRopesReachPlaysOnWithoutNaN) {
  // Dragged 80 units away the rope keeps paying out; nothing turns non-finite, and the drop resets.
  auto& head = HeadA();
  head.StartMove();
  DragToward(head, engine::Vector3(0, 0, 80), 120);
  EXPECT_TRUE(Finite(head.transform().position()));
  head.EndMove();
  RunSeconds(2.f);
  for (const auto& p : head.ropeHandler()->rope()->particlePositions()) ASSERT_TRUE(Finite(p));
}

}  // namespace
}  // namespace GameTests
