// The autoplay bot on every level of the build, through the app binary as a player would start it:
// `heli-rescue --headless --level N --autoplay win|lose`. Each level must be won when asked and
// lost when asked; the run's finish (exit code and the bot's closing line), the stored progress
// (prefs.json) and the SDK lines (analytics.jsonl) must show the finish flow that followed; and
// the recording the bot wrote must replay to the same end. CMake makes one ctest entry per level
// and goal (bot_level_NN_win / _lose) so that they run in parallel; a coarse but fixed frame time
// keeps each run short.
//
// Beside them: the path a player takes (bot_chain_*: a fresh install, no --level, every level won in
// order through the first scene's hand-over and each finish screen's next button, into the random
// levels after the last, for three seeds and with uneven frames), and the same touches at any frame
// rate (bot_replay_NN for levels 1, 2, 3, 8, 10, 11, 13, 19 and 20: a win recorded at 60 frames a
// second replayed at 1/240 to 0.2 s frames wins each time; level 1's lose script loses at each). Each
// win entry also has the bot win at 0.05 and 0.1 s frames.
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr const char* kDt = "0.0333333";  // 30 frames a second: two physics steps a frame

struct AppRun {
  int exitCode = -1;
  std::string log;  // stderr
};

class BotRun : public ::testing::Test {
 protected:
  fs::path dir;
  void SetUp() override {
    static std::atomic<int> counter{0};
    dir = fs::temp_directory_path() /
          fmt::format("heli-bot-{}-{}-{}", ::getpid(), counter++, ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override {
    if (!HasFailure()) {
      std::error_code ec;
      fs::remove_all(dir, ec);
    }
  }
  // Runs the app with these arguments (quoted here; none holds a quote), stderr to a file.
  AppRun App(const std::string& args) const {
    const fs::path err = dir / "stderr.txt";
    const std::string cmd = fmt::format("'{}' --headless --data-dir '{}' {} 2>'{}' >/dev/null", HELI_RESCUE_EXE, dir.string(), args, err.string());
    const int status = std::system(cmd.c_str());
    AppRun r;
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(err);
    std::stringstream ss;
    ss << in.rdbuf();
    r.log = ss.str();
    return r;
  }
  nlohmann::json Prefs() const {
    std::ifstream in(dir / "prefs.json");
    if (!in) return nlohmann::json::object();
    return nlohmann::json::parse(in);
  }
  int Pref(const char* key, int absent) const {
    nlohmann::json p = Prefs();
    return p.contains(key) ? p[key].get<int>() : absent;
  }
  // The progression events as "Status:level".
  std::vector<std::string> Progression() const {
    std::vector<std::string> out;
    std::ifstream in(dir / "analytics.jsonl");
    for (std::string line; std::getline(in, line);) {
      if (line.empty()) continue;
      nlohmann::json l = nlohmann::json::parse(line);
      if (l["sdk"] == "progression" && l["call"] == "progressionEvent")
        out.push_back(l["status"].get<std::string>() + ":" + l["progression"].get<std::string>());
    }
    return out;
  }
};

// The game time of a recording's last line (its last touch, such as the finish screen's button, or
// its outcome note) plus 3 s: a replay plays every recorded touch and reaches the end they came to,
// without idling on in the scene they load.
double WholeReplaySeconds(const fs::path& recording) {
  std::ifstream in(recording);
  double last = 0;
  for (std::string line; std::getline(in, line);) {
    const std::size_t at = line.rfind(" at ");
    if (line.rfind("# outcome: ", 0) == 0 && at != std::string::npos)
      last = std::max(last, std::atof(line.c_str() + at + 4));
    else if (!line.empty() && line[0] != '#')
      last = std::max(last, std::atof(line.c_str()));
  }
  return last + 3;
}

struct LevelGoal {
  int level;
  bool win;
};

class BotLevelTest : public BotRun, public ::testing::WithParamInterface<LevelGoal> {};

TEST_P(BotLevelTest, Plays) {
  const auto [level, win] = GetParam();
  const std::string scene = fmt::format("scenes/levels/level-{:02d}.json", level);
  const fs::path recording = dir / "bot.input";
  const AppRun run = App(fmt::format("--level {} --autoplay {} --dt {} --seconds 400 --record '{}'", level, win ? "win" : "lose",
                                  kDt, recording.string()));
  ASSERT_EQ(run.exitCode, 0) << run.log;
  EXPECT_NE(run.log.find(fmt::format("autoplay: {} {} at ", win ? "won" : "lost", scene)), std::string::npos) << run.log;
  EXPECT_EQ(run.log.find("[error]"), std::string::npos) << run.log;

  const std::vector<std::string> events = Progression();
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.front(), "Start:0001");
  if (win) {
    // Next was pressed: the money credited, the level passed, the next one loaded and started.
    EXPECT_EQ(Pref("PlayerMoney", 0), 22);
    EXPECT_EQ(Pref("TotalFinishedScenes", 1), 2);
    EXPECT_EQ(Pref("CurrentScene", 1), level + 1);
    EXPECT_EQ(events, (std::vector<std::string>{"Start:0001", "Complete:0001", "Start:0002"}));
  } else {
    // Replay was pressed: nothing credited or passed, the failure and the restart reported.
    EXPECT_EQ(Pref("PlayerMoney", 0), 0);
    EXPECT_EQ(Pref("TotalFinishedScenes", 1), 1);
    EXPECT_EQ(Pref("CurrentScene", 1), 1);
    EXPECT_EQ(events, (std::vector<std::string>{"Start:0001", "Fail:0001", "Undefined:0001", "Start:0001"}));
  }

  // The recording replays to the same end.
  fs::remove(dir / "prefs.json");
  fs::remove(dir / "analytics.jsonl");
  const AppRun replay = App(fmt::format("--level {} --input '{}' --dt {} --seconds {:.3f}", level, recording.string(), kDt,
                                     WholeReplaySeconds(recording)));
  EXPECT_EQ(replay.exitCode, 0) << replay.log;
  EXPECT_NE(replay.log.find("as recorded"), std::string::npos) << replay.log;

  // The right placement wins at long frames too, as on a phone that stutters: the load it hangs must
  // not depend on the frame time (scripts/strategy-sweep.sh plays the full grid of frame times,
  // jitters and seeds outside the suite).
  if (!win) return;
  for (const char* dt : {"0.05", "0.1"}) {
    fs::remove(dir / "prefs.json");
    fs::remove(dir / "analytics.jsonl");
    const AppRun slow = App(fmt::format("--level {} --autoplay win --dt {} --seconds 400", level, dt));
    EXPECT_EQ(slow.exitCode, 0) << "--dt " << dt << "\n" << slow.log;
    EXPECT_NE(slow.log.find(fmt::format("autoplay: won {} at ", scene)), std::string::npos) << "--dt " << dt << "\n"
                                                                                            << slow.log;
  }
}

// ---------------------------------------------------------------- the path a player takes

// The game time of a recording's last outcome note, plus a margin for a replay to reach it (a replay
// runs on to its --seconds: only so long is worth playing).
double ReplaySeconds(const fs::path& recording) {
  std::ifstream in(recording);
  double last = 0;
  for (std::string line; std::getline(in, line);) {
    const std::size_t at = line.rfind(" at ");
    if (line.rfind("# outcome: ", 0) == 0 && at != std::string::npos) last = std::atof(line.c_str() + at + 4);
  }
  return last + 3;
}

struct Chain {
  const char* name;
  int seed;
  const char* jitter;  // --dt-jitter, "" for even frames
  bool replay;         // the recording is replayed too
};

class BotChainTest : public BotRun, public ::testing::WithParamInterface<Chain> {};

TEST_P(BotChainTest, AFreshInstallWinsEveryLevelInOrderAndGoesOnToTheRandomOnes) {
  const Chain c = GetParam();
  const int levels = HELI_BOT_LEVELS + 1;  // every level, then the first random one
  const fs::path recording = dir / "chain.input";
  const std::string jitter = *c.jitter ? fmt::format("--dt-jitter {}", c.jitter) : std::string();
  const AppRun run = App(fmt::format("--autoplay win --autoplay-levels {} --dt {} --seed {} {} --seconds 900 --record '{}'",
                                     levels, kDt, c.seed, jitter, recording.string()));
  ASSERT_EQ(run.exitCode, 0) << run.log;
  EXPECT_EQ(run.log.find("[error]"), std::string::npos) << run.log;
  // Each level of the build in order, won; then one more, won.
  std::size_t at = 0;
  for (int i = 1; i <= HELI_BOT_LEVELS; ++i) {
    const std::string won = fmt::format("autoplay: won scenes/levels/level-{:02d}.json at ", i);
    at = run.log.find(won, at);
    ASSERT_NE(at, std::string::npos) << "level " << i << " was not won in order\n" << run.log;
  }
  EXPECT_NE(run.log.find("autoplay: won scenes/levels/level-", at + 1), std::string::npos) << "no random level won\n"
                                                                                          << run.log;
  // Progress, money and the SDK lines of eleven wins.
  EXPECT_EQ(Pref("TotalFinishedScenes", 1), levels + 1);
  EXPECT_EQ(Pref("PlayerMoney", 0), 22 * levels);
  std::vector<std::string> expected;
  for (int i = 1; i <= levels; ++i) {
    expected.push_back(fmt::format("Start:{:04d}", i));
    expected.push_back(fmt::format("Complete:{:04d}", i));
  }
  expected.push_back(fmt::format("Start:{:04d}", levels + 1));
  EXPECT_EQ(Progression(), expected);

  // The recording replays level by level to the same ends.
  if (!c.replay) return;
  fs::remove(dir / "prefs.json");
  fs::remove(dir / "analytics.jsonl");
  const AppRun replay =
      App(fmt::format("--input '{}' --dt {} --seed {} {} --seconds {:.3f}", recording.string(), kDt, c.seed, jitter,
                      ReplaySeconds(recording)));
  EXPECT_EQ(replay.exitCode, 0) << replay.log;
  std::size_t recorded = 0;
  for (std::size_t p = replay.log.find(", as recorded"); p != std::string::npos; p = replay.log.find(", as recorded", p + 1))
    ++recorded;
  EXPECT_EQ(recorded, static_cast<std::size_t>(levels)) << replay.log;
}

INSTANTIATE_TEST_SUITE_P(Chains, BotChainTest,
                         ::testing::Values(Chain{"seed_1", 1, "", true}, Chain{"seed_2", 2, "", false},
                                           Chain{"seed_3", 3, "", false}, Chain{"jitter", 1, "0.01", false}),
                         [](const ::testing::TestParamInfo<Chain>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- the same touches at any frame rate

constexpr const char* kFrameTimes[] = {"0.0041666667", "0.0166666667", "0.0333333333", "0.1", "0.2"};

class BotReplayTest : public BotRun, public ::testing::WithParamInterface<int> {};

TEST_P(BotReplayTest, ARecordedWinWinsAtEveryFrameRate) {
  const int level = GetParam();
  const fs::path recording = dir / "win.input";
  const AppRun run = App(fmt::format("--level {} --autoplay win --record '{}'", level, recording.string()));
  ASSERT_EQ(run.exitCode, 0) << run.log;
  for (const char* dt : kFrameTimes) {
    fs::remove(dir / "prefs.json");
    fs::remove(dir / "analytics.jsonl");
    const AppRun replay = App(fmt::format("--level {} --input '{}' --dt {} --seconds {:.3f}", level, recording.string(), dt,
                                          ReplaySeconds(recording)));
    EXPECT_EQ(replay.exitCode, 0) << "--dt " << dt << "\n" << replay.log;
    EXPECT_NE(replay.log.find(fmt::format("replay: won scenes/levels/level-{:02d}.json at ", level)), std::string::npos)
        << "--dt " << dt << "\n" << replay.log;
  }
}

// Level 1 (two ropes), 2 (lost at 0.2 s frames once), 3 (three uneven rings, one off the centre
// line), and the levels whose recorded wins once ended otherwise at 0.1 s frames and longer, when
// the right rings hung the load up to 0.17 off level or off the centre line and loose crates crept:
// 8 and 10 (four ropes), 11 and 19 (a crate), 13 (three ropes and a crate), 20 (two rings near the
// character). Level 14 (a 70 kg crate on the 40-mass stretcher) can still end otherwise at 1/30 and
// 0.1 s frames of a replay; its bot wins at every frame time (bot_level_14_win).
INSTANTIATE_TEST_SUITE_P(Levels, BotReplayTest, ::testing::Values(1, 2, 3, 8, 10, 11, 13, 19, 20),
                         [](const ::testing::TestParamInfo<int>& info) { return fmt::format("level_{:02d}", info.param); });

TEST_F(BotRun, LevelOnesLoseScriptLosesAtEveryFrameRate) {
  std::ifstream in(fs::path(HELI_SOURCE_DIR) / "content/scenes/levels/level-01.lose.input");
  std::stringstream script;
  script << in.rdbuf() << "# outcome: lose scenes/levels/level-01.json at 7.000 s\n";
  std::ofstream(dir / "lose.input") << script.str();
  for (const char* dt : kFrameTimes) {
    fs::remove(dir / "prefs.json");
    fs::remove(dir / "analytics.jsonl");
    const AppRun replay = App(fmt::format("--level 1 --input '{}' --dt {} --seconds 12", (dir / "lose.input").string(), dt));
    EXPECT_EQ(replay.exitCode, 0) << "--dt " << dt << "\n" << replay.log;
    EXPECT_NE(replay.log.find("replay: lost scenes/levels/level-01.json at "), std::string::npos)
        << "--dt " << dt << "\n" << replay.log;
  }
}

std::vector<LevelGoal> AllLevels() {
  std::vector<LevelGoal> out;
  for (int i = 1; i <= HELI_BOT_LEVELS; ++i) {
    out.push_back({i, true});
    out.push_back({i, false});
  }
  return out;
}

INSTANTIATE_TEST_SUITE_P(Levels, BotLevelTest, ::testing::ValuesIn(AllLevels()),
                         [](const ::testing::TestParamInfo<LevelGoal>& info) {
                           return fmt::format("level_{:02d}_{}", info.param.level, info.param.win ? "win" : "lose");
                         });

// Every level of the build has its pair of entries: the build list is the first scene and the
// level files CMake counted.
TEST_F(BotRun, EveryLevelOfTheBuildIsPlayed) {
  std::ifstream in(fs::path(HELI_SOURCE_DIR) / "content/project.json");
  nlohmann::json project = nlohmann::json::parse(in, nullptr, true, /*ignore_comments=*/true);
  ASSERT_EQ(project["scenes"].size(), static_cast<std::size_t>(HELI_BOT_LEVELS) + 1);
  for (int i = 1; i <= HELI_BOT_LEVELS; ++i)
    EXPECT_EQ(project["scenes"][i], fmt::format("scenes/levels/level-{:02d}.json", i));
}

TEST_F(BotRun, ASceneThatIsNotALevelIsRefused) {
  const AppRun run = App("--scene scenes/samples/ui.json --autoplay win --seconds 5");
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_NE(run.log.find("scenes/samples/ui.json: --autoplay: this scene is not a level (it has no rope heads, connectors, LevelHelper)"),
            std::string::npos)
      << run.log;
}

TEST_F(BotRun, TheBotAndAnInputScriptExcludeEachOther) {
  std::ofstream(dir / "x.input") << "0.1 down 1 1\n";
  const AppRun run = App(fmt::format("--autoplay win --input '{}'", (dir / "x.input").string()));
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_NE(run.log.find("--autoplay"), std::string::npos) << run.log;
}

// A recording whose level no longer ends as it did: the run plays on to its end and says where
// the outcome differs (here the recorded win never comes: the script only taps the start menu).
TEST_F(BotRun, AReplayThatEndsOtherwiseThanItsRecordingSaysSo) {
  std::ofstream(dir / "changed.input") << "0.05 down 540 960\n0.0666 up 540 960\n"
                                          "# outcome: win scenes/levels/level-01.json at 19.133 s\n";
  const AppRun run = App(fmt::format("--level 1 --input '{}' --dt {} --seconds 8", (dir / "changed.input").string(), kDt));
  EXPECT_EQ(run.exitCode, 3) << run.log;
  EXPECT_NE(run.log.find("replay: the outcome differs from the recording's end: the recording won "
                         "scenes/levels/level-01.json at 19.133 s; this run did not end scenes/levels/level-01.json by "),
            std::string::npos)
      << run.log;
}

TEST_F(BotRun, ALevelCountNeedsTheBotAndAtLeastOneLevel) {
  EXPECT_EQ(App("--autoplay-levels 3 --seconds 1").exitCode, 2);
  EXPECT_EQ(App("--autoplay win --autoplay-levels 0 --seconds 1").exitCode, 2);
}

// A run cut short before the level ends (--seconds too short to climb) is no win: the bot says so
// and the run fails.
TEST_F(BotRun, ARunThatEndsBeforeTheLevelDoesFails) {
  const AppRun run = App(fmt::format("--level 1 --autoplay win --dt {} --seconds 6", kDt));
  EXPECT_EQ(run.exitCode, 3) << run.log;
  EXPECT_NE(run.log.find("autoplay: the run ended at"), std::string::npos) << run.log;
}

}  // namespace
