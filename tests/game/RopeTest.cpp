// The rope handler and the rope heads on the first level: a dragged head keeps its travel height and
// its rope pays out when pulled taut and reels in when slack; a drop on a free connector takes it
// and tightens the rope to the attach strain; a drop elsewhere reels the rope in and sends the head
// home; which connector a drop takes among those the head touches (on the first level and on the
// four close connectors of a long stretcher); the ropes system's fly-button signal.
#include "engine/rope/ParticleAttachment.h"
#include "engine/rope/RopeRenderer.h"
#include "game/system/RopesSystem.h"
#include "game/system/SystemConfigs.h"
#include "game/ui/OnShowStartButton.h"
#include "tests/game/LevelFixture.h"

#include <string>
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
  // The head slides to where the connector was at the drop; the stretcher on the ground settles by
  // a millimetre or so meanwhile.
  const engine::Vector3 at = ConnectorA().transform().position();
  RunSeconds(2.f);
  EXPECT_LT(engine::math::Distance(head.transform().position(), at), 1e-3f) << "the head slid onto the connector";
  EXPECT_LT(engine::math::Distance(head.transform().position(), ConnectorA().transform().position()), 5e-3f);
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

TEST_F(RopeTest, TwoHeadsOverOneFreeConnectorOnlyTheFirstDropTakesIt) {
  // Freeness counts at the drop: the second head finds the connector taken and goes home.
  HeadA().StartMove();
  HeadB().StartMove();
  const engine::Vector3 c = ConnectorA().transform().position();
  DragToward(HeadA(), c, 240);
  DragToward(HeadB(), c, 240);
  Frames(2);
  ASSERT_EQ(HeadB().connector(), &ConnectorA()) << "both touched it while it was free";
  HeadA().EndMove();
  HeadB().EndMove();
  EXPECT_EQ(HeadA().attachedConnector(), &ConnectorA());
  EXPECT_EQ(HeadB().attachedConnector(), nullptr);
  EXPECT_EQ(HeadB().ropeHandler()->State(), RopeState::Reset);
  EXPECT_EQ(shown, (std::vector<bool>{true}));
  EXPECT_EQ(Get<Project::Scripts::System::RopesSystem>("/System").AttachedCount(), 1);
  // Picked up again while it still touches the taken connector, the second head leaves it taken.
  HeadB().StartMove();
  EXPECT_FALSE(ConnectorA().IsFree());
  EXPECT_EQ(HeadA().attachedConnector(), &ConnectorA());
  EXPECT_EQ(Get<Project::Scripts::System::RopesSystem>("/System").AttachedCount(), 1);
}

TEST_F(RopeTest, ADropIsJudgedWhereTheHeadIsNotWhereTheLastStepSawIt) {
  // The head's last move came after the frame's physics steps (a frame without a step, as most are
  // at 240 frames a second): no trigger contact has been reported yet, and the drop still attaches.
  auto& head = HeadA();
  head.StartMove();
  Frames(1);
  const engine::Vector3 c = ConnectorA().transform().position();
  head.transform().SetPosition(engine::Vector3(c.x, head.transform().position().y, c.z));
  ASSERT_TRUE(head.touchedConnectors().empty());
  head.EndMove();
  EXPECT_EQ(head.attachedConnector(), &ConnectorA());
  EXPECT_FALSE(ConnectorA().IsFree());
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

TEST_F(RopeTest, TheRopeIsDrawnMeetingItsHeadInEveryFrameOfADrag) {
  // The head moves every frame, the fixed steps come less often: the tube's end is where the head
  // holds the rope at each frame's draw, not where the last step left the particle.
  auto& head = HeadA();
  auto& tube = Get<engine::RopeRenderer>("/Helicopter/Hooks/HookA/RopeA");
  auto& bottom = Get<engine::ParticleAttachment>("/Helicopter/Hooks/HookA/RopeA/Bottom");
  head.StartMove();
  Frames(1);
  const engine::Vector3 far = head.transform().position() + engine::Vector3(0, 0, -4.f);
  float worst = 0.f;
  for (int i = 0; i < 40; ++i) {
    head.MoveToward(ScreenOf(engine::Vector3(far.x, head.transform().position().y, far.z)));
    Frames(1, 1.f / 240.f);  // most frames have no fixed step
    const auto& v = tube.tube().vertices();
    ASSERT_GT(v.size(), static_cast<std::size_t>(tube.sides() + 1));
    const engine::Vector3 end = tube.transform().TransformPoint(v[v.size() - static_cast<std::size_t>(tube.sides() + 1)]);
    const engine::Vector3 held = bottom.target()->TransformPoint(bottom.boundOffset());
    worst = std::max(worst, engine::math::Distance(end, held));
  }
  EXPECT_LT(worst, 1e-3f);
}

TEST_F(RopeTest, TheStrainTintFollowsThePullNotTheRestLength) {
  auto& head = HeadA();
  RopeHandler& handler = *head.ropeHandler();
  // A drop that misses: the rope reels in and the head goes home; the rope then hangs slack.
  head.StartMove();
  Frames(1);
  DragToward(head, engine::Vector3(0, 0, 6), 120);
  head.EndMove();
  RunSeconds(3.f);
  ASSERT_EQ(handler.State(), RopeState::Wait);
  EXPECT_LT(handler.TintAmount(), 0.1f) << "a hanging rope shows no pull (strain " << handler.RopeStrain() << ")";
  // On its connector and tightened, the rope pulls straight and shows it.
  Attach(head, ConnectorA());
  RunSeconds(2.f);
  EXPECT_GT(handler.TintAmount(), 0.4f) << "strain " << handler.RopeStrain();
}

// A long stretcher with four connectors on its centre line, 1.05 to 1.1 apart, whose
// trigger volumes nearly meet; a head carried to one of them crosses or grazes the others.
class CloseConnectorsTest : public LevelFixture {
 protected:
  const char* ScenePath() const override { return "scenes/dev/close-connectors.json"; }
  Project::Scripts::Rope::RopeHead& Head(const char* hook) {
    const std::string path = std::string("/Helicopter/Hooks/Hook") + hook + "/Rope" + hook + "/Head";
    return Get<Project::Scripts::Rope::RopeHead>(path.c_str());
  }
  Project::Scripts::Connector& Connector(const char* name) {
    const std::string path = std::string("/Stretcher/Connector") + name;
    return Get<Project::Scripts::Connector>(path.c_str());
  }
  bool Touches(Project::Scripts::Rope::RopeHead& head, Project::Scripts::Connector& c) {
    for (auto* t : head.touchedConnectors())
      if (t == &c) return true;
    return false;
  }
};

TEST_F(CloseConnectorsTest, AHeadCarriedAcrossConnectorsTakesTheOneItRestsOver) {
  // Head C hangs inside the volumes of A and C; carried over C it leaves A's, which once forgot C.
  auto& head = Head("C");
  ASSERT_TRUE(Touches(head, Connector("A")) && Touches(head, Connector("C")));
  head.StartMove();
  Frames(1);
  DragToward(head, Connector("C").transform().position(), 240);
  Frames(2);
  ASSERT_FALSE(Touches(head, Connector("A")));
  head.EndMove();
  EXPECT_EQ(head.attachedConnector(), &Connector("C"));
}

TEST_F(CloseConnectorsTest, TouchingAThenTouchingAndLeavingBDropsOnA) {
  auto& head = Head("C");
  head.StartMove();
  Frames(1);
  const engine::Vector3 c = Connector("C").transform().position();
  DragToward(head, c, 240);
  Frames(2);
  // Between C and D, touching both (D, free, is now the one touched last), then back over C.
  DragToward(head, engine::Vector3(0, 0, 0), 240);
  Frames(2);
  ASSERT_TRUE(Touches(head, Connector("D")) && Touches(head, Connector("C")));
  EXPECT_EQ(head.connector(), &Connector("D"));
  DragToward(head, c, 240);
  Frames(2);
  ASSERT_FALSE(Touches(head, Connector("D")));
  head.EndMove();
  EXPECT_EQ(head.attachedConnector(), &Connector("C"));
  EXPECT_TRUE(Connector("D").IsFree());
}

TEST_F(CloseConnectorsTest, AFreeConnectorTouchedBeforeAnOccupiedOneIsTheOneTaken) {
  // D is taken by its own head; head C, over C and then also touching D, drops onto C.
  auto& other = Head("D");
  other.StartMove();
  Frames(1);
  DragToward(other, Connector("D").transform().position(), 240);
  Frames(2);
  other.EndMove();
  ASSERT_EQ(other.attachedConnector(), &Connector("D"));
  Frames(30);
  auto& head = Head("C");
  head.StartMove();
  Frames(1);
  DragToward(head, Connector("C").transform().position(), 240);
  Frames(2);
  DragToward(head, engine::Vector3(0, 0, 0), 240);
  Frames(2);
  ASSERT_TRUE(Touches(head, Connector("D")) && Touches(head, Connector("C")));
  EXPECT_EQ(head.connector(), &Connector("C"));
  head.EndMove();
  EXPECT_EQ(head.attachedConnector(), &Connector("C"));
  EXPECT_EQ(other.attachedConnector(), &Connector("D"));
}

TEST_F(CloseConnectorsTest, EveryHeadTakesItsOwnConnectorWhateverTheOrder) {
  // Each head carried over its connector and dropped, the inner ones first: four ropes on four
  // connectors, none shared, none refused.
  const char* order[][2] = {{"C", "C"}, {"D", "D"}, {"A", "A"}, {"B", "B"}};
  for (const auto& [hook, connector] : order) {
    auto& head = Head(hook);
    head.StartMove();
    Frames(1);
    DragToward(head, Connector(connector).transform().position(), 240);
    Frames(2);
    head.EndMove();
    EXPECT_EQ(head.attachedConnector(), &Connector(connector)) << "head " << hook;
    Frames(30);
  }
  EXPECT_EQ(Get<Project::Scripts::System::RopesSystem>("/System").AttachedCount(), 4);
}

}  // namespace
}  // namespace GameTests
