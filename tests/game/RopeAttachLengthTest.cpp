// A rope tightened to its connector holds the same rest length for the same placement, whatever
// the rhythm of the frames around the drop and however much rope the drag left: the straight
// distance from the hook to the connector over the attach strain. Reeled in until the strain along
// the rope first read the attach strain, the rest length it stopped at moved with the frame
// timing by up to a tenth of the rope, and with it each rope's share of the load.
#include "engine/rope/RopeCursor.h"
#include "tests/game/LevelFixture.h"

#include <cmath>
#include <string>
#include <vector>

namespace GameTests {
namespace {

using Project::Scripts::Rope::RopeHandler;
using Project::Scripts::Rope::RopeHead;

struct Rhythm {
  const char* name;
  std::vector<float> frames;  // frame times, played in turn
};

struct Case {
  Rhythm rhythm;
  float restAtDrop;  // the rope's rest length when the head is dropped
};

class RopeAttachLengthTest : public LevelFixture, public ::testing::WithParamInterface<Case> {
 protected:
  void Frame() {
    const auto& f = GetParam().rhythm.frames;
    world->RunFrame(f[next_++ % f.size()]);
  }
  void RunFor(float seconds) {
    const auto& f = GetParam().rhythm.frames;
    for (float t = 0.f; t < seconds; t += f[next_ % f.size()]) Frame();
  }
  void DropOn(RopeHead& head, Project::Scripts::Connector& c) {
    head.ropeHandler()->SetTightenToConnector(true);
    head.StartMove();
    RunFor(0.2f);
    for (int i = 0; i < 2000; ++i) {
      const engine::Vector3 p = head.transform().position();
      if (std::hypot(p.x - c.transform().position().x, p.z - c.transform().position().z) < 0.05f) break;
      head.MoveToward(ScreenOf(engine::Vector3(c.transform().position().x, p.y, c.transform().position().z)));
      Frame();
    }
    RunFor(0.2f);
    head.ropeHandler()->gameObject().GetComponent<engine::RopeCursor>()->ChangeLength(GetParam().restAtDrop);
    head.EndMove();
  }
  size_t next_ = 0;
};

TEST_P(RopeAttachLengthTest, TheRestLengthIsTheHookToConnectorDistanceOverTheAttachStrain) {
  RopeHead& a = HeadA();
  RopeHead& b = HeadB();
  DropOn(a, ConnectorA());
  RunFor(0.3f);  // a second head dropped while the first still reels
  DropOn(b, ConnectorB());
  RunFor(3.f);
  for (RopeHead* head : {&a, &b}) {
    ASSERT_NE(head->attachedConnector(), nullptr);
    const engine::Rope& rope = *head->ropeHandler()->rope();
    const engine::Vector3 hook = rope.particlePositions().front();
    const float goal = engine::math::Distance(hook, head->attachedConnector()->transform().position()) /
                       RopeHandler::kAttachStrain;
    EXPECT_NEAR(rope.restLength(), goal, 0.002f) << head->gameObject().path();
    // The rope hangs straight at that rest length: its strain is the attach strain, give or take its sag.
    EXPECT_NEAR(head->ropeHandler()->RopeStrain(), RopeHandler::kAttachStrain, 0.03f) << head->gameObject().path();
  }
}

const Rhythm kRhythms[] = {
    {"even_240", {1.f / 240.f}},
    {"even_60", {1.f / 60.f}},
    {"even_10", {0.1f}},
    {"uneven_short", {0.0042f, 0.0242f, 0.0101f, 0.0042f, 0.0442f, 0.013f}},
    {"uneven_long", {0.0167f, 0.0367f, 0.021f, 0.0567f, 0.0167f, 0.029f}},
};

std::vector<Case> Cases() {
  std::vector<Case> out;
  // Slack left by the drag (paid out past the straight rope), and a rope the drag left shorter
  // than the attach length (the hold band keeps it short while the head is held high).
  for (const Rhythm& r : kRhythms)
    for (float rest : {9.f, 3.5f}) out.push_back({r, rest});
  return out;
}

INSTANTIATE_TEST_SUITE_P(Rhythms, RopeAttachLengthTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           return std::string(info.param.rhythm.name) + "_rest_" +
                                  std::to_string(static_cast<int>(std::lround(info.param.restAtDrop * 10)));
                         });

}  // namespace
}  // namespace GameTests
