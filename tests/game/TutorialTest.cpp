// The hand cursor and the tutorial cursor on the first level: the ring's press and release, the
// tap tutorial's hand between its points until the first press (stored "Tutorial"), the hold
// prompt shown and dismissed (stored "TutorialFirstHold"), hidden and shown again with the fly
// button, and a points list too short. These run the tutorial with level 1's first pair of points
// only (a head and its connector); the lesson over all of its pairs is LessonTest's, further down.
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/input/InputState.h"
#include "engine/platform/PlayerPrefs.h"
#include "framework/ui/StartMenu.h"
#include "game/tutorial/ShowHoldTutorial.h"
#include "game/tutorial/TutorialCursorHandler.h"
#include "game/tutorial/TutorialPoints.h"
#include "game/ui/Cursor.h"
#include "game/ui/OnShowStartButton.h"
#include "tests/game/LevelFixture.h"

#include <glm/geometric.hpp>

namespace GameTests {
namespace {

using Project::Scripts::Tutorial::ShowHoldTutorial;
using Project::Scripts::Tutorial::TutorialPoints;
using Project::Scripts::Ui::CursorHand::Cursor;

constexpr const char* kTapHand = "/LevelCanvas/GameView/View/TapHand";
constexpr const char* kHold = "/LevelCanvas/GameView/View/HoldTutorial";
constexpr const char* kFlyButton = "/LevelCanvas/GameView/View/FlyButton";

class TutorialTest : public LevelFixture {
 protected:
  void SetUp() override {
    LevelFixture::SetUp();
    engine::Input::SetCurrent(&input);
    if (engine::GameObject* go = world->activeScene().FindByPath("/TutorialPoints"); go && SinglePair())
      go->GetComponent<TutorialPoints>()->points().resize(2);
  }
  virtual bool SinglePair() const { return true; }
  void TearDown() override {
    engine::Input::SetCurrent(nullptr);
    LevelFixture::TearDown();
  }
  void StartLevel() { Get<Template::Scripts::UI::StartMenu::StartMenu>("/LevelCanvas/StartMenu").OnClick(); }
  void Idle(float seconds) {
    for (int i = 0; i < std::lround(seconds / kDt); ++i) {
      input.BeginFrame();
      Frames(1);
    }
  }
  void Press() {
    input.BeginFrame();
    input.PointerDown({540, 1700});
    Frames(1);
    input.BeginFrame();
    input.PointerUp({540, 1700});
    Frames(1);
  }
  bool Shown(const char* path) { return Find(path).activeInHierarchy(); }
  engine::Vector2 HandAt() { return Find(kTapHand).transform().position(); }
  static int Pref(const char* key) { return engine::PlayerPrefs::GetInt(key, -999); }

  engine::InputState input;
};

TEST_F(TutorialTest, TheRingGrowsAndFadesOnAPressAndTurnsBackFromWhereItWasOnARelease) {
  auto& cursor = Get<Cursor>("/LevelCanvas/GameView/View/HoldTutorial/Hand");
  StartLevel();  // the in-game view shows
  Find(kHold).SetActive(true);
  const engine::Vector2 start = cursor.startRing();
  ASSERT_GT(start.x, 0.f);
  EXPECT_EQ(cursor.maxRing(), start * 1.5f);
  cursor.ClickDown();
  Idle(0.2f);
  const engine::Vector2 mid = cursor.ringRect()->sizeDelta();
  EXPECT_GT(mid.x, start.x);
  EXPECT_LT(mid.x, start.x * 1.5f);
  EXPECT_LT(cursor.ringImage()->color().a, 1.f);
  cursor.ClickUp();
  Idle(0.2f);
  EXPECT_LT(cursor.ringRect()->sizeDelta().x, mid.x) << "turned back at once";
  Idle(0.2f + kDt);
  EXPECT_EQ(cursor.ringRect()->sizeDelta(), start);
  EXPECT_FLOAT_EQ(cursor.ringImage()->color().a, 1.f);
}

TEST_F(TutorialTest, TheTapHandWaitsForTheCameraMovesBetweenItsPointsAndTheFirstPressEndsItForGood) {
  auto& points = Get<TutorialPoints>("/TutorialPoints");
  StartLevel();
  Idle(1.9f);
  EXPECT_FALSE(Shown(kTapHand)) << "waiting for the camera's connect move";
  Idle(0.2f);
  ASSERT_TRUE(Shown(kTapHand));
  const auto ui = points.UiPoints();
  ASSERT_EQ(ui.size(), 2u);
  EXPECT_LT(glm::distance(HandAt(), engine::Vector2(ui[0])), 3.f) << "pressing on the first point";
  Idle(0.4f + 1.f);
  EXPECT_LT(glm::distance(HandAt(), engine::Vector2(points.UiPoints()[1])), 3.f) << "lifted over the second";
  EXPECT_EQ(Pref("Tutorial"), -999);
  Press();
  EXPECT_FALSE(Shown(kTapHand));
  EXPECT_EQ(Pref("Tutorial"), 1);
  Idle(3.f);
  EXPECT_FALSE(Shown(kTapHand)) << "the loop was stopped";
  EXPECT_FALSE(Get<Project::Scripts::Tutorial::TutorialCursorHandler>("/LevelCanvas/GameView").ShowTutorial())
      << "never again";
}

TEST_F(TutorialTest, APressWhileTheCameraStillMovesEndsTheTapTutorialBeforeTheHandShows) {
  StartLevel();
  Idle(0.5f);
  Press();
  EXPECT_EQ(Pref("Tutorial"), 1);
  Idle(3.f);
  EXPECT_FALSE(Shown(kTapHand));
}

TEST_F(TutorialTest, TheHoldPromptShowsOnRequestAndItsDismissalIsStored) {
  StartLevel();
  EXPECT_FALSE(Shown(kHold));
  bus->Fire(ShowHoldTutorial{.Enable = true});
  EXPECT_TRUE(Shown(kHold));
  auto& hand = Get<Cursor>("/LevelCanvas/GameView/View/HoldTutorial/Hand");
  Idle(1.f);
  EXPECT_GT(hand.ringRect()->sizeDelta().x, hand.startRing().x) << "a long press";
  Idle(1.2f);
  EXPECT_LT(hand.ringRect()->sizeDelta().x, hand.maxRing().x) << "and its release";
  bus->Fire(ShowHoldTutorial{.Enable = false});
  EXPECT_FALSE(Shown(kHold));
  EXPECT_EQ(Pref("TutorialFirstHold"), 1);
  // A dismissal with no prompt shown still stores and hides.
  engine::PlayerPrefs::DeleteKey("TutorialFirstHold");
  bus->Fire(ShowHoldTutorial{.Enable = false});
  EXPECT_EQ(Pref("TutorialFirstHold"), 1);
}

TEST_F(TutorialTest, TheHelicopterAsksForTheHoldPromptOnAttachUntilItWasDismissed) {
  StartLevel();
  Attach(HeadA(), ConnectorA());
  EXPECT_TRUE(Shown(kHold));
  Fly(true);
  EXPECT_FALSE(Shown(kHold));
  EXPECT_EQ(Pref("TutorialFirstHold"), 1);
}

// The prompt to hold the fly button is on screen only while the button is: picking the last attached
// head up again hides both, without dismissing the prompt; attaching again brings both back. A
// pick-up that leaves no rope attached when none was (a head resting in a connector) shows nothing.
TEST_F(TutorialTest, TheHoldPromptHidesWithTheFlyButtonAndComesBackWithIt) {
  StartLevel();
  Attach(HeadA(), ConnectorA());
  ASSERT_TRUE(Shown(kFlyButton));
  EXPECT_TRUE(Shown(kHold));

  HeadA().StartMove();  // picked up again: no rope is attached
  Frames(1);
  EXPECT_FALSE(Shown(kFlyButton));
  EXPECT_FALSE(Shown(kHold)) << "no prompt for a button that is not there";
  EXPECT_EQ(Pref("TutorialFirstHold"), -999) << "hidden, not dismissed";
  Idle(3.f);
  EXPECT_FALSE(Shown(kHold));

  DragToward(HeadA(), ConnectorA().transform().position(), 240);
  Frames(2);
  HeadA().EndMove();
  ASSERT_TRUE(HeadA().IsAttached());
  EXPECT_TRUE(Shown(kFlyButton));
  EXPECT_TRUE(Shown(kHold)) << "back with the button, still due";
  auto& hand = Get<Cursor>("/LevelCanvas/GameView/View/HoldTutorial/Hand");
  Idle(1.f);
  EXPECT_GT(hand.ringRect()->sizeDelta().x, hand.startRing().x) << "its hand presses again";

  // With two ropes attached, picking one up leaves the button and the prompt.
  Attach(HeadB(), ConnectorB());
  HeadB().StartMove();
  Frames(1);
  EXPECT_TRUE(Shown(kFlyButton));
  EXPECT_TRUE(Shown(kHold));

  Fly(true);
  EXPECT_FALSE(Shown(kHold));
  EXPECT_EQ(Pref("TutorialFirstHold"), 1) << "the press dismisses it for good";
}

// Level 8: head C hangs inside the volumes of two connectors, so its first pick-up runs the detach
// steps and the ropes system says that no rope is attached; that shows no prompt.
class HeadRestingInAConnectorTest : public TutorialTest {
 protected:
  const char* ScenePath() const override { return "scenes/levels/level-08.json"; }
};

TEST_F(HeadRestingInAConnectorTest, ItsFirstPickUpShowsNoHoldPrompt) {
  int buttonHidden = 0;
  bus->Sub<Project::Scripts::Ui::OnShowStartButton>(listener, [&](Project::Scripts::Ui::OnShowStartButton s) {
    buttonHidden += !s.ShowButton;
  });
  StartLevel();
  auto& head = Get<Project::Scripts::Rope::RopeHead>("/Helicopter/Hooks/HookC/RopeC/Head");
  head.StartMove();
  Frames(1);
  ASSERT_EQ(buttonHidden, 1) << "the pick-up ran the detach steps";
  EXPECT_FALSE(Shown(kFlyButton));
  EXPECT_FALSE(Shown(kHold));
  EXPECT_EQ(Pref("TutorialFirstHold"), -999);
  DragToward(head, Get<Project::Scripts::Connector>("/Stretcher/ConnectorC").transform().position(), 240);
  Frames(2);
  head.EndMove();
  ASSERT_TRUE(head.IsAttached());
  EXPECT_TRUE(Shown(kHold)) << "the first attach still asks for it";
}

TEST_F(TutorialTest, FewerThanTwoPointsEndTheTapLoopWithOneErrorAndTheGameGoesOn) {
  auto& points = Get<TutorialPoints>("/TutorialPoints");
  points.points().resize(1);
  engine::log::Capture cap;
  StartLevel();
  Idle(2.5f);
  EXPECT_EQ(cap.count(engine::log::Level::Error, "the hand needs two"), 1);
  EXPECT_TRUE(Shown(kTapHand)) << "placed on the first point";
  Attach(HeadA(), ConnectorA());
  EXPECT_TRUE(HeadA().IsAttached());
}

// Level 1's lesson, its points in pairs: the hand shows rope A's pair, and once A is on, rope B's;
// a drop that misses brings the same pair back; the hint line shows with the hand; the hold prompt
// waits until the last pointed head is on.
class LessonTest : public TutorialTest {
 protected:
  bool SinglePair() const override { return false; }
  // A finger that goes down on the head, carries it over the connector (or far from every
  // connector) for a second and lifts, as the input routine reads it.
  void FingerDrag(Project::Scripts::Rope::RopeHead& head, Project::Scripts::Connector& connector, bool onto) {
    input.BeginFrame();
    input.PointerDown(ScreenOf(head.transform().position()));
    Frames(1);
    const engine::Vector3 c = connector.transform().position();
    const engine::Vector2 to = ScreenOf(onto ? c : engine::Vector3(c.x, c.y, c.z + 8.f));
    for (int i = 0; i < 60; ++i) {
      input.BeginFrame();
      input.PointerMove(to);
      Frames(1);
    }
    input.BeginFrame();
    input.PointerUp(to);
    Frames(1);
  }
  bool HandOn(const engine::Vector3& world) { return glm::distance(HandAt(), ScreenOf(world)) < 3.f; }
};

constexpr const char* kHint = "/LevelCanvas/GameView/View/TapHint";

TEST_F(LessonTest, TheHandLeadsThroughEveryRopeAndThenTheHoldPromptShows) {
  ASSERT_EQ(Get<TutorialPoints>("/TutorialPoints").points().size(), 4u);
  StartLevel();
  Idle(2.1f);
  ASSERT_TRUE(Shown(kTapHand));
  EXPECT_TRUE(Shown(kHint)) << "one line of text with the hand";
  EXPECT_TRUE(HandOn(HeadA().transform().position()));

  FingerDrag(HeadA(), ConnectorA(), true);
  ASSERT_TRUE(HeadA().IsAttached());
  EXPECT_EQ(Pref("Tutorial"), 1) << "the stored key as before";
  EXPECT_FALSE(Shown(kTapHand)) << "hidden while the player acts";
  EXPECT_TRUE(Shown(kFlyButton));
  EXPECT_FALSE(Shown(kHold)) << "no hold prompt while a pointed rope is still free";
  Idle(0.5f);
  ASSERT_TRUE(Shown(kTapHand)) << "back for the next rope";
  EXPECT_TRUE(Shown(kHint));
  EXPECT_TRUE(HandOn(HeadB().transform().position()));
  EXPECT_FALSE(Shown(kHold));

  FingerDrag(HeadB(), ConnectorB(), true);
  ASSERT_TRUE(HeadB().IsAttached());
  Idle(0.7f);
  EXPECT_FALSE(Shown(kTapHand));
  EXPECT_FALSE(Shown(kHint));
  EXPECT_TRUE(Shown(kHold)) << "both on: now the prompt to fly";
  EXPECT_FALSE(Get<Project::Scripts::Tutorial::TutorialCursorHandler>("/LevelCanvas/GameView").lessonRunning());
  Fly(true);
  EXPECT_FALSE(Shown(kHold));
  EXPECT_EQ(Pref("TutorialFirstHold"), 1);
}

TEST_F(LessonTest, AMissedDropBringsTheSamePairBack) {
  StartLevel();
  Idle(2.1f);
  FingerDrag(HeadA(), ConnectorA(), false);
  ASSERT_FALSE(HeadA().IsAttached());
  Idle(0.7f);
  ASSERT_TRUE(Shown(kTapHand));
  // The head is still on its way home; the hand presses where it is, on rope A's side.
  EXPECT_LT(glm::distance(HandAt(), ScreenOf(HeadA().transform().position())),
            glm::distance(HandAt(), ScreenOf(HeadB().transform().position())))
      << "rope A again";
}

TEST_F(LessonTest, FlyingBeforeTheLessonEndsDismissesTheWaitingPrompt) {
  StartLevel();
  Idle(2.1f);
  FingerDrag(HeadA(), ConnectorA(), true);
  Fly(true);
  Idle(0.7f);
  EXPECT_FALSE(Shown(kHold));
  EXPECT_EQ(Pref("TutorialFirstHold"), 1);
}

}  // namespace
}  // namespace GameTests
