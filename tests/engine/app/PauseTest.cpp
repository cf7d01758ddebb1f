// Pauses: a window hidden, minimised or unfocused, the host page hidden, or an input script
// between `hide` and `show`. While paused no frame runs (game and unscaled time stand still, nothing
// is rendered, the window is waited on rather than polled); what was held is released and the game
// sees that release in the first frame back, whose frame time is a frame's, not the paused span.
// Scripts keep their own clock through the span, recordings write the span as hide and show lines,
// and a replay of them runs frame for frame as the recorded run did.
#include "engine/app/App.h"
#include "engine/app/Window.h"
#include "engine/content/Content.h"
#include "engine/content/FieldTable.h"
#include "engine/content/Registry.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/platform/PlayerPrefs.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <utility>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace engine;

namespace {

// What every Update saw.
struct Sample {
  int frame;
  double time, unscaledTime;
  float unscaledDeltaTime;
  bool down, up, held;
  glm::vec2 pointer;
  bool keyUp;
};
std::vector<Sample> g_samples;

class ClockProbe : public Behaviour {
 public:
  static const content::FieldTable& Fields() {
    static const auto table = content::FieldTable::Of<ClockProbe>({});
    return table;
  }
  void Update() override {
    const Vector3 p = Input::mousePosition();
    g_samples.push_back({Time::frameCount(), World::current().time().time, World::current().time().unscaledTime,
                         Time::unscaledDeltaTime(), Input::GetMouseButtonDown(0), Input::GetMouseButtonUp(0),
                         Input::GetMouseButton(0), {p.x, p.y}, Input::GetKeyUp(KeyCode::W)});
  }
};

// A window that loses focus in one pump and comes back after some waits.
struct FakeLog {
  int pumps = 0, waits = 0, renders = 0, presents = 0;
  int pauseAtPump = -1;  // paused() from this PumpEvents call on
  int pausedWaits = 0;   // WaitEvents calls until the window is active again
  std::chrono::milliseconds waitSleep{0};
  std::vector<double> timeouts;
  std::vector<int> rendersAtWait;
  std::function<void(InputFeed&, int pump)> pumpEvents;
  std::function<void(InputFeed&, int wait)> waitEvents;
  bool paused = false;
};

class PauseWindow : public AppWindow {
 public:
  explicit PauseWindow(std::shared_ptr<FakeLog> log) : log_(std::move(log)) {}
  void PumpEvents(InputFeed& feed) override {
    if (log_->pumpEvents) log_->pumpEvents(feed, log_->pumps);
    if (log_->pumps == log_->pauseAtPump) log_->paused = true;
    ++log_->pumps;
  }
  void WaitEvents(InputFeed& feed, double timeout) override {
    log_->timeouts.push_back(timeout);
    log_->rendersAtWait.push_back(log_->renders);
    std::this_thread::sleep_for(log_->waitSleep);
    if (log_->waitEvents) log_->waitEvents(feed, log_->waits);
    if (++log_->waits >= log_->pausedWaits) log_->paused = false;
  }
  bool paused() const override { return log_->paused; }
  bool closeRequested() const override { return false; }
  void Render(World&) override { ++log_->renders; }
  void Present() override { ++log_->presents; }
  bool SaveScreenshot(const fs::path&) override { return true; }
  bool vsync() const override { return true; }

 private:
  std::shared_ptr<FakeLog> log_;
};

struct PauseTest : ::testing::Test {
  fs::path dir;
  std::shared_ptr<FakeLog> window = std::make_shared<FakeLog>();

  void SetUp() override {
    dir = fs::temp_directory_path() / ("heli-pause-test-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir / "content/scenes");
    std::ofstream(dir / "content/project.json") << R"({ "scenes": ["scenes/a.json"] })";
    std::ofstream(dir / "content/scenes/a.json")
        << R"({ "objects": [ { "name": "Probe", "components": [ { "type": "PauseTests::ClockProbe" } ] } ] })";
    content::SetContentRoot(dir / "content");
    content::ResetContentCaches();
    RegisterEngineTypes();
    content::ComponentRegistry::Instance().Register<ClockProbe>("PauseTests::ClockProbe");
    PlayerPrefs::Close();
    g_samples.clear();
  }
  void TearDown() override {
    PlayerPrefs::Close();
    fs::remove_all(dir);
  }
  AppOptions Headless(const std::string& script) {
    AppOptions o;
    o.headless = true;
    o.dataDir = (dir / "data").string();
    if (!script.empty()) {
      o.input = (dir / "play.input").string();
      std::ofstream(o.input) << script;
    }
    return o;
  }
  void Attach(App& app) {
    app.SetWindowFactory([this](const WindowRequest&, std::string&) -> std::unique_ptr<AppWindow> {
      return std::make_unique<PauseWindow>(window);
    });
  }
  static const Sample* At(double unscaled) {
    for (const Sample& s : g_samples)
      if (std::abs(s.unscaledTime - unscaled) < 1e-6) return &s;
    return nullptr;
  }
};

constexpr double kDt = 1.0 / 60.0;

// The hidden span of 20 s costs no game time: every frame is 1/60 s of unscaled time after the
// one before, the pointer held at the hide is released in the first frame back (at the place a
// line inside the span moved it to), and a line 0.5 s of script time after the show lands 0.5 s of
// game time after the stop.
TEST_F(PauseTest, AHiddenSpanStopsTheClockAndTheFirstFrameBackSeesTheRelease) {
  AppOptions o = Headless(
      "0.50 down 10 10\n"
      "1.00 hide\n"
      "5.00 move 20 20\n"
      "21.00 show\n"
      "21.50 down 30 30\n");
  o.frames = 120;
  o.record = (dir / "recorded.input").string();
  App app(o);
  ASSERT_EQ(app.Run(), 0);

  ASSERT_EQ(g_samples.size(), 120u) << "paused waits are not frames";
  for (std::size_t i = 0; i < g_samples.size(); ++i) {
    EXPECT_NEAR(g_samples[i].unscaledTime, static_cast<double>(i + 1) * kDt, 1e-6) << "frame " << i;
    EXPECT_NEAR(g_samples[i].unscaledDeltaTime, kDt, 1e-6) << "frame " << i;
    EXPECT_NEAR(g_samples[i].time, g_samples[i].unscaledTime, 1e-6) << "frame " << i;
  }
  const Sample* last = At(1.0);  // the frame whose input step played the hide
  const Sample* back = At(1.0 + kDt);
  ASSERT_TRUE(last && back);
  EXPECT_TRUE(last->held && !last->up) << "the frame that played the hide still holds";
  EXPECT_TRUE(back->up && !back->held && !back->down) << "the release, in the first frame back";
  EXPECT_EQ(back->pointer, glm::vec2(20, 20)) << "the move inside the span reached the first frame back";
  int ups = 0;
  for (const Sample& s : g_samples) ups += s.up ? 1 : 0;
  EXPECT_EQ(ups, 1);
  const Sample* answer = At(1.5);
  ASSERT_TRUE(answer);
  EXPECT_TRUE(answer->down) << "21.50 of script time is 1.50 of game time: 20 s were hidden";
  EXPECT_NEAR(app.scriptTime() - app.world().time().unscaledTime, 20.0, 1e-6);

  // The recording holds the span and not the release (a replay's hide makes it again), and
  // replays to the same frames.
  const std::vector<InputEvent> recorded = InputScript::Load(o.record);
  const std::pair<InputEvent::Kind, double> expected[] = {
      {InputEvent::Down, 0.5}, {InputEvent::Hide, 1.0}, {InputEvent::Move, 5.0}, {InputEvent::Show, 21.0}, {InputEvent::Down, 21.5}};
  ASSERT_EQ(recorded.size(), std::size(expected));
  for (std::size_t i = 0; i < recorded.size(); ++i) {
    EXPECT_EQ(recorded[i].kind, expected[i].first) << i;
    EXPECT_NEAR(recorded[i].time, expected[i].second, 2e-6) << i;
  }
  const std::vector<Sample> first = g_samples;
  g_samples.clear();
  AppOptions replay = Headless("");
  replay.input = o.record;
  replay.frames = 120;
  replay.dataDir = (dir / "data2").string();
  App again(replay);
  ASSERT_EQ(again.Run(), 0);
  ASSERT_EQ(g_samples.size(), first.size());
  for (std::size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(g_samples[i].down, first[i].down) << i;
    EXPECT_EQ(g_samples[i].up, first[i].up) << i;
    EXPECT_EQ(g_samples[i].pointer, first[i].pointer) << i;
    EXPECT_EQ(g_samples[i].unscaledTime, first[i].unscaledTime) << i;
  }
}

// Edges of spans: hidden and shown in the same instant still releases; a key is released as the
// pointer is; a hide while hidden changes nothing; a script that ends hidden ends a headless run
// instead of waiting for ever.
TEST_F(PauseTest, SpanEdgesReleaseOnceAndAScriptEndingHiddenEndsTheRun) {
  {
    AppOptions o = Headless("0.10 down 5 5\n0.10 keydown W\n0.50 hide\n0.50 hide\n0.50 show\n");
    o.frames = 60;
    App app(o);
    ASSERT_EQ(app.Run(), 0);
    const Sample* back = At(0.5 + kDt);
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->up && back->keyUp && !back->held);
    EXPECT_EQ(g_samples.size(), 60u);
  }
  g_samples.clear();
  {
    log::Capture capture;
    AppOptions o = Headless("0.10 down 5 5\n0.50 hide\n");
    o.seconds = 5.0;
    App app(o);
    ASSERT_EQ(app.Run(), 0);
    EXPECT_EQ(capture.count(log::Level::Warning, "nothing left in the input script can show it again"), 1);
    EXPECT_TRUE(app.paused());
    EXPECT_NEAR(app.world().time().time, 0.5, 1e-6) << "the clock stopped at the hide";
  }
}

// The host (a browser page) and fed events pause the same way: Step runs no frame and says so.
TEST_F(PauseTest, TheHostAndFedEventsPauseAndResumeTheGame) {
  AppOptions o = Headless("");
  App app(o);
  app.Start();
  app.Feed({.kind = InputEvent::Down, .position = {3, 4}});
  EXPECT_TRUE(app.Step());
  const double stopped = app.world().time().unscaledTime;
  for (const bool host : {true, false}) {
    if (host)
      app.SetHostPaused(true);
    else
      app.Feed({.kind = InputEvent::Hide});
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(app.Step());
    EXPECT_TRUE(app.paused());
    EXPECT_EQ(app.world().time().unscaledTime, stopped);
  }
  app.SetHostPaused(false);
  EXPECT_FALSE(app.Step()) << "the fed hide still holds";
  app.Feed({.kind = InputEvent::Show});
  const std::size_t before = g_samples.size();
  EXPECT_TRUE(app.Step());
  ASSERT_EQ(g_samples.size(), before + 1);
  EXPECT_TRUE(g_samples.back().up);
  EXPECT_NEAR(app.world().time().unscaledTime, stopped + kDt, 1e-9);
}

// A window that loses focus mid-hold: no frames, renders or presents until it is back; the App
// sleeps in WaitEvents (never a zero wait) instead of spinning; the click that brings it back and
// the release of the held button reach the first frame back, whose frame time is not the span; the
// recording writes the span.
TEST_F(PauseTest, AnUnfocusedWindowIsWaitedOnAndTheFirstFrameBackHasNoJump) {
  window->pauseAtPump = 10;
  window->pausedWaits = 6;
  window->waitSleep = std::chrono::milliseconds(50);
  window->pumpEvents = [](InputFeed& feed, int pump) {
    if (pump == 3) feed.PointerDown({100, 200});
  };
  window->waitEvents = [](InputFeed& feed, int wait) {
    if (wait == 5) feed.PointerDown({300, 400});  // the click that gives the focus back
  };
  AppOptions o;
  o.dataDir = (dir / "data").string();
  o.frames = 20;
  o.record = (dir / "recorded.input").string();
  App app(o);
  Attach(app);
  const auto started = std::chrono::steady_clock::now();
  ASSERT_EQ(app.Run(), 0);
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

  EXPECT_EQ(window->waits, 6);
  EXPECT_EQ(window->renders, 20);
  EXPECT_EQ(window->presents, 20);
  for (int r : window->rendersAtWait) EXPECT_EQ(r, 11) << "nothing rendered while paused";
  for (double t : window->timeouts) {
    EXPECT_GT(t, 0.0);
    EXPECT_LE(t, 0.1);
  }
  ASSERT_EQ(g_samples.size(), 20u);
  const Sample& back = g_samples[11];
  EXPECT_TRUE(back.up && back.down && back.held) << "the release, then the click";
  EXPECT_EQ(back.pointer, glm::vec2(300, 400));
  EXPECT_LT(back.unscaledDeltaTime, 0.1) << "the first frame back is not the paused span";
  EXPECT_GE(wall, 0.3);
  EXPECT_LT(app.world().time().unscaledTime, wall - 0.25) << "the span is not game time";

  std::vector<InputEvent> recorded = InputScript::Load(o.record);
  std::string kinds;
  for (const InputEvent& e : recorded) kinds += std::to_string(e.kind) + " ";
  EXPECT_EQ(kinds, "0 5 0 6 ") << "down, hide, the click, show: the release is not recorded";
  ASSERT_EQ(recorded.size(), 4u);
  EXPECT_GE(recorded[3].time - recorded[1].time, 0.29) << "the span's wall time is script time";
}

}  // namespace
