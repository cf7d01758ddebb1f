// Leaving the game mid-flight never loses the level: the bot's own win of a level is replayed with
// the window hidden for 20 s while the fly button is held (the mouse wandering over the hidden
// window now and then). While hidden no frame runs: game time stands still and nothing moves. On
// return the game goes on from where it stopped, the cut hold reaches the helicopter as a release,
// the player presses again and the level is still won. Level 7's wind loses it when the same hold
// is let go for 20 s of game time, which the clock stopping prevents.
#include "engine/app/App.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/input/InputScript.h"
#include "framework/di/MonoDI.h"
#include "framework/signals/SignalBus.h"
#include "framework/ui/FinishLevelHandler.h"
#include "game/bot/Install.h"
#include "game/helicopter/Helicopter.h"
#include "tests/support/AppFlowFixture.h"

#include <fmt/format.h>

#include <optional>
#include <string>
#include <vector>

namespace GameTests {
namespace {

using FinishSignal = Template::Scripts::UI::WinLose::FinishLevelHandler::FinishSignal;
using Helicopter = Project::Scripts::Helicopter::Helicopter;

struct FinishListener : engine::Behaviour {};

constexpr double kHideAt = 12.0;  // script seconds: mid-flight on every level
constexpr double kHidden = 20.0;
constexpr double kAnswer = 0.3;  // the player's press after coming back

class LeavingTheGameTest : public flowtest::AppFlowFixture, public ::testing::WithParamInterface<int> {
 protected:
  engine::GameObject* Find(const char* path) { return app->world().activeScene().FindByPath(path); }
  Helicopter* Heli() {
    engine::GameObject* go = Find("/Helicopter");
    return go ? go->GetComponent<Helicopter>() : nullptr;
  }
  engine::Vector3 Position(const char* path) {
    engine::GameObject* go = Find(path);
    return go ? go->transform().position() : engine::Vector3(0.f);
  }
};

TEST_P(LeavingTheGameTest, AHiddenSpanMidFlightStopsTheClockAndTheLevelIsStillWon) {
  const int level = GetParam();
  const std::string played = (dataDir / "bot.input").string();
  {
    engine::AppOptions o;
    o.headless = true;
    o.level = level;
    o.dataDir = dataDir.string();
    o.autoplay = "win";
    o.record = played;
    app = std::make_unique<engine::App>(o);
    Project::Scripts::Bot::InstallAppDrivers(*app);
    ASSERT_EQ(app->Run(), 0) << "the bot's own win";
    app.reset();
  }

  // The bot's play up to the hide, with the fly button held across it; the span, the wandering
  // mouse and the player's answer; then the button held to the end.
  std::vector<engine::InputEvent> bot = engine::InputScript::Load(played);
  engine::InputRecorder script;
  std::optional<glm::vec2> held;
  for (const engine::InputEvent& e : bot) {
    if (e.time > kHideAt) break;
    script.Record(e);
    if (e.kind == engine::InputEvent::Down) held = e.position;
    if (e.kind == engine::InputEvent::Up) held.reset();
  }
  ASSERT_TRUE(held.has_value()) << "the bot holds the fly button at " << kHideAt << " s";
  script.Record({.time = kHideAt, .kind = engine::InputEvent::Hide});
  for (int s = 1; s < static_cast<int>(kHidden); s += 4)
    script.Record({.time = kHideAt + s, .kind = engine::InputEvent::Move, .position = {100.f + 10.f * s, 900.f}});
  script.Record({.time = kHideAt + kHidden, .kind = engine::InputEvent::Show});
  script.Record({.time = kHideAt + kHidden + kAnswer, .kind = engine::InputEvent::Down, .position = *held});
  const std::string input = (dataDir / "hidden.input").string();
  script.Save(input);

  engine::PlayerPrefs::Close();
  std::filesystem::remove(dataDir / "prefs.json");
  std::filesystem::remove(dataDir / "analytics.jsonl");
  engine::AppOptions o;
  o.headless = true;
  o.level = level;
  o.dataDir = dataDir.string();
  o.input = input;
  app = std::make_unique<engine::App>(o);
  app->Start();
  std::optional<bool> won;
  auto* listener = &app->world().CreateGameObject("FinishListener").AddComponent<FinishListener>();
  Template::Scripts::Signal::SignalBus* bus = Template::Scripts::DI::MonoDI::Instance()->signalBus();
  ASSERT_NE(bus, nullptr);
  bus->Sub<FinishSignal>(listener, [&](FinishSignal s) {
    if (!won) won = s.IsWin;
  });

  // Up to the hide: the frame that plays it still holds.
  while (!app->paused()) {
    ASSERT_TRUE(app->Step());
    ASSERT_LT(app->world().time().unscaledTime, kHideAt + 1.0) << "no pause";
  }
  const engine::TimeState& time = app->world().time();
  const double stoppedAt = time.unscaledTime;
  EXPECT_NEAR(stoppedAt, kHideAt, 0.02);
  ASSERT_NE(Heli(), nullptr);
  EXPECT_TRUE(Heli()->isFlying());
  EXPECT_TRUE(Heli()->isPressed()) << "the hold is still on in the frame that played the hide";
  const engine::Vector3 heli = Position("/Helicopter"), stretcher = Position("/Stretcher");
  const std::uint64_t frame = time.frameCount;

  // Hidden: waits, no frames; nothing moves.
  int waits = 0;
  while (app->paused()) {
    EXPECT_FALSE(app->Step());
    ++waits;
    ASSERT_LT(waits, 100) << "the show never came";
    EXPECT_EQ(time.unscaledTime, stoppedAt);
    EXPECT_EQ(time.frameCount, frame);
    EXPECT_EQ(Position("/Helicopter"), heli);
    EXPECT_EQ(Position("/Stretcher"), stretcher);
  }
  EXPECT_GE(waits, 5) << "one wait for each line inside the span";
  EXPECT_NEAR(app->scriptTime() - time.unscaledTime, kHidden, 0.02);

  // Back: one frame on from the stop, and the cut hold is a release.
  ASSERT_TRUE(app->Step());
  EXPECT_NEAR(time.unscaledTime, stoppedAt + 1.0 / 60.0, 1e-9);
  EXPECT_FALSE(Heli()->isPressed()) << "the hold cut by the hide reached the helicopter as a release";
  EXPECT_FALSE(won.has_value()) << "nothing ended while hidden";
  while (time.unscaledTime < stoppedAt + kAnswer + 0.05) ASSERT_TRUE(app->Step());
  EXPECT_TRUE(Heli()->isPressed()) << "the player's press after coming back";

  while (!won && time.unscaledTime < stoppedAt + 60.0) ASSERT_TRUE(app->Step());
  ASSERT_TRUE(won.has_value()) << "no finish within a minute after coming back";
  EXPECT_TRUE(*won) << "level " << level << " was lost after the hidden span";
  for (const std::string& e : ProgressionEvents()) EXPECT_EQ(e.rfind("Fail", 0), std::string::npos) << e;
}

// The bot answers a hold cut by a pause as a player would: it presses the fly button again, and
// the level it was asked to win is won (level 7's wind loses it when the button stays up).
TEST_P(LeavingTheGameTest, TheBotPressesAgainAfterAPauseCutItsHold) {
  engine::AppOptions o;
  o.headless = true;
  o.level = GetParam();
  o.dataDir = dataDir.string();
  o.autoplay = "win";
  app = std::make_unique<engine::App>(o);
  Project::Scripts::Bot::InstallAppDrivers(*app);
  app->Start();
  const engine::TimeState& time = app->world().time();
  while (time.unscaledTime < kHideAt) {
    ASSERT_FALSE(app->Finished()) << "the level ended before the pause";
    ASSERT_TRUE(app->Step());
  }
  ASSERT_NE(Heli(), nullptr);
  ASSERT_TRUE(Heli()->isPressed()) << "the bot holds the fly button before the pause";
  app->SetHostPaused(true);
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(app->Step());
  app->SetHostPaused(false);
  ASSERT_TRUE(app->Step());
  EXPECT_FALSE(Heli()->isPressed()) << "the pause cut the hold";
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(app->Step());
  EXPECT_TRUE(Heli()->isPressed()) << "the bot pressed again";
  while (!app->Finished()) app->Step();
  app->Finish();
  bool complete = false;
  for (const std::string& e : ProgressionEvents()) {
    EXPECT_EQ(e.rfind("Fail", 0), std::string::npos) << e;
    complete = complete || e.rfind("Complete", 0) == 0;
  }
  EXPECT_TRUE(complete) << "level " << GetParam() << " was not won";
}

INSTANTIATE_TEST_SUITE_P(Levels, LeavingTheGameTest, ::testing::Values(1, 7),
                         [](const ::testing::TestParamInfo<int>& info) { return fmt::format("level_{:02}", info.param); });

}  // namespace
}  // namespace GameTests
