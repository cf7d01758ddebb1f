// The pool sample scene run in process through the app with its scripted input: three presses of
// space within 2 s make three balls, each goes back hidden 2 s after its press, the next press
// shows the oldest again, and the controller clears the pool when it goes.
#include "engine/app/App.h"
#include "engine/content/Content.h"
#include "engine/core/World.h"
#include "engine/platform/PlayerPrefs.h"
#include "framework/Registration.h"
#include "framework/runtime/Pool.h"
#include "framework/samples/PoolController.h"
#include "framework/samples/PoolObjectMono.h"
#include "utils/Registration.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using Template::Samples::Pool::PoolController;
using Template::Samples::Pool::PoolObjectMono;

namespace {

struct PoolSampleTest : ::testing::Test {
  fs::path content = fs::path(HELI_SOURCE_DIR) / "content";
  fs::path data = fs::temp_directory_path() / ("heli-pool-sample-" + std::to_string(::getpid()));

  void SetUp() override {
    engine::content::SetContentRoot(content);
    engine::content::ResetContentCaches();
    engine::RegisterEngineTypes();
    PellarUtils::RegisterUtilsTypes();
    Template::RegisterFrameworkTypes();
    engine::PlayerPrefs::Close();
  }
  void TearDown() override {
    engine::PlayerPrefs::Close();
    fs::remove_all(data);
  }
};

// Activity of the balls, oldest first ("+" shown, "-" hidden in the pool).
std::string Balls(engine::World& world) {
  std::string s;
  for (PoolObjectMono* ball : world.FindObjectsOfType<PoolObjectMono>(true))
    s += ball->gameObject().activeSelf() ? '+' : '-';
  return s;
}

TEST_F(PoolSampleTest, PressesTakeBallsThatComeBackAfterTwoSeconds) {
  engine::AppOptions options;
  options.headless = true;
  options.scene = "scenes/samples/pool.json";
  options.input = (content / "scenes/samples/pool.input").string();
  options.dataDir = data.string();
  engine::App app(options);
  app.Start();
  engine::World& world = app.world();
  const auto runUntil = [&](double seconds) {
    while (world.time().unscaledTime < seconds - 1e-6) app.Step();
  };

  // Presses (key releases) at 0.2, 0.7 and 1.2 s; back at 2.2, 2.7 and 3.2 s.
  struct Moment {
    double at;
    const char* balls;
  };
  const Moment timeline[] = {
      {0.1, ""},    {0.25, "+"},  {0.75, "++"}, {1.25, "+++"}, {2.15, "+++"}, {2.25, "-++"},
      {2.75, "--+"}, {3.3, "---"}, {3.75, "+--"}, {5.65, "+--"}, {5.75, "---"},
  };
  for (const Moment& m : timeline) {
    runUntil(m.at);
    EXPECT_EQ(Balls(world), m.balls) << "at " << m.at << " s";
  }

  // The controller clears the pool when it is destroyed: the idle balls are not handed out again.
  ASSERT_NE(world.FindObjectOfType<PoolController>(), nullptr);
  world.Destroy(world.FindObjectOfType<PoolController>()->gameObject());
  app.Step();
  int made = 0;
  auto got = Template::Scripts::Utils::Pool<PoolObjectMono>::GetFromPool([&] {
    ++made;
    return engine::Ref<PoolObjectMono>();
  });
  EXPECT_EQ(made, 1);
  EXPECT_FALSE(got);
  EXPECT_EQ(Balls(world), "---");
}

}  // namespace
