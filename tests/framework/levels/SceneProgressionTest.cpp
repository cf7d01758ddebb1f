// Boot and scene progression over a five-scene build (the first scene and four levels) run through
// the app: what the boot loads, what next and replay store and load, the random phase, the level
// reports, and the boot's fallbacks for damaged stored progress.
#include "FlowTestSupport.h"

#include "../../support/TempContentFolder.h"
#include "tests/support/AppFlowFixture.h"
#include "engine/app/App.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "framework/levels/AttributionSettings.h"
#include "framework/levels/SceneProgression.h"

#include <set>

namespace {

using Template::Scripts::Levels::SceneProgression;

constexpr const char* kSystem = R"({ "name": "System", "components": [
    { "type": "Template::Scripts::DI::MonoDI" },
    { "type": "Template::Scripts::RuntimeUtils::WaitSystem" },
    { "type": "Template::Scripts::Levels::SceneProgression" },
    { "type": "Template::Scripts::Analytics::AnalyticsHandler" } ] })";

struct SceneProgressionTest : flowtest::AppFlowFixture {
  engine::testing::TempContentFolder content{"heli-progression"};

  void SetUp() override {
    AppFlowFixture::SetUp();
    content.Write("project.json", R"({ "scenes": ["scenes/first.json", "scenes/l1.json", "scenes/l2.json",
                                                  "scenes/l3.json", "scenes/l4.json"] })");
    content.Write("scenes/first.json", std::string(R"({ "objects": [ )") + kSystem +
                                           R"(, { "name": "Boot", "components": [ { "type": "FirstScene" } ] } ] })");
    for (int i = 1; i <= 4; ++i)
      content.Write("scenes/l" + std::to_string(i) + ".json", std::string(R"({ "objects": [ )") + kSystem + "] }");
  }

  void Launch(int level = 0) {
    app.reset();
    engine::AppOptions o;
    o.headless = true;
    o.dataDir = dataDir.string();
    o.level = level;
    app = std::make_unique<engine::App>(o);
    app->Start();
    Frames(5);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) app->Step();
  }
  int Active() { return app->world().activeScene().buildIndex(); }
  SceneProgression& Progression() {
    auto* p = app->world().FindObjectOfType<SceneProgression>();
    if (!p) throw std::runtime_error("no SceneProgression");
    return *p;
  }
  static int Pref(const char* key) { return engine::PlayerPrefs::GetInt(key, -999); }
};

TEST_F(SceneProgressionTest, FreshInstallBootsLevelOneThenNextAndReplayKeepTheStoredProgress) {
  Launch();
  EXPECT_EQ(Active(), 1);
  EXPECT_EQ(CountCalls("social", "init"), 1) << "the first scene starts the social SDK";
  EXPECT_EQ(CountCalls("attribution", "start"), 0) << "no app token in this build: attribution stays off";

  Progression().LoadNextScene(true);
  Frames(2);
  EXPECT_EQ(Active(), 2);
  EXPECT_EQ(Pref("TotalFinishedScenes"), 2);
  EXPECT_EQ(Pref("CurrentScene"), 2);

  Progression().ReloadScene();
  Frames(2);
  EXPECT_EQ(Active(), 2);
  EXPECT_EQ(Pref("TotalFinishedScenes"), 2) << "a replay does not count as a finished level";

  // The first scene reports nothing; every level scene reports its start once.
  EXPECT_EQ(ProgressionEvents(), (std::vector<std::string>{"Start:0001", "Complete:0001", "Start:0002",
                                                           "Undefined:0002", "Start:0002"}));
  EXPECT_EQ(CountCalls("progression", "init"), 1) << "initialised once per process, not per scene";
}

TEST_F(SceneProgressionTest, TheBootStartsTheAttributionSdkOnlyWithAWellFormedTokenAndActivatesASocialSdkAlreadyUp) {
  using Template::Scripts::FirstScene::SetAttributionAppTokenForTests;
  engine::log::Capture cap;
  SetAttributionAppTokenForTests("k3xq9v2m7p0a");
  Launch();
  ASSERT_EQ(CountCalls("attribution", "start"), 1);
  for (const auto& l : SdkLines())
    if (l["sdk"] == "attribution") {
      EXPECT_EQ(l["appToken"], "k3xq********");
      EXPECT_EQ(l["environment"], "production");
      EXPECT_EQ(l["logLevel"], "info");
      EXPECT_EQ(l["allowSuppressLogLevel"], true);
      EXPECT_EQ(l["sendInBackground"], true);
    }

  // A second launch in the same process finds the social SDK up and activates the app instead.
  SetAttributionAppTokenForTests("NOT-A-TOKEN!");
  Launch();
  EXPECT_EQ(CountCalls("social", "init"), 1);
  EXPECT_EQ(CountCalls("social", "activateApp"), 1);
  EXPECT_EQ(CountCalls("attribution", "start"), 1) << "a malformed token leaves the SDK off";
  EXPECT_EQ(cap.count(engine::log::Level::Warning, "attribution app token NOT-********"), 1);
  for (const auto& e : cap.entries()) {
    EXPECT_EQ(e.text.find("9v2m7p0a"), std::string::npos) << e.text;
    EXPECT_EQ(e.text.find("A-TOKEN!"), std::string::npos) << e.text;
  }
  SetAttributionAppTokenForTests("");
}

TEST_F(SceneProgressionTest, AfterTheLastLevelNextIsRandomAndALaterBootReturnsToTheLastLevel) {
  engine::PlayerPrefs::SetInt("CurrentScene", 4);
  engine::PlayerPrefs::SetInt("TotalFinishedScenes", 4);
  Launch(4);
  std::set<int> seen;
  for (int i = 0; i < 12; ++i) {
    Progression().LoadNextScene(true);
    Frames(2);
    EXPECT_EQ(Pref("CurrentScene"), 5) << "the random phase lasts";
    ASSERT_GE(Active(), 1);
    ASSERT_LE(Active(), 4);
    seen.insert(Active());
  }
  EXPECT_GT(seen.size(), 1u) << "a random level each time";
  EXPECT_EQ(Pref("TotalFinishedScenes"), 16);

  // A replay in the random phase goes back to the last level.
  Progression().ReloadScene();
  Frames(2);
  EXPECT_EQ(Active(), 4);
  EXPECT_EQ(Pref("CurrentScene"), 4);

  // Without the random choice, finishing after the last level reloads the last level.
  for (int i = 0; i < 2; ++i) {
    Progression().LoadNextScene(false);
    Frames(2);
    EXPECT_EQ(Active(), 4);
  }

  Launch(0);
  EXPECT_EQ(Active(), 4) << "a boot in the random phase loads the last level";
  EXPECT_EQ(Pref("CurrentScene"), 4);
}

TEST_F(SceneProgressionTest, DamagedStoredProgressBootsALevelAndKeepsTheOtherKeys) {
  struct Case {
    const char* prefs;  // nullptr: no preferences file
    int level;
    int storedAfter;  // "CurrentScene" after the boot (-999: not stored)
    int warnings;     // about the stored level
  };
  const Case cases[] = {
      {nullptr, 1, -999, 0},
      {"{ this is not json", 1, -999, 0},  // the store itself warns that the file is corrupt
      {R"({"CurrentScene": 0, "PlayerMoney": 7})", 1, 1, 1},
      {R"({"CurrentScene": -3, "PlayerMoney": 7})", 1, 1, 1},
      {R"({"CurrentScene": 5, "PlayerMoney": 7})", 4, 4, 0},  // the random phase: the last level
      {R"({"CurrentScene": 99, "PlayerMoney": 7})", 4, 4, 1},
      {R"({"CurrentScene": "two", "PlayerMoney": 7})", 1, -999, 1},  // not an int: the default, said once
      {R"({"CurrentScene": 3.0, "PlayerMoney": 7})", 1, -999, 1},
  };
  for (const Case& c : cases) {
    engine::PlayerPrefs::Close();
    std::filesystem::remove(dataDir / "prefs.json");
    if (c.prefs) WritePrefs(c.prefs);
    engine::log::Capture cap;
    Launch(0);
    const std::string what = c.prefs ? c.prefs : "(no file)";
    EXPECT_EQ(Active(), c.level) << what;
    EXPECT_EQ(Pref("CurrentScene"), c.storedAfter) << what;
    EXPECT_EQ(cap.count(engine::log::Level::Warning, "CurrentScene"), c.warnings) << what;
    EXPECT_EQ(cap.count(engine::log::Level::Error), 0) << what;
    if (c.prefs && std::string(c.prefs).find("PlayerMoney") != std::string::npos) {
      EXPECT_EQ(engine::PlayerPrefs::GetInt("PlayerMoney"), 7) << what << ": nothing else is lost";
    }
  }
}

}  // namespace
