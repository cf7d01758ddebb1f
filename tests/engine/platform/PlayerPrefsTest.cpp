#include "engine/platform/PlayerPrefs.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/PrefsFile.h"
#include "tests/engine/platform/PrefsTestSupport.h"

namespace engine::platform::testing {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using engine::log::Level;

class PlayerPrefsTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    file = dir / "prefs.json";
    PlayerPrefs::Open(file);
  }
  void reopen() {
    PlayerPrefs::Close();
    PlayerPrefs::Open(file);
  }
  json onDisk() const { return json::parse(readText(file)); }

  fs::path file;
};

TEST_F(PlayerPrefsTest, EachTypeRoundTripsThroughTheFile) {
  EXPECT_EQ(PlayerPrefs::GetInt("missing"), 0);
  EXPECT_EQ(PlayerPrefs::GetInt("missing", -7), -7);
  EXPECT_EQ(PlayerPrefs::GetFloat("missing"), 0.0f);
  EXPECT_EQ(PlayerPrefs::GetFloat("missing", 2.5f), 2.5f);
  EXPECT_EQ(PlayerPrefs::GetString("missing"), "");
  EXPECT_EQ(PlayerPrefs::GetString("missing", "dflt"), "dflt");
  EXPECT_FALSE(fs::exists(file)) << "reading alone must not create the file";

  const std::vector<int> ints = {0, 1, -1, INT_MAX, INT_MIN};
  const std::vector<float> floats = {1.0f, 0.1f, -0.0f, 1e-45f, 3.4028235e38f, -123.456f, 16777217.0f};
  const std::vector<std::string> strings = {"", "plain", "quote \" back\\slash", "line\nbreak", "héli ✈"};
  for (std::size_t i = 0; i < ints.size(); ++i) PlayerPrefs::SetInt("i" + std::to_string(i), ints[i]);
  for (std::size_t i = 0; i < floats.size(); ++i) PlayerPrefs::SetFloat("f" + std::to_string(i), floats[i]);
  for (std::size_t i = 0; i < strings.size(); ++i) PlayerPrefs::SetString("s" + std::to_string(i), strings[i]);

  auto disk = onDisk();
  EXPECT_TRUE(disk.at("i1").is_number_integer());
  EXPECT_TRUE(disk.at("f0").is_number_float()) << "1.0 must be written as a float: " << readText(file);
  EXPECT_NE(readText(file).find(": 0.1,"), std::string::npos) << "floats are written in their short form";
  EXPECT_TRUE(disk.at("s0").is_string());
  EXPECT_EQ(PlayerPrefs::ToJson(), disk);

  reopen();
  for (std::size_t i = 0; i < ints.size(); ++i) EXPECT_EQ(PlayerPrefs::GetInt("i" + std::to_string(i), 42), ints[i]);
  for (std::size_t i = 0; i < floats.size(); ++i) {
    float got = PlayerPrefs::GetFloat("f" + std::to_string(i), 42.0f);
    EXPECT_EQ(std::memcmp(&got, &floats[i], sizeof got), 0) << "float " << floats[i] << " came back as " << got;
  }
  for (std::size_t i = 0; i < strings.size(); ++i) EXPECT_EQ(PlayerPrefs::GetString("s" + std::to_string(i), "x"), strings[i]);
}

TEST_F(PlayerPrefsTest, ReadingAsAnotherTypeGivesTheDefault) {
  PlayerPrefs::SetInt("int", 5);
  PlayerPrefs::SetFloat("float", 5.0f);
  PlayerPrefs::SetString("string", "5");
  for (int pass = 0; pass < 2; ++pass) {  // in memory, then as read back from the file
    EXPECT_EQ(PlayerPrefs::GetFloat("int", -1.0f), -1.0f);
    EXPECT_EQ(PlayerPrefs::GetString("int", "d"), "d");
    EXPECT_EQ(PlayerPrefs::GetInt("float", -1), -1);
    EXPECT_EQ(PlayerPrefs::GetString("float", "d"), "d");
    EXPECT_EQ(PlayerPrefs::GetInt("string", -1), -1);
    EXPECT_EQ(PlayerPrefs::GetFloat("string", -1.0f), -1.0f);
    reopen();
  }
  PlayerPrefs::SetFloat("int", 2.0f);  // a set replaces the type
  EXPECT_EQ(PlayerPrefs::GetInt("int", -1), -1);
  EXPECT_EQ(PlayerPrefs::GetFloat("int"), 2.0f);
}

// A damaged or hand-edited file may hold a key as another type than the game reads it as: the read
// gives the default and says so once per key, naming it, until the key is written again or the store
// reopens. Nothing else of the store is lost.
TEST_F(PlayerPrefsTest, AValueOfAnotherTypeIsReportedOncePerKeyAndTheRestOfTheStoreReads) {
  writeText(file, R"({"level": 3.0, "money": "lots", "name": 7, "volume": "loud", "kept": 5})");
  reopen();
  log::Capture cap;
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(PlayerPrefs::GetInt("level", 1), 1);
    EXPECT_EQ(PlayerPrefs::GetInt("money", 0), 0);
    EXPECT_EQ(PlayerPrefs::GetString("name", "d"), "d");
    EXPECT_EQ(PlayerPrefs::GetFloat("volume", 0.5f), 0.5f);
  }
  EXPECT_EQ(PlayerPrefs::GetInt("kept"), 5);
  EXPECT_EQ(cap.count(Level::Warning), 4) << "once per key";
  EXPECT_EQ(cap.count(Level::Warning, "\"level\" holds a float (3.0), not an int; it reads as 1"), 1);
  EXPECT_EQ(cap.count(Level::Warning, "\"money\" holds a string (\"lots\"), not an int; it reads as 0"), 1);
  EXPECT_EQ(cap.count(Level::Warning, "\"name\" holds an int (7), not a string"), 1);
  EXPECT_EQ(cap.count(Level::Warning, "\"volume\" holds a string (\"loud\"), not a float"), 1);
  EXPECT_EQ(PlayerPrefs::GetInt("missing", 2), 2);
  EXPECT_EQ(cap.count(Level::Warning), 4) << "an absent key is no fault";

  PlayerPrefs::SetInt("level", 4);
  EXPECT_EQ(PlayerPrefs::GetInt("level", 1), 4);
  PlayerPrefs::SetString("level", "x");  // written as another type again: a fresh report
  EXPECT_EQ(PlayerPrefs::GetInt("level", 1), 1);
  EXPECT_EQ(cap.count(Level::Warning, "\"level\" holds a string"), 1);
  reopen();
  EXPECT_EQ(PlayerPrefs::GetInt("money", 0), 0);
  EXPECT_EQ(cap.count(Level::Warning, "\"money\" holds a string"), 2) << "reported again after a reopen";
  EXPECT_EQ(onDisk().at("kept"), 5);
}

TEST_F(PlayerPrefsTest, AnIntReadWithinARangeTakesTheNearestEndOrTheDefaultAndReportsItOnce) {
  struct Case {
    const char* stored;  // the file's value of "n"; nullptr: absent
    int read;            // GetIntInRange("n", 1, 1, 10)
    const char* warning;  // nullptr: none
  };
  const Case cases[] = {
      {nullptr, 1, nullptr},
      {"1", 1, nullptr},
      {"10", 10, nullptr},
      {"0", 1, "\"n\" 0 is outside 1…10; it reads as 1"},
      {"-3", 1, "\"n\" -3 is outside 1…10; it reads as 1"},
      {"11", 10, "\"n\" 11 is outside 1…10; it reads as 10"},
      {"3.0", 1, "\"n\" holds a float (3.0), not an int; it reads as 1"},
      {"\"abc\"", 1, "\"n\" holds a string (\"abc\"), not an int; it reads as 1"},
  };
  for (const Case& c : cases) {
    const std::string what = c.stored ? c.stored : "(absent)";
    writeText(file, c.stored ? std::string(R"({"other": 2, "n": )") + c.stored + "}" : R"({"other": 2})");
    reopen();
    log::Capture cap;
    EXPECT_EQ(PlayerPrefs::GetIntInRange("n", 1, 1, 10), c.read) << what;
    EXPECT_EQ(PlayerPrefs::GetIntInRange("n", 1, 1, 10), c.read) << what;
    EXPECT_EQ(cap.count(Level::Warning), c.warning ? 1 : 0) << what;
    if (c.warning) {
      EXPECT_EQ(cap.count(Level::Warning, c.warning), 1) << what;
    }
    EXPECT_EQ(PlayerPrefs::GetInt("other"), 2) << what;
  }
}

TEST_F(PlayerPrefsTest, UnstorableValuesAreRefusedAndKeepTheFileValid) {
  PlayerPrefs::SetFloat("f", 1.5f);
  log::Capture cap;
  PlayerPrefs::SetFloat("f", std::numeric_limits<float>::quiet_NaN());
  PlayerPrefs::SetFloat("g", std::numeric_limits<float>::infinity());
  PlayerPrefs::SetString("s", std::string("bad \xff utf-8"));
  EXPECT_EQ(cap.count(Level::Warning, "refused"), 3);
  reopen();
  EXPECT_EQ(cap.count(Level::Warning, "corrupt"), 0);
  EXPECT_EQ(PlayerPrefs::GetFloat("f"), 1.5f);
  EXPECT_FALSE(PlayerPrefs::HasKey("g"));
  EXPECT_FALSE(PlayerPrefs::HasKey("s"));
}

TEST_F(PlayerPrefsTest, HasKeyDeleteKeyDeleteAll) {
  PlayerPrefs::SetInt("a", 1);
  PlayerPrefs::SetString("b", "two");
  PlayerPrefs::SetFloat("c", 3.0f);
  EXPECT_TRUE(PlayerPrefs::HasKey("a"));
  EXPECT_FALSE(PlayerPrefs::HasKey("A"));

  PlayerPrefs::DeleteKey("a");
  PlayerPrefs::DeleteKey("never-there");
  EXPECT_FALSE(PlayerPrefs::HasKey("a"));
  EXPECT_EQ(PlayerPrefs::GetInt("a", 9), 9);
  reopen();
  EXPECT_FALSE(PlayerPrefs::HasKey("a"));
  EXPECT_TRUE(PlayerPrefs::HasKey("b"));
  EXPECT_EQ(onDisk(), (json{{"b", "two"}, {"c", 3.0}}));

  PlayerPrefs::DeleteAll();
  EXPECT_FALSE(PlayerPrefs::HasKey("b"));
  EXPECT_EQ(onDisk(), json::object());
  reopen();
  EXPECT_EQ(PlayerPrefs::ToJson(), json::object());
}

TEST_F(PlayerPrefsTest, SurvivesReopenAndIgnoresStaleTemporaryFiles) {
  PlayerPrefs::SetInt("level", 4);
  PlayerPrefs::SetString("name", "pilot");
  PlayerPrefs::Close();
  // What a writer killed mid-write leaves behind.
  writeText(dir / "prefs.json.tmp.Ab12Cd", "{\"level\": 99, \"na");
  writeText(dir / "prefs.json.tmp.zzzzzz", "");

  log::Capture cap;
  PlayerPrefs::Open(file);
  EXPECT_EQ(PlayerPrefs::GetInt("level"), 4);
  EXPECT_EQ(PlayerPrefs::GetString("name"), "pilot");
  PlayerPrefs::SetInt("level", 5);
  reopen();
  EXPECT_EQ(PlayerPrefs::GetInt("level"), 5);
  EXPECT_TRUE(cap.entries().empty());
}

TEST_F(PlayerPrefsTest, CorruptFileIsReportedOnceAndKeptAside) {
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"empty file", ""},
      {"bad JSON", "{\"a\": 1,"},
      {"not an object", "[1, 2, 3]"},
      {"null value", R"({"a": null})"},
      {"array value", R"({"a": [1]})"},
      {"object value", R"({"a": {"b": 1}})"},
      {"int out of range", R"({"a": 4294967296})"},
      {"float out of range", R"({"a": 1e300})"},
  };
  for (const auto& [name, text] : cases) {
    SCOPED_TRACE(name);
    PlayerPrefs::Close();
    fs::remove(dir / "prefs.json.corrupt");
    writeText(file, text);

    log::Capture cap;
    PlayerPrefs::Open(file);
    EXPECT_EQ(PlayerPrefs::ToJson(), json::object());
    EXPECT_EQ(PlayerPrefs::GetInt("a", -1), -1);
    EXPECT_FALSE(PlayerPrefs::HasKey("b"));
    EXPECT_EQ(cap.count(Level::Warning), 1);
    EXPECT_EQ(cap.count(Level::Warning, file.string()), 1) << "the warning names the file";
    EXPECT_EQ(readText(file), text) << "reading alone leaves the file in place";

    PlayerPrefs::SetInt("x", 1);
    EXPECT_EQ(readText(dir / "prefs.json.corrupt"), text);
    EXPECT_EQ(onDisk(), (json{{"x", 1}}));
    EXPECT_EQ(cap.count(Level::Warning, "unreadable or corrupt"), 1);
    EXPECT_EQ(cap.count(Level::Error), 0);

    reopen();
    EXPECT_EQ(PlayerPrefs::GetInt("x"), 1);
    EXPECT_EQ(cap.count(Level::Warning, "unreadable or corrupt"), 1);
  }

  // A second corrupt file does not overwrite the first one kept.
  PlayerPrefs::Close();
  writeText(file, "garbage");
  PlayerPrefs::Open(file);
  PlayerPrefs::SetInt("y", 2);
  EXPECT_EQ(readText(dir / "prefs.json.corrupt"), R"({"a": 1e300})");
  EXPECT_EQ(readText(dir / "prefs.json.corrupt.1"), "garbage");
}

// A value that cannot be read drops its own key only: the progress stored beside a huge number
// survives, and the file is still kept aside before it is replaced.
TEST_F(PlayerPrefsTest, AnUnreadableValueLosesOnlyItsOwnKey) {
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"bool value", R"({"b": true, "level": 3, "name": "pilot"})"},
      {"int out of range", R"({"b": 99999999999, "level": 3, "name": "pilot"})"},
      {"negative int out of range", R"({"b": -99999999999, "level": 3, "name": "pilot"})"},
      {"float out of range", R"({"b": 1e300, "level": 3, "name": "pilot"})"},
  };
  for (const auto& [name, text] : cases) {
    SCOPED_TRACE(name);
    PlayerPrefs::Close();
    fs::remove(dir / "prefs.json.corrupt");
    writeText(file, text);

    log::Capture cap;
    PlayerPrefs::Open(file);
    EXPECT_EQ(PlayerPrefs::ToJson(), (json{{"level", 3}, {"name", "pilot"}}));
    EXPECT_FALSE(PlayerPrefs::HasKey("b"));
    EXPECT_EQ(cap.count(Level::Warning, "'b'"), 1) << "the warning names the dropped key";
    PlayerPrefs::SetInt("level", 4);
    EXPECT_EQ(readText(dir / "prefs.json.corrupt"), text);
    EXPECT_EQ(onDisk(), (json{{"level", 4}, {"name", "pilot"}}));
  }
}

// Only a regular file of a bounded size is read: a FIFO (or a device) in its place would block or
// never end, a huge file would fill the memory.
TEST_F(PlayerPrefsTest, AFileThatIsNotRegularOrTooLargeIsNotRead) {
  PlayerPrefs::Close();
  ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
  log::Capture cap;
  PlayerPrefs::Open(file);
  EXPECT_EQ(PlayerPrefs::ToJson(), json::object());
  EXPECT_EQ(cap.count(Level::Warning, "not a regular file"), 1);
  // Nor is it written over: the write is refused (without blocking on the FIFO) and it stays one.
  PlayerPrefs::SetInt("score", 3);
  EXPECT_EQ(cap.count(Level::Error, "exists and is not a regular file"), 1);
  EXPECT_TRUE(fs::is_fifo(file));
  EXPECT_EQ(PlayerPrefs::GetInt("score"), 3);

  PlayerPrefs::Close();
  fs::remove(file);
  writeText(file, "{\"a\": \"" + std::string(platform::kMaxPrefsFileBytes, 'x') + "\"}");
  PlayerPrefs::Open(file);
  EXPECT_EQ(PlayerPrefs::GetString("a", "none"), "none");
  EXPECT_EQ(cap.count(Level::Warning, "larger than"), 1);
}

TEST_F(PlayerPrefsTest, FailedWriteIsLoggedAndTheValueKept) {
  writeText(dir / "plain-file", "");
  PlayerPrefs::Open(dir / "plain-file" / "prefs.json");  // its directory cannot exist
  log::Capture cap;
  PlayerPrefs::SetInt("score", 12);
  EXPECT_EQ(cap.count(Level::Error, "prefs.json"), 1);
  EXPECT_EQ(cap.count(Level::Error, "Not a directory"), 1) << "the error gives the reason";
  EXPECT_EQ(PlayerPrefs::GetInt("score"), 12);
  PlayerPrefs::SetInt("score", 12);  // the file lags behind memory, so the same value is tried again
  EXPECT_EQ(cap.count(Level::Error), 2);
}

TEST_F(PlayerPrefsTest, ConcurrentWritersLoseNoKey) {
  constexpr int kThreads = 4, kWrites = 25;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([t] {
      for (int i = 1; i <= kWrites; ++i) {
        PlayerPrefs::SetInt("t" + std::to_string(t), i);
        (void)PlayerPrefs::GetInt("t" + std::to_string((t + 1) % kThreads));
      }
    });
  for (auto& th : threads) th.join();
  reopen();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(PlayerPrefs::GetInt("t" + std::to_string(t)), kWrites);
}

// A writer killed at any moment leaves the old or the new file, never a broken one.
TEST_F(PlayerPrefsTest, KilledWriterLeavesAValidFile) {
  std::mt19937 rng(20240611);
  std::uniform_int_distribution<int> delayUs(0, 20000);
  int highest = 0;
  for (int run = 0; run < 40; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    fs::path runFile = dir / ("run" + std::to_string(run)) / "prefs.json";
    fs::create_directories(runFile.parent_path());
    PlayerPrefs::Open(runFile);
    PlayerPrefs::SetInt("counter", 0);
    PlayerPrefs::Close();

    int written[2];
    ASSERT_EQ(::pipe(written), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(written[0]);
      PlayerPrefs::Open(runFile);
      for (int i = 1; i < INT_MAX; ++i) {
        PlayerPrefs::SetInt("counter", i);
        if (i == 1 && ::write(written[1], "w", 1) != 1) ::_exit(3);  // the first change is on disk
      }
      ::_exit(0);
    }
    ::close(written[1]);
    // The kill falls at a random moment after the child's first write, so every run tests a
    // writer killed while it writes.
    pollfd ready{written[0], POLLIN, 0};
    ASSERT_EQ(::poll(&ready, 1, 60000), 1) << "the writer wrote nothing within a minute";
    char byte = 0;
    ASSERT_EQ(::read(written[0], &byte, 1), 1);
    ::close(written[0]);
    std::this_thread::sleep_for(std::chrono::microseconds(delayUs(rng)));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer ended on its own";

    std::string text = readText(runFile);
    json disk = json::parse(text, nullptr, false);
    ASSERT_TRUE(disk.is_object()) << "broken file: " << text;
    ASSERT_TRUE(disk.contains("counter") && disk["counter"].is_number_integer()) << text;
    int counter = disk["counter"].get<int>();
    EXPECT_GE(counter, 1) << "the child's first write is not on disk";
    highest = std::max(highest, counter);

    log::Capture cap;
    PlayerPrefs::Open(runFile);
    EXPECT_EQ(PlayerPrefs::GetInt("counter", -1), counter);
    EXPECT_EQ(cap.count(Level::Warning), 0);
    PlayerPrefs::Close();
    // The killed writer's temporary file, if it left one, went when the store opened.
    for (const auto& e : fs::directory_iterator(runFile.parent_path()))
      EXPECT_EQ(e.path().filename(), "prefs.json") << "left behind: " << e.path();
  }
  EXPECT_GT(highest, 1) << "no writer got past its first write";
}

}  // namespace
}  // namespace engine::platform::testing
