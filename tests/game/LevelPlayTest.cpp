// The first level played headless through the app by its own input scripts (rope heads dragged
// onto connectors with the pointer, the fly button held through "@" targets), as a player would:
// the win ends with the win screen, the money credited and the next level loaded; the bad
// placement ends with the fall in slow motion and the lose screen; both checked in the finish
// signal, analytics.jsonl and the stored preferences. A recorded run replays to the same end at
// the same frame.
#include "engine/app/App.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "framework/di/MonoDI.h"
#include "framework/signals/SignalBus.h"
#include "framework/ui/FinishLevelHandler.h"
#include "game/helicopter/Helicopter.h"
#include "tests/framework/levels/FlowTestSupport.h"
#include "tests/support/AppFlowFixture.h"

#include <cmath>
#include <memory>
#include <optional>
#include <string>

namespace GameTests {
namespace {

using FinishSignal = Template::Scripts::UI::WinLose::FinishLevelHandler::FinishSignal;

struct FinishWatcher : engine::Behaviour {};

struct Finish {
  bool isWin = false;
  int points = 0;
  int frame = -1;
  engine::Vector3 helicopter{0.f};
};

class LevelPlayTest : public flowtest::AppFlowFixture {
 protected:
  void Launch(const std::string& input, const std::string& record = {}) {
    engine::AppOptions o;
    o.headless = true;
    o.level = 1;
    o.dataDir = dataDir.string();
    o.input = input;
    o.record = record;
    app = std::make_unique<engine::App>(o);
    app->Start();
    Listen();
  }
  // Subscribes to the level's finish signal (first one only) from an object of the level.
  void Listen() {
    auto& go = app->world().CreateGameObject("FinishListener");
    auto* listener = &go.AddComponent<FinishWatcher>();
    Template::Scripts::Signal::SignalBus* bus = Template::Scripts::DI::MonoDI::Instance()->signalBus();
    ASSERT_NE(bus, nullptr);
    bus->Sub<FinishSignal>(listener, [this](FinishSignal s) {
      if (finish) return;
      engine::GameObject* heli = app->world().activeScene().FindByPath("/Helicopter");
      finish = Finish{s.IsWin, s.AmountOfPoints, engine::Time::frameCount(), heli ? heli->transform().position() : engine::Vector3(0.f)};
    });
  }
  void RunUntil(double t) {
    while (engine::Time::unscaledTime() < t - 1e-6) {
      app->Step();
      CheckFinite();
    }
  }
  void CheckFinite() {
    for (const char* path : {"/Helicopter", "/Stretcher", "/Main Camera", "/Character"}) {
      engine::GameObject* go = app->world().activeScene().FindByPath(path);
      if (!go) continue;
      const engine::Vector3 p = go->transform().position();
      ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << path << " at " << engine::Time::unscaledTime();
    }
  }
  bool Shown(const std::string& path) {
    engine::GameObject* go = app->world().activeScene().FindByPath(path);
    return go && go->activeInHierarchy();
  }
  static std::string Script(const char* name) { return std::string(HELI_SOURCE_DIR) + "/content/scenes/levels/" + name; }
  static int Pref(const char* key) { return engine::PlayerPrefs::GetInt(key, -999); }

  std::optional<Finish> finish;
};

TEST_F(LevelPlayTest, TheWinScriptAttachesBothRopesClimbsToTheWinAndGoesOnToTheNextLevel) {
  Launch(Script("level-01.win.input"));
  RunUntil(2.9);
  EXPECT_TRUE(Shown("/LevelCanvas/GameView/View/TapHand")) << "the hand shows the drag once the camera is there";
  EXPECT_FALSE(Shown("/LevelCanvas/GameView/View/FlyButton"));
  RunUntil(3.05);
  EXPECT_FALSE(Shown("/LevelCanvas/GameView/View/TapHand")) << "the first touch ended the tap tutorial";
  EXPECT_EQ(Pref("Tutorial"), 1);
  RunUntil(4.5);
  EXPECT_TRUE(Shown("/LevelCanvas/GameView/View/FlyButton")) << "a rope is attached";
  EXPECT_FALSE(Shown("/LevelCanvas/GameView/View/HoldTutorial")) << "the lesson still points at rope B";
  RunUntil(5.4);
  EXPECT_TRUE(Shown("/LevelCanvas/GameView/View/HoldTutorial"))
      << "both ropes on (B at 4.8 s): the helicopter's hold prompt shows";
  EXPECT_EQ(Pref("TutorialFirstHold"), -999);
  RunUntil(6.6);
  EXPECT_FALSE(Shown("/LevelCanvas/GameView/View/HoldTutorial")) << "the press dismissed it";
  EXPECT_EQ(Pref("TutorialFirstHold"), 1);
  RunUntil(29.9);
  ASSERT_TRUE(finish.has_value()) << "no finish signal by 30 s";
  EXPECT_TRUE(finish->isWin);
  EXPECT_EQ(finish->points, 22);
  EXPECT_TRUE(Shown("/LevelCanvas/Finish/Win/View"));
  EXPECT_FALSE(Shown("/LevelCanvas/GameView/View")) << "the in-game view hides at the finish";
  EXPECT_EQ(Pref("PlayerMoney"), 22);
  engine::Scene* won = &app->world().activeScene();
  RunUntil(33.5);
  EXPECT_NE(&app->world().activeScene(), won) << "the next button loaded the next level";
  EXPECT_GE(app->world().activeScene().buildIndex(), 1);
  EXPECT_FALSE(Shown("/LevelCanvas/Finish/Win/View")) << "a fresh level";
  EXPECT_EQ(ProgressionEvents(), (std::vector<std::string>{"Start:0001", "Complete:0001", "Start:0002"}));
  EXPECT_EQ(Pref("TotalFinishedScenes"), 2);
}

TEST_F(LevelPlayTest, TheLoseScriptTipsTheStretcherAndTheCharacterFallsInSlowMotionToTheLoseScreen) {
  Launch(Script("level-01.lose.input"));
  RunUntil(14.0);
  ASSERT_TRUE(finish.has_value()) << "the character did not fall";
  EXPECT_FALSE(finish->isWin);
  EXPECT_EQ(finish->points, 0);
  auto* heli = app->world().activeScene().FindByPath("/Helicopter")->GetComponent<Project::Scripts::Helicopter::Helicopter>();
  EXPECT_FLOAT_EQ(heli->timeFactor(), Project::Scripts::Helicopter::Helicopter::kSlowMotionFactor) << "slow motion";
  EXPECT_TRUE(Shown("/LevelCanvas/Finish/Lose/View"));
  EXPECT_FALSE(Shown("/LevelCanvas/Finish/Win/View"));
  EXPECT_EQ(Pref("PlayerMoney"), -999) << "nothing credited";
  EXPECT_EQ(ProgressionEvents(), (std::vector<std::string>{"Start:0001", "Fail:0001"}));
  EXPECT_EQ(Pref("Tutorial"), 1);
  EXPECT_EQ(Pref("TutorialFirstHold"), 1);
}

TEST_F(LevelPlayTest, ARecordedPlayReplaysToTheSameEndAtTheSameFrame) {
  const std::string recorded = (dataDir / "played.input").string();
  Launch(Script("level-01.lose.input"), recorded);
  RunUntil(12.0);
  app->Finish();
  ASSERT_TRUE(finish.has_value());
  const Finish first = *finish;
  app.reset();
  finish.reset();
  engine::PlayerPrefs::Close();
  std::filesystem::remove(dataDir / "prefs.json");
  std::filesystem::remove(dataDir / "analytics.jsonl");

  Launch(recorded);
  RunUntil(12.0);
  ASSERT_TRUE(finish.has_value());
  EXPECT_EQ(finish->isWin, first.isWin);
  EXPECT_EQ(finish->frame, first.frame);
  EXPECT_EQ(finish->helicopter, first.helicopter) << "the same motion, to the bit";
}

}  // namespace
}  // namespace GameTests
