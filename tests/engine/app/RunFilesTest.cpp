// What a run reads and writes beyond its content: the files it is asked to write (--dump, --record,
// --audio-out) refused or failed without harm to what is there, the data directory held by one
// game at a time, and content values the physics cannot use refused as content errors.
#include "engine/app/App.h"
#include "engine/content/Content.h"
#include "engine/core/Log.h"
#include "engine/platform/DataDir.h"
#include "engine/platform/PlayerPrefs.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;
using namespace engine;

namespace {

struct RunFilesTest : ::testing::Test {
  fs::path dir;
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "heli-run-files-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    Write("content/project.json", R"({ "scenes": ["scenes/a.json"] })");
    Write("content/scenes/a.json", R"({ "objects": [ { "name": "A" } ] })");
    content::SetContentRoot(dir / "content");
    content::ResetContentCaches();
    RegisterEngineTypes();
    PlayerPrefs::Close();
  }
  void TearDown() override {
    PlayerPrefs::Close();
    std::error_code ec;
    fs::permissions(dir / "ro", fs::perms::owner_all, ec);
    fs::remove_all(dir);
  }
  void Write(const std::string& rel, const std::string& text) {
    fs::create_directories((dir / rel).parent_path());
    std::ofstream(dir / rel) << text;
  }
  std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  AppOptions Headless(long long frames) {
    AppOptions o;
    o.headless = true;
    o.frames = frames;
    o.dataDir = (dir / "data").string();
    return o;
  }
  static bool Root() { return ::geteuid() == 0; }
};

// Each file a run writes, aimed at what cannot take it: a FIFO (it must not block the run), a
// folder, a device, a missing folder and a read-only one. The run exits 1 with one error naming the
// target, and leaves what was there as it was.
TEST_F(RunFilesTest, FilesThatCannotBeWrittenFailTheRunAndLeaveTheTargetAsItWas) {
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  fs::create_directory(dir / "folder");
  fs::create_directory(dir / "ro");
  std::ofstream(dir / "ro" / "old") << "old";
  fs::permissions(dir / "ro", fs::perms::owner_read | fs::perms::owner_exec);
  const std::string targets[] = {(dir / "fifo").string(), (dir / "folder").string(), "/dev/null",
                                 (dir / "missing" / "out").string(), (dir / "ro" / "old").string()};
  const char* options[] = {"--dump", "--record", "--audio-out"};
  for (const char* option : options) {
    for (const std::string& target : targets) {
      SCOPED_TRACE(std::string(option) + " " + target);
      if (Root() && target.find("/ro/") != std::string::npos) {
        std::cout << "[  SKIPPED ] " << option << " " << target << ": running as root, a read-only folder is still writable\n";
        continue;
      }
      AppOptions o = Headless(3);
      if (std::string(option) == "--dump") o.dump = target;
      if (std::string(option) == "--record") o.record = target;
      if (std::string(option) == "--audio-out") o.audioOut = target;
      log::Capture cap;
      const auto start = std::chrono::steady_clock::now();
      {
        App app(o);
        EXPECT_EQ(app.Run(), 1);
      }
      EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20)) << "the run waited on the target";
      EXPECT_EQ(cap.count(log::Level::Error), 1);
      EXPECT_EQ(cap.count(log::Level::Error, target), 1);
    }
  }
  EXPECT_TRUE(fs::is_fifo(dir / "fifo"));
  EXPECT_TRUE(fs::is_directory(dir / "folder"));
  EXPECT_TRUE(fs::is_empty(dir / "folder"));
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  EXPECT_EQ(Read(dir / "ro" / "old"), "old");
  EXPECT_FALSE(fs::exists(dir / "missing"));
  for (const auto& e : fs::directory_iterator(dir))
    EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << e.path();
}

// One game per data directory: while another holds its lock the run stops before its first frame
// with exit 2 and says why; afterwards the directory is free again. A data directory that cannot be
// written (a regular file, a device, a read-only folder) is the same kind of error.
TEST_F(RunFilesTest, ADataDirectoryIsHeldByOneGameAndMustBeWritable) {
  AppOptions o = Headless(3);
  o.lockDataDir = true;
  o.dump = (dir / "dump.json").string();
  {
    fs::create_directories(dir / "data");
    const int other = ::open((dir / "data" / ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
    log::Capture cap;
    {
      App app(o);
      EXPECT_EQ(app.Run(), 2);
    }
    EXPECT_EQ(cap.count(log::Level::Error), 1);
    EXPECT_EQ(cap.count(log::Level::Error, "another game is running on the data directory " + (dir / "data").string()), 1);
    EXPECT_FALSE(fs::exists(dir / "dump.json")) << "no frame ran";
    ::close(other);
  }
  {
    App app(o);
    EXPECT_EQ(app.Run(), 0);
  }
  EXPECT_TRUE(fs::exists(dir / "dump.json"));
  // The lock went with the run: another process can take it.
  const int after = ::open((dir / "data" / ".lock").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(after, 0);
  EXPECT_EQ(::flock(after, LOCK_EX | LOCK_NB), 0);
  ::close(after);

  Write("plain-file", "x");
  fs::create_directory(dir / "ro");
  fs::permissions(dir / "ro", fs::perms::owner_read | fs::perms::owner_exec);
  for (const std::string& bad : {(dir / "plain-file").string(), std::string("/dev/null"), (dir / "ro").string()}) {
    SCOPED_TRACE(bad);
    if (Root() && bad == (dir / "ro").string()) {
      std::cout << "[  SKIPPED ] --data-dir " << bad << ": running as root, a read-only folder is still writable\n";
      continue;
    }
    fs::remove(dir / "dump.json");
    AppOptions u = o;
    u.dataDir = bad;
    log::Capture cap;
    {
      App app(u);
      EXPECT_EQ(app.Run(), 2);
    }
    EXPECT_EQ(cap.count(log::Level::Error, "--data-dir: "), 1);
    EXPECT_EQ(cap.count(log::Level::Error, bad), 1);
    EXPECT_FALSE(fs::exists(dir / "dump.json")) << "no frame ran";
  }
  EXPECT_EQ(Read(dir / "plain-file"), "x");
}

// Values the physics and the rope solver cannot work with are content errors at the value (file,
// line, object and field), not warnings of a run that goes on with something else.
TEST_F(RunFilesTest, ContentValuesThePhysicsCannotUseAreContentErrors) {
  struct Case {
    const char* components;  // on object /X, line 2 of the scene
    const char* error;
  };
  const Case cases[] = {
      {R"({ "type": "Rigidbody", "mass": 1e308 })", "/X: Rigidbody.mass: expected a number above 0 and at most 1e+06"},
      {R"({ "type": "Rigidbody", "mass": -1 })", "/X: Rigidbody.mass: expected a number above 0 and at most 1e+06, got -1"},
      {R"({ "type": "Rigidbody", "mass": 0 })", "/X: Rigidbody.mass: expected a number above 0"},
      {R"({ "type": "BoxCollider", "size": [1, 0, 1] })", "/X: BoxCollider.size: expected a number above 0 and at most 100000, got 0"},
      {R"({ "type": "SphereCollider", "radius": -0.5 })", "/X: SphereCollider.radius: expected a number above 0"},
      {R"({ "type": "CapsuleCollider", "radius": 0 })", "/X: CapsuleCollider.radius: expected a number above 0"},
      {R"({ "type": "CapsuleCollider", "height": -1 })", "/X: CapsuleCollider.height: expected a number from 0 to 100000, got -1"},
      {R"({ "type": "Rope", "mass": 0 })", "/X: Rope.mass: expected a number above 0 and at most 1e+06, got 0"},
      {R"({ "type": "Rope", "mass": -2 })", "/X: Rope.mass: expected a number above 0"},
      {R"({ "type": "Rope", "resolution": 1e-6, "end": [1e6, 0, 0] })", "/X: Rope.resolution: expected a number from 0.001 to 100, got 1e-06"},
      {R"({ "type": "Rope", "end": [1e6, 0, 0] })", "/X: Rope.end: expected a number from -10000 to 10000, got 1000000.0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.components);
    content::ResetContentCaches();
    Write("content/scenes/a.json", std::string("{ \"objects\": [\n  { \"name\": \"X\", \"components\": [ ") + c.components + " ] } ] }");
    log::Capture cap;
    App app(Headless(3));
    EXPECT_EQ(app.Run(), 2);
    EXPECT_EQ(cap.count(log::Level::Error), 1);
    EXPECT_EQ(cap.count(log::Level::Error, "content/scenes/a.json:2:"), 1);
    EXPECT_EQ(cap.count(log::Level::Error, c.error), 1);
  }
  // A scale no transform can carry.
  content::ResetContentCaches();
  Write("content/scenes/a.json", "{ \"objects\": [\n  { \"name\": \"X\", \"scale\": [1, 1e38, 1] } ] }");
  log::Capture cap;
  App app(Headless(3));
  EXPECT_EQ(app.Run(), 2);
  EXPECT_EQ(cap.count(log::Level::Error, "content/scenes/a.json:2:"), 1);
  EXPECT_EQ(cap.count(log::Level::Error, "/X: scale: expected a number from -100000 to 100000, got 1e+38"), 1);
}

}  // namespace
