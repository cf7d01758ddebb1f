// The App's side of the window contract, with a fake AppWindow that notes what the App asks of it:
// which kind it opens, input pumped every frame, render and present per frame, the screenshot
// frame, closing, the headless fall-backs, and recording of window input as pointer and key events.
#include "engine/app/App.h"
#include "engine/app/Window.h"
#include "engine/content/Content.h"
#include "engine/content/FieldTable.h"
#include "engine/content/Registry.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/platform/PlayerPrefs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace engine;

namespace {

// Runs the App against a window that draws nothing and checks, through a shared log, what the App
// asked of it. The fixture writes a one-object project into a temporary folder; Attach, called
// before Run, installs a factory that notes each request and hands out a fake, which counts calls
// and feeds scripted input. The probe component reports from the game's side: it stores the
// presses it saw in PlayerPrefs, which the recording test reads after the run.
class PointerProbe : public Behaviour {
 public:
  static const content::FieldTable& Fields() {
    static const auto table = content::FieldTable::Of<PointerProbe>({HELI_FIELD(PointerProbe, presses)});
    return table;
  }
  int presses = 0;
  void Update() override {
    if (Input::GetMouseButtonDown(0)) PlayerPrefs::SetInt("presses", ++presses);
  }
};

// Shared by the fixture and the fake, because the App owns the window it is given and the counts
// are read after the run. It also carries the test's settings to the fake.
struct FakeWindowLog {
  std::vector<WindowRequest> requests;
  int pumps = 0, renders = 0, presents = 0;
  std::vector<double> renderTimes;
  std::vector<std::string> shots;
  std::vector<double> shotTimes;
  // Negative means the window never asks to close.
  int closeAfterPresents = -1;
  bool shotsFail = false;
  std::function<void(InputFeed&, int pump)> events;
};

class FakeWindow : public AppWindow {
 public:
  explicit FakeWindow(std::shared_ptr<FakeWindowLog> log) : log_(std::move(log)) {}
  void PumpEvents(InputFeed& feed) override {
    // The hook gets the count before it is raised, so the first pump is number 0.
    if (log_->events) log_->events(feed, log_->pumps);
    ++log_->pumps;
  }
  // Without the check for a negative limit, 0 presents would already reach -1 and the run would
  // end at once.
  bool closeRequested() const override { return log_->closeAfterPresents >= 0 && log_->presents >= log_->closeAfterPresents; }
  void Render(World& world) override {
    ++log_->renders;
    log_->renderTimes.push_back(world.time().time);
  }
  void Present() override { ++log_->presents; }
  bool SaveScreenshot(const fs::path& file) override {
    log_->shots.push_back(file.string());
    // A shot takes the time of the latest Render, so one must have come before it: back() on an
    // empty vector is undefined.
    log_->shotTimes.push_back(log_->renderTimes.back());
    return !log_->shotsFail;
  }
  bool vsync() const override { return true; }  // no pacing by the App: tests run as fast as they can

 private:
  std::shared_ptr<FakeWindowLog> log_;
};

struct WindowTest : ::testing::Test {
  fs::path dir;
  std::shared_ptr<FakeWindowLog> windows = std::make_shared<FakeWindowLog>();
  bool factoryFails = false;

  void SetUp() override {
    // The process id and test name keep tests running in parallel out of each other's folders.
    dir = fs::temp_directory_path() / ("heli-window-test-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir / "content/scenes");
    std::ofstream(dir / "content/project.json") << R"({ "scenes": ["scenes/a.json"] })";
    std::ofstream(dir / "content/scenes/a.json")
        << R"({ "objects": [ { "name": "Probe", "components": [ { "type": "WindowTests::PointerProbe" } ] } ] })";
    content::SetContentRoot(dir / "content");
    content::ResetContentCaches();
    RegisterEngineTypes();
    // The name must match the type string in the scene written above, or the probe would not be
    // found.
    content::ComponentRegistry::Instance().Register<PointerProbe>("WindowTests::PointerProbe");
    PlayerPrefs::Close();
  }
  void TearDown() override {
    PlayerPrefs::Close();
    fs::remove_all(dir);
  }
  // Leaves frames at its default; the tests that do not set it end the run by closing the window
  // or by Escape.
  AppOptions Options(bool headless) {
    AppOptions o;
    o.headless = headless;
    o.dataDir = (dir / "data").string();
    return o;
  }
  void Attach(App& app) {
    // The lambda reads windows and factoryFails through the fixture at the time of the call, so a
    // test can change both between runs. The request is noted before the failure check, so
    // attempts that fail count too.
    app.SetWindowFactory([this](const WindowRequest& request, std::string& why) -> std::unique_ptr<AppWindow> {
      windows->requests.push_back(request);
      if (factoryFails) {
        why = "no display";
        return nullptr;
      }
      return std::make_unique<FakeWindow>(windows);
    });
  }
};

TEST_F(WindowTest, WindowedRunPumpsRendersAndPresentsEveryFrameAndShootsOnce) {
  AppOptions o = Options(false);
  o.frames = 5;
  o.screenshot = (dir / "shot.png").string();
  o.screenshotAt = 0;
  App app(o);
  Attach(app);
  ASSERT_EQ(app.Run(), 0);
  ASSERT_EQ(windows->requests.size(), 1u);
  const WindowRequest& r = windows->requests[0];
  EXPECT_EQ(r.kind, WindowRequest::Kind::Window);
  EXPECT_EQ(r.width, 540);
  EXPECT_EQ(r.height, 960);
  EXPECT_TRUE(r.resizable);
  EXPECT_TRUE(r.dataDirGiven);
  EXPECT_EQ(windows->pumps, 5);
  EXPECT_EQ(windows->renders, 5);
  EXPECT_EQ(windows->presents, 5);
  ASSERT_EQ(windows->shots.size(), 1u);
  EXPECT_EQ(windows->shots[0], o.screenshot);
  // A shot due at time 0 belongs to the first rendered frame.
  EXPECT_EQ(windows->shotTimes[0], windows->renderTimes[0]);
}

TEST_F(WindowTest, ClosingTheWindowEndsTheRun) {
  windows->closeAfterPresents = 3;
  App app(Options(false));
  Attach(app);
  ASSERT_EQ(app.Run(), 0);
  // closeRequested turns true once the third present is counted, and no fourth frame follows.
  EXPECT_EQ(windows->presents, 3);
}

TEST_F(WindowTest, EscapeEndsAWindowedRun) {
  windows->events = [](InputFeed& feed, int pump) {
    // Pump 4 is the fifth, and its frame is still presented, hence 5 presents below.
    if (pump == 4) feed.KeyDown(KeyCode::Escape);
  };
  App app(Options(false));
  Attach(app);
  ASSERT_EQ(app.Run(), 0);
  EXPECT_EQ(windows->presents, 5);
}

// As a dump that cannot be written, a screenshot that cannot be written fails the run.
TEST_F(WindowTest, AScreenshotThatCannotBeWrittenExitsOne) {
  windows->shotsFail = true;
  for (bool headless : {false, true}) {
    AppOptions o = Options(headless);
    o.frames = 3;
    o.screenshot = (dir / "shot.png").string();
    App app(o);
    Attach(app);
    EXPECT_EQ(app.Run(), 1) << (headless ? "offscreen" : "window");
  }
}

TEST_F(WindowTest, HeadlessScreenshotRendersOnlyTheFirstFrameAtTheTimeOffscreen) {
  AppOptions o = Options(true);
  // 40 frames at 1/60 s last about 0.67 s, so the run goes on after the shot at 0.5 s and a second
  // render would show in the count.
  o.frames = 40;
  o.screenshot = (dir / "shot.png").string();
  o.screenshotAt = 0.5;
  o.screenWidth = 300;
  o.screenHeight = 500;
  App app(o);
  Attach(app);
  ASSERT_EQ(app.Run(), 0);
  ASSERT_EQ(windows->requests.size(), 1u);
  EXPECT_EQ(windows->requests[0].kind, WindowRequest::Kind::Offscreen);
  EXPECT_EQ(windows->requests[0].width, 300);
  EXPECT_EQ(windows->requests[0].height, 500);
  EXPECT_EQ(windows->renders, 1);
  EXPECT_EQ(windows->presents, 0);
  ASSERT_EQ(windows->shotTimes.size(), 1u);
  EXPECT_NEAR(windows->shotTimes[0], 0.5, 1e-6) << "frame 30 at 1/60 s, whose summed time falls just short of 0.5";
}

TEST_F(WindowTest, MissingWindowFallsBackToHeadlessWithWarnings) {
  struct Case {
    const char* what;
    bool headless, screenshot, factoryFails;
    // Counts failed attempts: in the last case the window is refused, then the offscreen view for
    // the PNG, which makes 2.
    int requests;
    std::vector<std::string> warnings;
    const char* error;  // the one error, if any; with it the run exits 1 (the PNG asked for is not written)
  };
  const Case cases[] = {
      {"headless without a screenshot opens nothing", true, false, false, 0, {}, nullptr},
      {"a window that cannot open", false, false, true, 1, {"no window (no display): running the game headless"}, nullptr},
      {"nor an offscreen view for the screenshot",
       false,
       true,
       true,
       2,
       {"no window (no display)"},
       "--screenshot: cannot render offscreen (no display): no PNG is written"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts with an empty log, so requests of the case before are not counted.
    windows = std::make_shared<FakeWindowLog>();
    factoryFails = c.factoryFails;
    log::Capture capture;
    AppOptions o = Options(c.headless);
    o.frames = 3;
    if (c.screenshot) o.screenshot = (dir / "shot.png").string();
    App app(o);
    Attach(app);
    ASSERT_EQ(app.Run(), c.error ? 1 : 0);
    EXPECT_EQ(static_cast<int>(windows->requests.size()), c.requests);
    // The empty text matches every warning, so one that the case does not list fails here.
    EXPECT_EQ(capture.count(log::Level::Warning, ""), static_cast<int>(c.warnings.size()));
    for (const std::string& w : c.warnings) EXPECT_EQ(capture.count(log::Level::Warning, w), 1) << w;
    EXPECT_EQ(capture.count(log::Level::Error), c.error ? 1 : 0);
    if (c.error) {
      EXPECT_EQ(capture.count(log::Level::Error, c.error), 1);
    }
  }
}

// Touches drive the primary pointer and are recorded as what they did to it; a second finger, and
// the release of what the window lost, are recorded only where the pointer or keys changed.
TEST_F(WindowTest, WindowInputIsRecordedAsPointerAndKeyEventsThatReplay) {
  windows->events = [](InputFeed& feed, int pump) {
    switch (pump) {
      case 0: feed.TouchDown(0, {10, 20}); break;
      case 1:
        feed.TouchDown(1, {50, 50});  // a second finger: no pointer change
        feed.TouchMove(0, {12, 25});
        break;
      // Only finger 0 lifts; finger 1 stays down until ReleaseAll in pump 4.
      case 2: feed.TouchUp(0, {12, 25}); break;
      case 3:
        feed.PointerMove({5, 5});  // the mouse hovering
        feed.KeyDown(KeyCode::W);
        feed.KeyDown(KeyCode::W);  // auto-repeat: no new edge
        break;
      case 4:
        feed.PointerDown({7, 8});
        // Comes in the same pump as the press, which must still reach the game as a press and be
        // recorded as a down and an up.
        feed.ReleaseAll();  // focus lost: W, finger 1 and the mouse button
        break;
      default: break;
    }
  };
  AppOptions o = Options(false);
  o.frames = 6;
  o.record = (dir / "run.input").string();
  {
    App app(o);
    Attach(app);
    ASSERT_EQ(app.Run(), 0);
  }
  // One press from finger 0 in pump 0 and one from the mouse in pump 4; the second finger adds
  // none.
  EXPECT_EQ(PlayerPrefs::GetInt("presses"), 2);
  std::vector<InputEvent> events = InputScript::Load(o.record);
  std::ostringstream seen;
  for (const InputEvent& e : events) {
    if (e.kind == InputEvent::KeyDown || e.kind == InputEvent::KeyUp)
      seen << (e.kind == InputEvent::KeyDown ? "keydown " : "keyup ") << KeyName(e.key) << "; ";
    else
      seen << (e.kind == InputEvent::Down ? "down " : e.kind == InputEvent::Up ? "up " : "move ") << e.position.x << " "
           << e.position.y << "; ";
  }
  // The repeated W and finger 1 leave no trace. ReleaseAll shows as the key's release, then the
  // pointer's, at its last position 7 8.
  EXPECT_EQ(seen.str(), "down 10 20; move 12 25; up 12 25; move 5 5; keydown W; down 7 8; keyup W; up 7 8; ");

  // Replayed headless, the game sees the same presses.
  PlayerPrefs::Close();
  AppOptions replay = Options(true);
  // At 1/60 s a frame this is about 6.7 s, room for the recorded events to play.
  replay.frames = 400;
  replay.input = o.record;
  // The first run left presses at 2 in the old directory, so a replay that pressed nothing would
  // still read 2 there.
  replay.dataDir = (dir / "data2").string();
  App app(replay);
  ASSERT_EQ(app.Run(), 0);
  EXPECT_EQ(PlayerPrefs::GetInt("presses"), 2);
}

}  // namespace
