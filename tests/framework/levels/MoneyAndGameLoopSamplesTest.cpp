// The money sample and the game-loop example, run as their scene comments say: through the app
// with their input files (taps on their buttons by name).
#include "FlowTestSupport.h"

#include "tests/support/AppFlowFixture.h"

#include "engine/app/App.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "framework/samples/MoneyExample.h"

namespace {

// Runs the shipped sample scenes from the source tree's own content, not from a copy, and judges
// them by the state they end in. Each run steps the app until its time limit is reached and leaves
// it alive, so the tests can inspect the final scene, the stored preferences and the captured log.
struct SamplesTest : flowtest::AppFlowFixture {
  void SetUp() override {
    AppFlowFixture::SetUp();
    engine::content::SetContentRoot(std::filesystem::path(HELI_SOURCE_DIR) / "content");
    engine::content::ResetContentCaches();
  }
  // Without input the scene just starts and settles, which suits checks on a prepared balance.
  // Reset the app before a second run, so that the old one is gone before the new one is built.
  void Run(const std::string& scene, double seconds, bool withInput = true) {
    engine::AppOptions o;
    o.headless = true;
    o.scene = "scenes/samples/" + scene + ".json";
    if (withInput) o.input = std::string(HELI_SOURCE_DIR) + "/content/scenes/samples/" + scene + ".input";
    o.seconds = seconds;
    o.dataDir = dataDir.string();
    app = std::make_unique<engine::App>(o);
    app->Start();
    while (!app->Finished()) app->Step();
  }
  // Throws on a missing path, so callers can use the result without a null check and a wrong path
  // fails the test.
  engine::GameObject& Find(const char* path) {
    engine::GameObject* go = app->world().activeScene().FindByPath(path);
    if (!go) throw std::runtime_error(std::string("no ") + path);
    return *go;
  }
};

TEST_F(SamplesTest, TheMoneySampleCreditsSpendsAndGreysOutTheSpendButton) {
  engine::log::Capture cap;
  Run("money", 1.5);
  // 0 + 10 + 10 - 20 = 0, the second -20 is refused, then +10 gives 10. Without the refusal it
  // would end at -10.
  EXPECT_EQ(engine::PlayerPrefs::GetInt("PlayerMoney"), 10) << "+10, +10, -20, -20 refused, +10";
  EXPECT_EQ(Find("/Canvas/Balance/Amount").GetComponent<engine::ui::Text>()->text(), "10");
  EXPECT_FALSE(Find("/Canvas/Spend").GetComponent<engine::ui::Button>()->interactable());
  EXPECT_EQ(cap.count(engine::log::Level::Error), 0);

  // At 19 the spend button stays greyed and spending changes nothing.
  app.reset();
  // 19 is the highest balance that cannot pay 20. It is stored before the launch so that the scene
  // starts with it.
  engine::PlayerPrefs::SetInt("PlayerMoney", 19);
  Run("money", 0.2, false);
  EXPECT_FALSE(Find("/Canvas/Spend").GetComponent<engine::ui::Button>()->interactable());
  // Called directly, past the greyed button, to show that the refusal does not rest on the button
  // alone.
  Find("/Canvas").GetComponent<Template::Samples::Monetization::MoneyExample>()->OnDecrementWith20();
  EXPECT_EQ(engine::PlayerPrefs::GetInt("PlayerMoney"), 19);
}

TEST_F(SamplesTest, TheGameLoopExampleShowsItsCanvasDuringPlayAndItsWinGoesThroughTheFinishFlow) {
  engine::log::Capture cap;
  Run("game-loop", 3.5);
  EXPECT_EQ(cap.count(engine::log::Level::Info, "CallFromWaitRoutine1"), 1);
  EXPECT_EQ(cap.count(engine::log::Level::Info, "CallFromWaitRoutine2"), 1);
  EXPECT_FALSE(Find("/Example/Canvas").activeSelf()) << "hidden at the finish";
  EXPECT_EQ(Find("/Example/Canvas/Title").GetComponent<engine::ui::Text>()->text(), "Win");
  EXPECT_TRUE(Find("/LevelCanvas/Finish/Win/View").activeInHierarchy()) << "the framework's finish flow reacted";
  // The data directory is new for each test, so the balance is exactly what this one win paid.
  EXPECT_EQ(engine::PlayerPrefs::GetInt("PlayerMoney"), 20);
  EXPECT_EQ(cap.count(engine::log::Level::Error), 0);
}

}  // namespace
