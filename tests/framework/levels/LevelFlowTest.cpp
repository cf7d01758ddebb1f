// The whole level flow, headless through the app with scripted taps on the real buttons (input
// script targets "@/LevelCanvas/…") and the test aid's keys for the finish signal: boot, start
// menu, win with money credited and the next level, loss with the lose screen and a replay, the
// last level's next, and the settings panel's haptics switch, privacy link and tap-outside rule —
// checked in the scene, the stored preferences and analytics.jsonl.
#include "FlowTestSupport.h"

#include "tests/support/AppFlowFixture.h"

#include "engine/app/App.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/platform/Haptics.h"
#include "engine/platform/Url.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "framework/ads/HapticHandler.h"

namespace {

// Input script targets: after the "@" comes the same scene path that Find and Shown take without
// it.
constexpr const char* kWinNext = "@/LevelCanvas/Finish/Win/View/Window/Next";
constexpr const char* kLoseReplay = "@/LevelCanvas/Finish/Lose/View/Window/Replay";
constexpr const char* kSettings = "@/LevelCanvas/Settings/Button";

// Each test gets its content copy through Launch and then moves the app's clock forward with
// RunUntil, checking the state between scripted inputs. The inputs are all written before the
// start, so the times in RunUntil have to be chosen against those in the script.
struct LevelFlowTest : flowtest::AppFlowFixture {
  std::unique_ptr<flowtest::FlowContent> content;

  void TearDown() override {
    // The app goes before the content: FlowContent's destructor puts the previous content root
    // back, resets the caches and deletes the folder the app was started on.
    app.reset();
    content.reset();
    AppFlowFixture::TearDown();
  }

  // A test that launches more than once must reset app and content first. The assignment builds
  // the new FlowContent before it destroys the old one, whose destructor would then set the
  // content root back to the one before it. The content is made before the App because its
  // constructor switches the content root the app starts from.
  void Launch(int levels, const std::string& script, const nlohmann::json& overrides = nlohmann::json::array()) {
    content = std::make_unique<flowtest::FlowContent>(levels, overrides);
    // The temporary stream closes at the end of this statement, so the whole script is on disk
    // before the app is given its path.
    std::ofstream(dataDir / "flow.input") << script;
    engine::AppOptions o;
    o.headless = true;
    o.dataDir = dataDir.string();
    o.input = (dataDir / "flow.input").string();
    app = std::make_unique<engine::App>(o);
    app->Start();
  }
  // The time is a point on the app's clock, not a duration; a point already passed runs no frame.
  // The small tolerance keeps rounding in the summed frame times from adding one more step.
  void RunUntil(double t) {
    while (engine::Time::unscaledTime() < t - 1e-6) app->Step();
  }
  int Active() { return app->world().activeScene().buildIndex(); }
  // Searches the scene active at the moment of the call, so after a level change the same path
  // gives the new level's object.
  engine::GameObject* Find(const std::string& path) { return app->world().activeScene().FindByPath(path); }
  // A path that finds nothing also counts as not shown. A check for false therefore says more when
  // the same path is seen shown at another time in the test.
  bool Shown(const std::string& path) {
    engine::GameObject* go = Find(path);
    return go && go->activeInHierarchy();
  }
  // A missing object or text gives a message holding the path, so a failed comparison names what
  // was not found instead of crashing on null.
  std::string TextOf(const std::string& path) {
    engine::GameObject* go = Find(path);
    auto* t = go ? go->GetComponent<engine::ui::Text>() : nullptr;
    return t ? t->text() : "<no text at " + path + ">";
  }
  // -999 stands for a key that is not stored, which keeps it apart from a stored 0.
  static int Pref(const char* key) { return engine::PlayerPrefs::GetInt(key, -999); }
};

TEST_F(LevelFlowTest, WinCreditsAndGoesOnLossReplaysAndTheLastLevelGoesBackAmongTheLevels) {
  using flowtest::KeyAt;
  using flowtest::TapAt;
  std::string s;
  s += TapAt(0.50, "540 900");  // level 1: a tap anywhere starts play
  s += KeyAt(1.00, "W");        // won: 1 s later the money and the win screen
  // Falls between the win at 1.00 and its screen at about 2.00, the stretch where a second signal
  // could still change the result.
  s += KeyAt(1.50, "L");        // a loss after the win is ignored
  s += TapAt(4.00, kWinNext);
  s += TapAt(4.50, "300 300");  // level 2
  s += KeyAt(5.00, "L");
  s += TapAt(8.00, kLoseReplay);
  s += TapAt(8.50, "540 900");  // level 2 again
  s += KeyAt(9.00, "W");
  s += TapAt(12.00, kWinNext);
  s += TapAt(12.50, "540 900");  // level 3, the last
  s += KeyAt(13.00, "W");
  s += TapAt(16.00, kWinNext);
  // Capturing begins before the launch so that messages logged during the boot are counted too.
  engine::log::Capture cap;
  Launch(3, s);

  RunUntil(0.30);
  ASSERT_EQ(Active(), 1) << "a fresh install boots the first level";
  EXPECT_TRUE(Shown("/LevelCanvas/StartMenu/View"));
  EXPECT_FALSE(Shown("/LevelCanvas/HUD/Money")) << "the money display waits for play";
  EXPECT_FALSE(Shown("/LevelCanvas/Settings/Button"));
  EXPECT_FALSE(Shown("/LevelCanvas/Finish/Win/View"));
  EXPECT_EQ(TextOf("/LevelCanvas/HUD/Level"), "LEVEL 1");
  EXPECT_EQ(TextOf("/LevelCanvas/HUD/Money/Amount"), "0");

  RunUntil(0.80);
  EXPECT_FALSE(Shown("/LevelCanvas/StartMenu")) << "the start menu switched itself off";
  EXPECT_TRUE(Shown("/LevelCanvas/HUD/Money"));
  EXPECT_TRUE(Shown("/LevelCanvas/Settings/Button"));

  // Just short of the delay's end: the key goes down at 1.00, so the win is due at 2.00. The money
  // must still be unstored here.
  RunUntil(1.95);
  EXPECT_FALSE(Shown("/LevelCanvas/Finish/Win/View")) << "the win waits its delay (1 s in the level canvas)";
  EXPECT_EQ(Pref("PlayerMoney"), -999);
  EXPECT_FALSE(Shown("/LevelCanvas/HUD/Money")) << "hidden at the finish";
  EXPECT_FALSE(Shown("/LevelCanvas/Settings/Button"));
  // About 0.1 s into the opening animation. The checks below need a moment when it is still
  // running, so this time depends on the animation's length.
  RunUntil(2.10);
  {
    // Opening: the window grows and fades in, the earned amount counts up.
    engine::GameObject* window = Find("/LevelCanvas/Finish/Win/View/Window");
    ASSERT_TRUE(window && window->activeInHierarchy());
    EXPECT_NE(window->transform().localScale().x, 1.f) << "still growing (with an overshoot)";
    EXPECT_LT(window->GetComponent<engine::ui::CanvasGroup>()->alpha(), 1.f);
    const std::string counting = TextOf("/LevelCanvas/Finish/Win/View/Window/Earn/Amount");
    EXPECT_NE(counting, "$22");
    EXPECT_EQ(counting.substr(0, 1), "$");
  }
  RunUntil(2.15);
  EXPECT_TRUE(Shown("/LevelCanvas/Finish/Win/View"));
  EXPECT_TRUE(Shown("/LevelCanvas/Finish/Win/View/Window/Earn"));
  EXPECT_FALSE(Shown("/LevelCanvas/Finish/Lose/View")) << "only the first finish signal counts";
  // The full 22 is stored by now; the amount on the screen is only checked as fully counted at
  // 2.90.
  EXPECT_EQ(Pref("PlayerMoney"), 22);
  EXPECT_EQ(TextOf("/LevelCanvas/Finish/Win/View/Window/Level"), "Level 1");
  RunUntil(2.90);
  EXPECT_EQ(TextOf("/LevelCanvas/Finish/Win/View/Window/Earn/Amount"), "$22") << "counted up to the amount";
  EXPECT_FLOAT_EQ(Find("/LevelCanvas/Finish/Win/View/Window")->transform().localScale().x, 1.f) << "at rest";
  EXPECT_FLOAT_EQ(Find("/LevelCanvas/Finish/Win/View/Window")->GetComponent<engine::ui::CanvasGroup>()->alpha(), 1.f);
  // The one warning comes from the L key at 1.50, the only extra finish signal up to here.
  EXPECT_EQ(cap.count(engine::log::Level::Warning, "Ignore second time call"), 1);

  RunUntil(4.30);
  ASSERT_EQ(Active(), 2) << "next";
  EXPECT_EQ(Pref("CurrentScene"), 2);
  // This value is the number of the level now being played, not the number of wins: one win makes
  // it 2.
  EXPECT_EQ(Pref("TotalFinishedScenes"), 2);
  EXPECT_EQ(TextOf("/LevelCanvas/HUD/Level"), "LEVEL 2");
  // The tap at 4.50 has started play, which is what brings up the money display.
  RunUntil(4.70);
  EXPECT_EQ(TextOf("/LevelCanvas/HUD/Money/Amount"), "22") << "the credited balance shows from the next scene";

  RunUntil(7.20);
  EXPECT_TRUE(Shown("/LevelCanvas/Finish/Lose/View"));
  EXPECT_FALSE(Shown("/LevelCanvas/Finish/Lose/View/Window/Earn")) << "no earned amount on the lose screen";
  EXPECT_EQ(TextOf("/LevelCanvas/Finish/Lose/View/Window/Level"), "Level 2");
  EXPECT_EQ(Pref("PlayerMoney"), 22) << "a loss pays nothing";

  RunUntil(8.30);
  EXPECT_EQ(Active(), 2) << "replay";
  EXPECT_EQ(Pref("TotalFinishedScenes"), 2);
  EXPECT_TRUE(Shown("/LevelCanvas/StartMenu/View"));

  RunUntil(12.30);
  ASSERT_EQ(Active(), 3);
  // Two wins at 22 each; the loss in between added nothing.
  EXPECT_EQ(Pref("PlayerMoney"), 44);

  RunUntil(16.30);
  // 4 is one past the last level's build index of 3. The level loaded is picked at random, so the
  // active scene can only be checked to lie within 1 to 3.
  EXPECT_EQ(Pref("CurrentScene"), 4) << "all levels done: the random phase";
  EXPECT_EQ(Pref("TotalFinishedScenes"), 4);
  EXPECT_GE(Active(), 1);
  EXPECT_LE(Active(), 3);
  EXPECT_EQ(Pref("PlayerMoney"), 66);

  // The replay adds "Undefined:0002" between the failure and the new start. The last entry is 0004
  // although the build has three levels, because the reported number follows the running count and
  // not the scene.
  EXPECT_EQ(ProgressionEvents(),
            (std::vector<std::string>{"Start:0001", "Complete:0001", "Start:0002", "Fail:0002", "Undefined:0002",
                                      "Start:0002", "Complete:0002", "Start:0003", "Complete:0003", "Start:0004"}));
  EXPECT_EQ(cap.count(engine::log::Level::Error), 0);
}

// Damaged stored progress and balance (a hand-edited or broken preferences file): each value that no
// longer names a level number or a balance is read as the smallest valid one, said once in a warning
// naming its key; what the screens show and what analytics gets follow, and the next change stores a
// sound value.
TEST_F(LevelFlowTest, DamagedStoredProgressAndMoneyShowAndReportTheSmallestValidValueWithAWarning) {
  struct Case {
    const char* prefs;
    int level;          // the level number shown and reported
    const char* money;  // the balance shown
    const char* key;    // the key the warning names (nullptr: no warning)
  };
  // A number written as 3.0 is a float in JSON and is not taken as the integer 3. The row with 7
  // is valid although the build has two levels: the count may exceed the build, and it sets the
  // number shown while the boot still loads scene 1.
  const Case cases[] = {
      {R"({"TotalFinishedScenes": 0})", 1, "0", "TotalFinishedScenes"},
      {R"({"TotalFinishedScenes": -3})", 1, "0", "TotalFinishedScenes"},
      {R"({"TotalFinishedScenes": 3.0})", 1, "0", "TotalFinishedScenes"},
      {R"({"TotalFinishedScenes": "abc"})", 1, "0", "TotalFinishedScenes"},
      {R"({"TotalFinishedScenes": 7, "PlayerMoney": 5})", 7, "5", nullptr},
      {R"({"CurrentScene": 3.0})", 1, "0", "CurrentScene"},
      {R"({"CurrentScene": "abc"})", 1, "0", "CurrentScene"},
      {R"({"PlayerMoney": "lots"})", 1, "0", "PlayerMoney"},
      {R"({"PlayerMoney": -5})", 1, "0", "PlayerMoney"},
  };
  using flowtest::KeyAt;
  using flowtest::TapAt;
  const std::string script = TapAt(0.50, "540 900") + KeyAt(1.00, "W") + TapAt(4.00, kWinNext);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.prefs);
    // SetUp runs once per test, not per case, so the loop makes its own fresh launch. The store is
    // closed before its file is replaced, and the old analytics lines are removed because
    // ProgressionEvents reads the whole file.
    app.reset();
    content.reset();
    engine::PlayerPrefs::Close();
    std::filesystem::remove(dataDir / "prefs.json");
    std::filesystem::remove(dataDir / "analytics.jsonl");
    Template::Scripts::Analytics::ProgressionAnalyticsProvider::ResetForTests();
    WritePrefs(c.prefs);
    engine::log::Capture cap;
    Launch(2, script);
    RunUntil(0.30);
    ASSERT_EQ(Active(), 1);
    EXPECT_EQ(TextOf("/LevelCanvas/HUD/Level"), fmt::format("LEVEL {}", c.level));
    RunUntil(0.80);  // the money display shows (and is set) with play
    EXPECT_EQ(TextOf("/LevelCanvas/HUD/Money/Amount"), c.money);
    RunUntil(3.90);
    EXPECT_EQ(TextOf("/LevelCanvas/Finish/Win/View/Window/Level"), fmt::format("Level {}", c.level));
    RunUntil(4.30);
    ASSERT_EQ(Active(), 2);
    // Counting goes on from the value as it was read: "abc" is read as 1 and becomes 2, while 7
    // becomes 8.
    EXPECT_EQ(Pref("TotalFinishedScenes"), c.level + 1) << "the next level stores a sound count";
    EXPECT_EQ(Pref("CurrentScene"), 2);
    // The win is added to the corrected balance: a stored -5 counts as 0 and ends at 22, not 17,
    // while a stored 5 ends at 27.
    EXPECT_EQ(Pref("PlayerMoney"), std::stoi(c.money) + 22);
    EXPECT_EQ(ProgressionEvents(),
              (std::vector<std::string>{fmt::format("Start:{:04}", c.level), fmt::format("Complete:{:04}", c.level),
                                        fmt::format("Start:{:04}", c.level + 1)}));
    if (c.key) {
      EXPECT_EQ(cap.count(engine::log::Level::Warning, c.key), 1) << "once, naming the key";
    }
    // The keys that were sound or simply absent must not be warned about.
    for (const char* key : {"TotalFinishedScenes", "CurrentScene", "PlayerMoney"})
      if (!c.key || std::string(key) != c.key) {
        EXPECT_EQ(cap.count(engine::log::Level::Warning, key), 0) << key;
      }
    EXPECT_EQ(cap.count(engine::log::Level::Error), 0);
  }
}

TEST_F(LevelFlowTest, TheSettingsPanelSwitchesHapticsOpensThePolicyAndClosesOnATapOutside) {
  using flowtest::TapAt;
  std::vector<std::string> opened;
  // Catches the addresses instead of opening them. The lambda refers to the local list, so the
  // opener is taken out again at the end of the test.
  engine::platform::SetUrlOpener([&opened](const std::string& url) {
    opened.push_back(url);
    return true;
  });
  std::string s;
  // Play has to start first, since the settings button is hidden until then.
  s += TapAt(0.50, "540 900");
  s += TapAt(1.00, kSettings);                                         // open
  s += TapAt(1.50, "@/LevelCanvas/Settings/Panel/Window/Vibration/TurnOff");  // haptics off
  s += TapAt(2.00, "@/LevelCanvas/Settings/Panel/Window/Vibration/TurnOn");   // and on again
  s += TapAt(2.50, "@/LevelCanvas/Settings/Panel/Window/Privacy");
  s += TapAt(3.00, "540 150");  // outside the window: closes
  s += TapAt(3.50, kSettings);  // open, and the same button closes it again
  s += TapAt(4.00, kSettings);
  Launch(1, s);

  RunUntil(0.90);
  EXPECT_FALSE(Shown("/LevelCanvas/Settings/Panel"));
  EXPECT_EQ(Pref("Haptic"), -999);
  // Later counts are compared with this starting value, so haptics played earlier do not matter.
  const int played = engine::platform::Haptics::playedCount();
  HapticHandler::SmallHaptic();
  EXPECT_EQ(engine::platform::Haptics::playedCount(), played + 1) << "haptics are on until switched off";

  RunUntil(1.20);
  EXPECT_TRUE(Shown("/LevelCanvas/Settings/Panel"));
  // The button shown is the action on offer, not the current state: TurnOff is visible while
  // haptics are on.
  EXPECT_TRUE(Shown("/LevelCanvas/Settings/Panel/Window/Vibration/TurnOff"));
  EXPECT_FALSE(Shown("/LevelCanvas/Settings/Panel/Window/Vibration/TurnOn"));

  RunUntil(1.70);
  EXPECT_EQ(Pref("Haptic"), 0);
  EXPECT_TRUE(Shown("/LevelCanvas/Settings/Panel")) << "a tap on a panel control leaves it open";
  EXPECT_TRUE(Shown("/LevelCanvas/Settings/Panel/Window/Vibration/TurnOn"));
  EXPECT_FALSE(Shown("/LevelCanvas/Settings/Panel/Window/Vibration/TurnOff"));
  HapticHandler::SmallHaptic();
  // The same count as before also means that the taps made since then played nothing.
  EXPECT_EQ(engine::platform::Haptics::playedCount(), played + 1) << "switched off: nothing plays";

  RunUntil(2.20);
  EXPECT_EQ(Pref("Haptic"), 1);
  RunUntil(2.70);
  EXPECT_EQ(opened, std::vector<std::string>{"https://heli-rescue.example.com/privacy"});
  RunUntil(3.20);
  EXPECT_FALSE(Shown("/LevelCanvas/Settings/Panel")) << "a tap outside closes it";
  RunUntil(3.70);
  EXPECT_TRUE(Shown("/LevelCanvas/Settings/Panel"));
  RunUntil(4.20);
  EXPECT_FALSE(Shown("/LevelCanvas/Settings/Panel")) << "the settings button toggles";
  engine::platform::SetUrlOpener({});
}

TEST_F(LevelFlowTest, OnlyHttpAndHttpsPrivacyAddressesAreOpened) {
  struct Case {
    const char* url;
    bool opens;
  };
  // The scheme is matched without regard to case. A space in the host or an empty host is refused
  // even when the scheme is https.
  const Case cases[] = {{"http://example.com/p", true},     {"HTTPS://example.com/privacy?x=1", true},
                        {"", false},                        {"javascript:alert(1)", false},
                        {"file:///etc/passwd", false},      {"https://exa mple.com", false},
                        {"https:///no-host", false}};
  for (const Case& c : cases) {
    std::vector<std::string> opened;
    engine::platform::SetUrlOpener([&opened](const std::string& url) {
      opened.push_back(url);
      return true;
    });
    engine::log::Capture cap;
    // The outer braces make an array of one object, the form FlowContent writes as the level
    // canvas's overrides. The path is relative to that canvas.
    const nlohmann::json overrides = {{{"path", "Settings"}, {"component", "SettingsHandler"}, {"field", "_url"}, {"value", c.url}}};
    Launch(1, flowtest::TapAt(0.5, "540 900") + flowtest::TapAt(1.0, kSettings) +
                  flowtest::TapAt(1.5, "@/LevelCanvas/Settings/Panel/Window/Privacy"),
           overrides);
    RunUntil(1.8);
    EXPECT_EQ(opened.size(), c.opens ? 1u : 0u) << c.url;
    // A refused address gives exactly one warning, and an accepted one gives none.
    EXPECT_EQ(cap.count(engine::log::Level::Warning, "SettingsHandler"), c.opens ? 0 : 1) << c.url;
    EXPECT_TRUE(Shown("/LevelCanvas/Settings/Panel")) << c.url << ": the game goes on";
    // Clears the launch and its stored preferences so that the next address starts from a fresh
    // install; the content must be gone before Launch makes another.
    app.reset();
    content.reset();
    engine::PlayerPrefs::Close();
    std::filesystem::remove(dataDir / "prefs.json");
  }
  engine::platform::SetUrlOpener({});
}

}  // namespace
