// What the player sees of the load and the flight on the first level: the balance marker over the
// load's centre of mass before the flight (gone once it flies), a rope left free at the flight's
// start blinking its head, each gust (a release's side push) puffing once, and the lose screen's
// line naming what went wrong.
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Text.h"
#include "framework/ui/FinishLevelHandler.h"
#include "game/stretcher/Stretcher.h"
#include "game/system/SystemConfigs.h"
#include "game/ui/ActionFeedback.h"
#include "tests/game/LevelFixture.h"

#include <string>

namespace GameTests {
namespace {

using Project::Scripts::Ui::ActionFeedback;

class FeedbackTest : public LevelFixture {
 protected:
  ActionFeedback& Feedback() { return Get<ActionFeedback>("/LevelCanvas/GameView"); }
  bool Shown(const char* path) { return Find(path).activeInHierarchy(); }
};

TEST_F(FeedbackTest, TheBalanceMarkerStandsOverTheLoadsCentreUntilTheFlight) {
  engine::GameObject* marker = Feedback().balanceMarker();
  ASSERT_NE(marker, nullptr);
  // Move the character toward connector A: the balance point follows it, weighted by the masses.
  float characterMass = 0.f;
  for (auto* b : Find("/Character").GetComponentsInChildren<engine::Rigidbody>()) characterMass += b->mass();
  const float stretcherMass = Project::Scripts::System::GeneralOf(HeadA()).RigidbodyMass;
  Frames(2);
  const float z0 = marker->transform().position().z;
  auto& character = Find("/Character").transform();  // its bodies hang below it, each once
  character.SetPosition(character.position() + engine::Vector3(0, 0, 0.5f));
  Frames(1);
  const float shift = marker->transform().position().z - z0;
  EXPECT_NEAR(shift, 0.5f * characterMass / (characterMass + stretcherMass), 0.05f);
  EXPECT_GT(marker->transform().position().y, Find("/Stretcher").transform().position().y + 0.5f) << "above the load";
  EXPECT_TRUE(marker->activeInHierarchy());
  Attach(HeadA(), ConnectorA());
  Fly(true);
  Frames(1);
  EXPECT_FALSE(marker->activeInHierarchy()) << "gone once the load flies";
}

TEST_F(FeedbackTest, ARopeLeftFreeBlinksAndEachGustPuffsOnce) {
  Attach(HeadA(), ConnectorA());
  RunSeconds(0.5f);
  Fly(true);
  Frames(1);
  EXPECT_EQ(Feedback().blinking(), 1) << "rope B's head, left free";
  RunSeconds(2.f);
  EXPECT_EQ(Feedback().blinking(), 0) << "the blink ends";
  EXPECT_EQ(Feedback().gustsSeen(), 0);
  Fly(false);  // a release: the stretcher's side pushes
  Frames(2);
  EXPECT_EQ(Feedback().gustsSeen(), 1);
  int puffs = 0;
  for (auto* go : world->activeScene().GetRootGameObjects())
    if (go->name() == "GustPuff" && go->activeInHierarchy()) ++puffs;
  EXPECT_EQ(puffs, ActionFeedback::kPuffs);
  RunSeconds(ActionFeedback::kPuffSeconds + 0.1f);
  puffs = 0;
  for (auto* go : world->activeScene().GetRootGameObjects())
    if (go->name() == "GustPuff" && go->activeInHierarchy()) ++puffs;
  EXPECT_EQ(puffs, 0) << "the puff fades";
}

TEST_F(FeedbackTest, TheLoseScreenSaysWhatWentWrong) {
  using FinishSignal = Template::Scripts::UI::WinLose::FinishLevelHandler::FinishSignal;
  auto& reason = Get<engine::ui::Text>("/LevelCanvas/Finish/Lose/View/Window/Reason");
  // One rope on, the other left free at the flight's start.
  Attach(HeadA(), ConnectorA());
  Fly(true);
  bus->Fire(FinishSignal{.IsWin = false});
  EXPECT_EQ(reason.text(), "A rope was left free");
}

TEST_F(FeedbackTest, WithEveryRopeOnALossIsTheFall) {
  using FinishSignal = Template::Scripts::UI::WinLose::FinishLevelHandler::FinishSignal;
  auto& reason = Get<engine::ui::Text>("/LevelCanvas/Finish/Lose/View/Window/Reason");
  Attach(HeadA(), ConnectorA());
  Attach(HeadB(), ConnectorB());
  Fly(true);
  bus->Fire(FinishSignal{.IsWin = false});
  EXPECT_EQ(reason.text(), "The person fell off the stretcher");
}

}  // namespace
}  // namespace GameTests
