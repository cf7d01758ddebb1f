// The input reader, the fly button's screen and the in-game texts on the first level, driven by a
// pointer and touches of the test's own: a press on a rope head picks it, the head follows the
// pointer and a release drops it onto the connector under it; presses on nothing, a second finger,
// a fly-button signal during a drag, a drop at the screen's edge and a scene without a main camera.
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/input/InputState.h"
#include "framework/ui/StartMenu.h"
#include "game/ui/GameUi.h"
#include "game/ui/InputSystem.h"
#include "game/ui/OnSetTimer.h"
#include "tests/game/LevelFixture.h"

#include <glm/geometric.hpp>

namespace GameTests {
namespace {

using Project::Scripts::Rope::RopeState;
using Project::Scripts::System::InputSystem;

class InputTest : public LevelFixture {
 protected:
  void SetUp() override {
    LevelFixture::SetUp();
    engine::Input::SetCurrent(&input);
    reader = &Get<InputSystem>("/LevelCanvas/GameView");
  }
  void TearDown() override {
    engine::Input::SetCurrent(nullptr);
    LevelFixture::TearDown();
  }
  // One frame with the given input events.
  template <typename F>
  void Step(F&& feed) {
    input.BeginFrame();
    feed(input);
    Frames(1);
  }
  void Idle(int frames) {
    for (int i = 0; i < frames; ++i) Step([](engine::InputState&) {});
  }
  // The start menu's tap (which also switches the menu off, as in play).
  void StartLevel() {
    Get<Template::Scripts::UI::StartMenu::StartMenu>("/LevelCanvas/StartMenu").OnClick();
    Idle(static_cast<int>(2.2f / kDt));  // the camera reaches its connect view
  }
  glm::vec2 ScreenAt(const engine::Vector3& w) const { return ScreenOf(w); }
  bool Shown(const char* path) { return Find(path).activeInHierarchy(); }

  engine::InputState input;
  InputSystem* reader = nullptr;
};

TEST_F(InputTest, APressOnAHeadPicksItTheHeadFollowsAndTheReleaseDropsItOnTheConnector) {
  StartLevel();
  auto& head = HeadA();
  const glm::vec2 onHead = ScreenAt(head.transform().position());
  const glm::vec2 onConnector = ScreenAt(ConnectorA().transform().position());
  EXPECT_FALSE(Shown("/LevelCanvas/GameView/View/FlyButton"));
  Step([&](engine::InputState& s) { s.PointerDown(onHead); });
  EXPECT_TRUE(reader->isMoveActive());
  EXPECT_EQ(reader->activeRopeHead(), &head);
  EXPECT_EQ(head.ropeHandler()->State(), RopeState::Move);
  Step([&](engine::InputState& s) { s.PointerMove(onConnector); });
  Idle(30);
  const engine::Vector3 p = head.transform().position();
  EXPECT_NEAR(p.z, ConnectorA().transform().position().z, 0.05f) << "over the connector under the finger";
  EXPECT_NEAR(p.y, head.startPosition().y + 1.7f, 1e-3f);
  Step([&](engine::InputState& s) { s.PointerUp(onConnector); });
  EXPECT_FALSE(reader->isMoveActive());
  EXPECT_EQ(head.attachedConnector(), &ConnectorA());
  EXPECT_TRUE(Shown("/LevelCanvas/GameView/View/FlyButton")) << "a rope is attached";
}

// A long frame (a slow frame rate) holds several of the finger's events at once.
TEST_F(InputTest, ALongFrameHoldingAPressAndItsMovesPicksTheHeadWhereTheFingerWentDown) {
  StartLevel();
  const glm::vec2 onHead = ScreenAt(HeadA().transform().position());
  const glm::vec2 onConnector = ScreenAt(ConnectorA().transform().position());
  Step([&](engine::InputState& s) {
    s.PointerDown(onHead);
    s.PointerMove(onConnector);
  });
  EXPECT_EQ(reader->activeRopeHead(), &HeadA());
}

TEST_F(InputTest, ALongFrameHoldingAReleaseAndTheNextPressDropsOneHeadAndPicksTheOther) {
  StartLevel();
  const glm::vec2 onA = ScreenAt(HeadA().transform().position());
  const glm::vec2 onB = ScreenAt(HeadB().transform().position());
  const glm::vec2 onConnector = ScreenAt(ConnectorA().transform().position());
  Step([&](engine::InputState& s) { s.PointerDown(onA); });
  Step([&](engine::InputState& s) { s.PointerMove(onConnector); });
  Idle(30);
  Step([&](engine::InputState& s) {
    s.PointerUp(onConnector);
    s.PointerDown(onB);
  });
  EXPECT_EQ(HeadA().attachedConnector(), &ConnectorA()) << "the release dropped the first head";
  EXPECT_EQ(reader->activeRopeHead(), &HeadB()) << "the press picked the second";
}

TEST_F(InputTest, ATapOnAHeadWithinOneFrameLeavesNoHeadFollowingALiftedFinger) {
  StartLevel();
  const glm::vec2 onHead = ScreenAt(HeadB().transform().position());
  Step([&](engine::InputState& s) {
    s.PointerDown(onHead);
    s.PointerUp(onHead);
  });
  EXPECT_FALSE(reader->isMoveActive());
  EXPECT_NE(HeadB().ropeHandler()->State(), RopeState::Move) << "picked and dropped at once: it goes home";
}

TEST_F(InputTest, PressesOnNothingOrBeforeTheLevelStartsPickNothing) {
  const glm::vec2 onHead = ScreenAt(HeadA().transform().position());
  Step([&](engine::InputState& s) { s.PointerDown(onHead); });
  EXPECT_FALSE(reader->isMoveActive()) << "not reading before the level starts";
  Step([&](engine::InputState& s) { s.PointerUp(onHead); });
  StartLevel();
  Step([](engine::InputState& s) { s.PointerDown({540, 1800}); });  // sky
  Step([](engine::InputState& s) { s.PointerUp({540, 1800}); });
  EXPECT_FALSE(reader->isMoveActive());
  EXPECT_EQ(HeadA().ropeHandler()->State(), RopeState::Wait);
}

TEST_F(InputTest, ASecondFingerDuringADragNeitherPicksNorDrops) {
  StartLevel();
  auto& a = HeadA();
  auto& b = HeadB();
  const glm::vec2 onA = ScreenAt(a.transform().position());
  const glm::vec2 onB = ScreenAt(b.transform().position());
  Step([&](engine::InputState& s) { s.TouchDown(0, onA); });
  ASSERT_EQ(reader->activeRopeHead(), &a);
  Step([&](engine::InputState& s) { s.TouchDown(1, onB); });
  Idle(5);
  Step([&](engine::InputState& s) { s.TouchUp(1, onB); });
  EXPECT_EQ(reader->activeRopeHead(), &a) << "the first finger still drags";
  EXPECT_EQ(b.ropeHandler()->State(), RopeState::Wait) << "the second finger picked nothing";
  Step([&](engine::InputState& s) { s.TouchUp(0, onA); });
  EXPECT_FALSE(reader->isMoveActive());
}

TEST_F(InputTest, AFlyButtonSignalDuringADragStopsReadingAndLeavesTheHeadMoving) {
  StartLevel();
  auto& head = HeadA();
  const glm::vec2 onHead = ScreenAt(head.transform().position());
  const glm::vec2 onConnector = ScreenAt(ConnectorA().transform().position());
  Step([&](engine::InputState& s) { s.PointerDown(onHead); });
  Step([&](engine::InputState& s) { s.PointerMove(onConnector); });
  Fly(true);
  EXPECT_FALSE(reader->isReading());
  Idle(20);
  Step([&](engine::InputState& s) { s.PointerUp(onConnector); });
  Idle(10);
  EXPECT_EQ(head.ropeHandler()->State(), RopeState::Move) << "no drop was sent";
  EXPECT_FALSE(head.IsAttached());
  EXPECT_TRUE(Finite(head.transform().position()));
}

TEST_F(InputTest, AHeadDroppedAtTheScreensEdgeGoesHome) {
  StartLevel();
  auto& head = HeadA();
  const engine::Vector3 home = head.transform().position();
  Step([&](engine::InputState& s) { s.PointerDown(ScreenAt(home)); });
  for (const glm::vec2 edge : {glm::vec2(0, 0), glm::vec2(1079, 1919), glm::vec2(-4000, 960)}) {
    Step([&](engine::InputState& s) { s.PointerMove(edge); });
    Idle(20);
    ASSERT_TRUE(Finite(head.transform().position()));
  }
  Step([](engine::InputState& s) { s.PointerUp({-4000, 960}); });
  Idle(static_cast<int>(3.f / kDt));
  EXPECT_LT(glm::distance(head.transform().position(), home), 0.05f);
  EXPECT_FALSE(head.IsAttached());
}

TEST_F(InputTest, WithoutAMainCameraNoHeadIsPickedAndOneWarningNamesTheReader) {
  StartLevel();
  const glm::vec2 onHead = ScreenAt(HeadA().transform().position());
  Find("/Main Camera").SetActive(false);
  engine::log::Capture cap;
  for (int i = 0; i < 3; ++i) {
    Step([&](engine::InputState& s) { s.PointerDown(onHead); });
    Step([&](engine::InputState& s) { s.PointerUp(onHead); });
  }
  EXPECT_FALSE(reader->isMoveActive());
  EXPECT_EQ(cap.count(engine::log::Level::Warning, "/LevelCanvas/GameView: InputSystem: the scene has no main camera"), 1);
}

TEST_F(InputTest, TheRemainingHeightShowsInTheNumbersDefaultTextForm) {
  using Project::Scripts::Ui::GameUi;
  for (const auto& [value, text] : std::vector<std::pair<float, std::string>>{
           {12.5f, "12.5"}, {100.f, "100"}, {87.346214f, "87.34621"}, {-0.25f, "-0.25"}, {0.f, "0"}, {1e-5f, "1E-05"}})
    EXPECT_EQ(GameUi::DefaultText(value), text) << value;
  StartLevel();
  // The game's levels keep the raw text off (their progress panel shows the climb)...
  bus->Fire(Project::Scripts::Ui::OnSetTimer{.Time = 12.5f});
  EXPECT_FALSE(Shown("/LevelCanvas/GameView/View/Timer"));
  // ...and content that wants it gets it.
  Get<GameUi>("/LevelCanvas/GameView").SetTimerEnabled(true);
  bus->Fire(Project::Scripts::Ui::OnSetTimer{.Time = 12.5f});
  EXPECT_TRUE(Shown("/LevelCanvas/GameView/View/Timer"));
  EXPECT_EQ(Get<engine::ui::Text>("/LevelCanvas/GameView/View/Timer").text(), "12.5");
}

}  // namespace
}  // namespace GameTests
