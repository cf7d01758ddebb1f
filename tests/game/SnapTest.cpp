// A drop near a free connector snaps onto it: within SnapRadius across the ground (the head's
// travel height aside) of a free connector the drop attaches to the nearest one, beyond it the head
// goes home; a taken connector inside the radius is never taken. The connectors' highlight shows
// the connector a drop would take while a head is dragged.
#include "game/rope/Connector.h"
#include "game/rope/RopeHandler.h"
#include "game/stretcher/ConnectorMarker.h"
#include "game/system/SystemConfigs.h"
#include "tests/game/LevelFixture.h"

#include <string>

namespace GameTests {
namespace {

using Project::Scripts::Rope::RopeHead;
using Project::Scripts::Rope::RopeState;

class SnapTest : public LevelFixture {
 protected:
  float Radius() { return Project::Scripts::System::GeneralOf(HeadA()).SnapRadius; }
  Project::Scripts::Stretcher::ConnectorMarker& MarkerA() {
    return Get<Project::Scripts::Stretcher::ConnectorMarker>("/Stretcher/ConnectorA");
  }
  // Picks head A and puts it `offset` (x, z) from connector A at its travel height, lets the
  // physics see it there, and drops it.
  // Returns whether connector A's marker was lit just before the drop.
  bool DropAt(RopeHead& head, engine::Vector2 offset) {
    head.StartMove();
    Frames(1);
    const engine::Vector3 c = ConnectorA().transform().position();
    head.transform().SetPosition(engine::Vector3(c.x + offset.x, head.transform().position().y, c.z + offset.y));
    Frames(2);
    const bool lit = MarkerA().look() == Project::Scripts::Stretcher::ConnectorMarker::Look::Lit;
    head.EndMove();
    return lit;
  }
};

struct SnapCase {
  const char* name;
  float x, z;  // the drop's offset from connector A, in snap radii (z runs along the stretcher)
  bool attaches;
};

class SnapCases : public SnapTest, public ::testing::WithParamInterface<SnapCase> {};

TEST_P(SnapCases, ADropWithinTheRadiusAttachesAndBeyondItGoesHome) {
  const SnapCase& k = GetParam();
  const float r = Radius();
  ASSERT_GT(r, 0.5f) << "a generous radius";
  const bool lit = DropAt(HeadA(), engine::Vector2(k.x * r, k.z * r));
  EXPECT_EQ(lit, k.attaches) << "the highlight shows what the drop does";
  if (k.attaches) {
    EXPECT_EQ(HeadA().attachedConnector(), &ConnectorA());
    EXPECT_FALSE(ConnectorA().IsFree());
    RunSeconds(0.2f);
    EXPECT_LT(engine::math::Distance(HeadA().transform().position(), ConnectorA().transform().position()), 0.05f)
        << "the head slides onto the connector";
  } else {
    EXPECT_EQ(HeadA().attachedConnector(), nullptr);
    EXPECT_TRUE(ConnectorA().IsFree() && ConnectorB().IsFree());
    EXPECT_EQ(HeadA().ropeHandler()->State(), RopeState::Reset);
    Frames(1);
    EXPECT_EQ(MarkerA().look(), Project::Scripts::Stretcher::ConnectorMarker::Look::Missed)
        << "the missed drop flashes the nearest free connector";
  }
}

// Outward along the stretcher (the screen's horizontal), inward toward the stretcher's middle
// (connector B is farther), and out along the view's depth.
INSTANTIATE_TEST_SUITE_P(Drops, SnapCases,
                         ::testing::Values(SnapCase{"out_0_9", 0.f, 0.9f, true}, SnapCase{"in_0_9", 0.f, -0.9f, true},
                                           SnapCase{"depth_0_9", 0.9f, 0.f, true},
                                           SnapCase{"out_1_1", 0.f, 1.1f, false},
                                           SnapCase{"diagonal_1_1", 0.778f, 0.778f, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SnapTest, ATakenConnectorInsideTheRadiusIsNotTaken) {
  // B holds head B; head A dropped 0.9 radii outside B goes home and B keeps its head.
  Attach(HeadB(), ConnectorB());
  RunSeconds(0.5f);
  ASSERT_EQ(HeadB().attachedConnector(), &ConnectorB());
  auto& head = HeadA();
  head.StartMove();
  Frames(1);
  const engine::Vector3 b = ConnectorB().transform().position();
  head.transform().SetPosition(engine::Vector3(b.x, head.transform().position().y, b.z - 0.9f * Radius()));
  Frames(2);
  EXPECT_EQ(head.DropTarget(), nullptr);
  head.EndMove();
  EXPECT_EQ(head.attachedConnector(), nullptr);
  EXPECT_EQ(HeadB().attachedConnector(), &ConnectorB());
}

TEST_F(SnapTest, BetweenTwoFreeConnectorsTheNearerIsTaken) {
  const engine::Vector3 a = ConnectorA().transform().position(), b = ConnectorB().transform().position();
  ASSERT_LT(engine::math::Distance(a, b), 2.f * Radius() + 0.5f);
  auto& head = HeadA();
  head.StartMove();
  Frames(1);
  // A quarter of the way from B to A: within the radius of B only or of both, and nearer B.
  const engine::Vector3 p = b + 0.25f * (a - b);
  head.transform().SetPosition(engine::Vector3(p.x, head.transform().position().y, p.z));
  Frames(2);
  head.EndMove();
  EXPECT_EQ(head.attachedConnector(), &ConnectorB());
}

}  // namespace
}  // namespace GameTests
