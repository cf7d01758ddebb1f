// The app end to end, in process: the command line, headless runs with scripted input, the dump,
// recording, and exit code 2 with one message for bad arguments, content and input scripts.
#include "engine/app/App.h"
#include "engine/content/Content.h"
#include "engine/content/FieldTable.h"
#include "engine/content/Registry.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/platform/PlayerPrefs.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace engine;

namespace {

// Counts primary-pointer presses and remembers the frame of the first one.
class PressProbe : public Behaviour {
 public:
  static const content::FieldTable& Fields() {
    static const auto table = content::FieldTable::Of<PressProbe>({
        HELI_FIELD(PressProbe, presses),
        HELI_FIELD(PressProbe, firstPressFrame),
    });
    return table;
  }
  int presses = 0;
  int firstPressFrame = -1;
  void Update() override {
    if (!Input::GetMouseButtonDown(0)) return;
    if (presses++ == 0) firstPressFrame = Time::frameCount();
    PlayerPrefs::SetInt("presses", presses);
  }
};

struct AppTest : ::testing::Test {
  fs::path dir;
  void SetUp() override {
    dir = fs::temp_directory_path() / ("heli-app-test-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir / "content/scenes");
    Write("content/project.json", R"({ "scenes": ["scenes/a.json", "scenes/b.json"] })");
    Write("content/scenes/a.json", R"({ "objects": [
      { "name": "Probe", "components": [ { "type": "PressProbe" } ] },
      { "name": "Cam", "tag": "MainCamera", "components": [ { "type": "Camera" } ] } ] })");
    Write("content/scenes/b.json", R"({ "objects": [ { "name": "B" } ] })");
    content::SetContentRoot(dir / "content");
    content::ResetContentCaches();
    RegisterEngineTypes();
    content::ComponentRegistry::Instance().Register<PressProbe>("AppTests::PressProbe");
    PlayerPrefs::Close();
  }
  void TearDown() override {
    PlayerPrefs::Close();
    fs::remove_all(dir);
  }
  void Write(const std::string& rel, const std::string& text) {
    fs::create_directories((dir / rel).parent_path());
    std::ofstream(dir / rel) << text;
  }
  AppOptions Headless() {
    AppOptions o;
    o.headless = true;
    o.dataDir = (dir / "data").string();
    return o;
  }
  nlohmann::json ReadJson(const fs::path& p) {
    std::ifstream in(p);
    return nlohmann::json::parse(in);
  }
};

TEST_F(AppTest, ScriptedRunDumpsSceneAndPrefsAndRecordsItsInput) {
  Write("run.input", "# two taps\n0.50 down 540 700\n0.60 up 540 700\n1.00 down 10 10 # second\n1.02 up 10 10\n");
  AppOptions o = Headless();
  o.frames = 90;
  o.input = (dir / "run.input").string();
  o.record = (dir / "again.input").string();
  o.dump = (dir / "dump.json").string();
  {
    App app(o);
    ASSERT_EQ(app.Run(), 0);
  }
  nlohmann::json dump = ReadJson(dir / "dump.json");
  EXPECT_EQ(dump["scene"], "scenes/a.json");
  EXPECT_EQ(dump["buildIndex"], 0);
  EXPECT_EQ(dump["frame"], 90);
  EXPECT_NEAR(dump["time"].get<double>(), 1.5, 1e-4);
  EXPECT_EQ(dump["prefs"]["presses"], 2);
  const auto& probe = dump["objects"][0];
  EXPECT_EQ(probe["path"], "/Probe");
  EXPECT_EQ(probe["components"][0]["fields"]["presses"], 2);
  EXPECT_EQ(probe["components"][0]["fields"]["firstPressFrame"], 30) << "0.50 s is frame 30 at 1/60 s";

  // The recording replays to the same game, frame for frame.
  AppOptions replay = Headless();
  replay.frames = 90;
  replay.input = o.record;
  replay.dump = (dir / "replay.json").string();
  replay.dataDir = (dir / "data2").string();
  {
    App app(replay);
    ASSERT_EQ(app.Run(), 0);
  }
  nlohmann::json again = ReadJson(dir / "replay.json");
  EXPECT_EQ(again["objects"], dump["objects"]);
}

TEST_F(AppTest, LevelSecondsAndQuit) {
  AppOptions o = Headless();
  o.level = 1;
  o.seconds = 0.5;
  o.dump = (dir / "dump.json").string();
  App app(o);
  ASSERT_EQ(app.Run(), 0);
  nlohmann::json dump = ReadJson(dir / "dump.json");
  EXPECT_EQ(dump["buildIndex"], 1);
  EXPECT_EQ(dump["frame"], 30);
}

TEST_F(AppTest, BadContentAndBadScriptsExitWithTwoAndOneMessage) {
  struct Case {
    std::string file, text, message;
  };
  const Case cases[] = {
      {"content/scenes/a.json", "{ \"objects\": [ { \"name\": \"X\", \"components\": [ { \"type\": \"Nope\" } ] } ] }",
       "content/scenes/a.json:1:"},
      {"content/scenes/a.json", "{ \"objects\": [ ", "content/scenes/a.json:1:"},
      {"content/project.json", "{ \"scenes\": [\"../outside.json\"] }", "leaves content/"},
      {"run.input", "0.5 down 1 2\n0.4 up 1 2\n", "run.input:2: time 0.4 is earlier"},
      // Faults of the JSON library itself are content errors too.
      {"content/scenes/a.json", "{ \"objects\": [ { \"name\": \"X\", \"position\": [1e999, 0, 0] } ] }",
       "content/scenes/a.json:1:44: malformed JSON: number overflow parsing '1e999'"},
      {"content/scenes/a.json", "{ \"objects\": [], \"objects\": {} }", "content/scenes/a.json:1:18: duplicate key \"objects\""},
      {"content/scenes/a.json", "{ \"objects\": " + std::string(10000, '[') + std::string(10000, ']') + " }",
       "nested deeper than 256 levels"},
  };
  for (const Case& c : cases) {
    SetUp();
    Write(c.file, c.text);
    AppOptions o = Headless();
    o.frames = 3;
    if (c.file == "run.input") o.input = (dir / "run.input").string();
    log::Capture cap;
    App app(o);
    EXPECT_EQ(app.Run(), 2) << c.text;
    EXPECT_EQ(cap.count(log::Level::Error), 1) << c.text;
    EXPECT_EQ(cap.count(log::Level::Error, c.message), 1) << c.text;
  }
  AppOptions o = Headless();
  o.level = 5;
  log::Capture cap;
  App app(o);
  EXPECT_EQ(app.Run(), 2);
  EXPECT_EQ(cap.count(log::Level::Error, "--level 5 is outside the build list"), 1);

  // An input "script" that never ends is refused before it is read.
  SetUp();
  AppOptions endless = Headless();
  endless.frames = 3;
  endless.input = "/dev/zero";
  log::Capture endlessCap;
  App endlessApp(endless);
  EXPECT_EQ(endlessApp.Run(), 2);
  EXPECT_EQ(endlessCap.count(log::Level::Error, "/dev/zero:0: cannot read the file: not a regular file"), 1);
}

TEST(CommandLineTest, BadArgumentsGiveOneMessageAndExitTwo) {
  struct Case {
    std::vector<const char*> args;
    int exitCode;
    const char* message;
  };
  const Case cases[] = {
      {{"--frames", "x"}, 2, "--frames: expected a finite number >= 0, got \"x\""},
      {{"--seconds", "-1"}, 2, "--seconds: expected a finite number >= 0"},
      {{"--frames", "3", "--seconds", "2"}, 2, "excludes"},
      {{"--screen", "100"}, 2, "--screen: expected WIDTHxHEIGHT"},
      {{"--log-level", "loud"}, 2, "--log-level"},
      {{"--input", "/no/such/file"}, 2, "--input"},
      {{"--unknown"}, 2, "--unknown"},
      {{"--help"}, 0, "--headless"},
      {{"--version"}, 0, "heli-rescue 0."},
      // Numbers that are not finite pass no range check, and would make a run that never ends.
      {{"--dt", "nan"}, 2, "--dt: expected a number from 1e-05 to 1, got \"nan\""},
      {{"--dt", "inf"}, 2, "--dt: expected a number from 1e-05 to 1, got \"inf\""},
      {{"--dt", "2"}, 2, "--dt: expected a number from 1e-05 to 1, got \"2\""},
      {{"--seconds", "inf"}, 2, "--seconds: expected a finite number >= 0, got \"inf\""},
      {{"--seconds", "nan"}, 2, "--seconds: expected a finite number >= 0, got \"nan\""},
      {{"--at", "1e400"}, 2, "--at: expected a finite number >= 0, got \"1e400\""},
      {{"--frames", "inf"}, 2, "--frames"},
      // Counts and times too large to be meant, which would run for ever.
      {{"--seconds", "1e308"}, 2, "--seconds: expected at most 1000000 seconds, got \"1e308\""},
      {{"--frames", "99999999999999999999"}, 2, "--frames: expected at most 100000000 frames, got \"99999999999999999999\""},
      {{"--frames", "2147483648"}, 2, "--frames: expected at most 100000000 frames"},
      // A seed is a whole number of 64 bits, never wrapped or read as 0.
      {{"--seed", "-1"}, 2, "--seed: expected a whole number from 0 to 18446744073709551615, got \"-1\""},
      {{"--seed", ""}, 2, "--seed: expected a whole number from 0 to 18446744073709551615, got \"\""},
      {{"--seed", "18446744073709551616"}, 2, "--seed: expected a whole number from 0 to 18446744073709551615"},
      {{"--seed", "0x10"}, 2, "--seed: expected a whole number"},
      // An empty name would quietly turn the option off.
      {{"--screen", ""}, 2, "--screen: expected WIDTHxHEIGHT in pixels, such as 1080x1920, got an empty one"},
      {{"--dump", ""}, 2, "--dump: expected a file name, got an empty one"},
      {{"--record", ""}, 2, "--record: expected a file name, got an empty one"},
      {{"--screenshot", ""}, 2, "--screenshot: expected a file name, got an empty one"},
      {{"--audio-out", ""}, 2, "--audio-out: expected a file name, got an empty one"},
  };
  for (const Case& c : cases) {
    std::vector<const char*> argv{"heli-rescue"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    AppOptions o;
    ParseResult r = ParseCommandLine(static_cast<int>(argv.size()), argv.data(), o);
    EXPECT_EQ(r.kind, ParseResult::Kind::Exit) << c.args[0];
    EXPECT_EQ(r.exitCode, c.exitCode) << c.args[0];
    EXPECT_NE(r.message.find(c.message), std::string::npos) << r.message;
  }
  const char* good[] = {"heli-rescue", "--headless", "--frames", "10", "--dt", "0.02", "--screen", "540x960",
                        "--seed", "7", "--scene", "scenes/b.json"};
  AppOptions o;
  ParseResult r = ParseCommandLine(12, good, o);
  EXPECT_EQ(r.kind, ParseResult::Kind::Run);
  EXPECT_EQ(*o.frames, 10);
  EXPECT_EQ(o.screenWidth, 540);
  EXPECT_EQ(o.screenHeight, 960);
  EXPECT_EQ(o.seed, 7u);
  EXPECT_EQ(o.scene, "scenes/b.json");
  EXPECT_TRUE(o.lockDataDir) << "a game from the command line holds its data directory";

  const char* limits[] = {"heli-rescue", "--seed", "18446744073709551615", "--frames", "100000000"};
  AppOptions largest;
  ASSERT_EQ(ParseCommandLine(5, limits, largest).kind, ParseResult::Kind::Run);
  EXPECT_EQ(largest.seed, 18446744073709551615u);
  EXPECT_EQ(*largest.frames, 100000000);

  // A scene path written from the repository root names the same content file.
  const char* fromRoot[] = {"heli-rescue", "--scene", "content/scenes/b.json"};
  AppOptions rooted;
  EXPECT_EQ(ParseCommandLine(3, fromRoot, rooted).kind, ParseResult::Kind::Run);
  EXPECT_EQ(rooted.scene, "scenes/b.json");
}

}  // namespace
