// The injection and signal sample scenes of content/scenes/samples, run in process through the app
// with their input files as `heli-rescue --headless --scene … --input …` runs them.
#include "engine/app/App.h"
#include "engine/content/Content.h"
#include "engine/core/Log.h"
#include "engine/input/InputScript.h"
#include "framework/Registration.h"
#include "framework/di/MonoDI.h"
#include "framework/samples/signals/InputSignalData.h"
#include "framework/signals/SignalBus.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

struct SampleScenesTest : ::testing::Test {
  fs::path dir;
  void SetUp() override {
    dir = fs::temp_directory_path() / ("heli-di-samples-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    engine::content::SetContentRoot(fs::path(HELI_SOURCE_DIR) / "content");
    engine::content::ResetContentCaches();
    Template::RegisterFrameworkTypes();
  }
  void TearDown() override { fs::remove_all(dir); }

  engine::AppOptions Options(const std::string& scene, double seconds) {
    engine::AppOptions o;
    o.headless = true;
    o.scene = "scenes/samples/" + scene + ".json";
    o.input = std::string(HELI_SOURCE_DIR) + "/content/scenes/samples/" + scene + ".input";
    o.seconds = seconds;
    o.dataDir = (dir / "data").string();
    o.dump = (dir / "dump.json").string();
    return o;
  }
  nlohmann::json PositionOf(const std::string& path) {
    std::ifstream in(dir / "dump.json");
    nlohmann::json dump = nlohmann::json::parse(in);
    for (const auto& o : dump["objects"])
      if (o["path"] == path) return o["position"];
    ADD_FAILURE() << path << " is not in the dump";
    return nullptr;
  }
  static void ExpectAt(const nlohmann::json& pos, float x, float y, const std::string& what) {
    ASSERT_TRUE(pos.is_array()) << what;
    EXPECT_NEAR(pos[0].get<double>(), x, 1e-3) << what;
    EXPECT_NEAR(pos[1].get<double>(), y, 1e-3) << what;
    EXPECT_NEAR(pos[2].get<double>(), 0, 1e-6) << what;
  }
};

TEST_F(SampleScenesTest, InjectionSampleMovesBothPlayersThroughInjectedServices) {
  engine::log::Capture cap;
  {
    engine::App app(Options("di", 2.0));
    ASSERT_EQ(app.Run(), 0);
  }
  EXPECT_EQ(cap.count(engine::log::Level::Error), 0);
  EXPECT_EQ(cap.count(engine::log::Level::Warning), 0);
  ExpectAt(PositionOf("/Player"), 0.5f, 1.f, "PlayerController reads the injected InputSystem");
  ExpectAt(PositionOf("/PlayerSingle"), 4.5f, 1.f, "PlayerMoveController drives the injected PlayerSingle");
  // GetRigidbody names the rigid body of its own object (a Get field) once, before its first frame.
  int named = 0;
  for (const auto& e : cap.entries()) named += e.level == engine::log::Level::Info && e.text == "Crate";
  EXPECT_EQ(named, 1);
}

TEST_F(SampleScenesTest, SignalSampleMovesThePlayerByTheFiredKeyboardState) {
  engine::log::Capture cap;
  {
    engine::App app(Options("signals", 2.0));
    ASSERT_EQ(app.Run(), 0);
  }
  EXPECT_EQ(cap.count(engine::log::Level::Error), 0);
  ExpectAt(PositionOf("/Player"), 0.5f, 1.f, "up and right together, then left");
}

TEST_F(SampleScenesTest, InputSignalSystemFiresOncePerFrameWhileAKeyIsHeld) {
  engine::AppOptions o = Options("signals", 10.0);
  o.input.clear();
  engine::App app(o);
  app.Start();
  auto* bus = Template::Scripts::DI::MonoDI::Instance()->signalBus();
  ASSERT_NE(bus, nullptr);
  struct Counter : engine::Behaviour {};
  Counter& counter = app.world().CreateGameObject("Counter").AddComponent<Counter>();
  int signals = 0, upAndRight = 0;
  bus->Sub<Template::Samples::Signals::InputSignalData>(&counter, [&](Template::Samples::Signals::InputSignalData d) {
    ++signals;
    upAndRight += d.IsUp() && d.IsRight() && !d.IsDown() && !d.IsLeft();
  });

  app.Feed({.kind = engine::InputEvent::KeyDown, .key = engine::KeyCode::W});
  app.Feed({.kind = engine::InputEvent::KeyDown, .key = engine::KeyCode::D});
  for (int i = 0; i < 10; ++i) app.Step();
  EXPECT_EQ(signals, 10);
  EXPECT_EQ(upAndRight, 10);

  app.Feed({.kind = engine::InputEvent::KeyUp, .key = engine::KeyCode::W});
  app.Feed({.kind = engine::InputEvent::KeyUp, .key = engine::KeyCode::D});
  for (int i = 0; i < 5; ++i) app.Step();
  EXPECT_EQ(signals, 10) << "no signal in frames without a held key";
}

}  // namespace
