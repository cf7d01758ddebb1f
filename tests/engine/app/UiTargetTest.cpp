// Input scripts that name objects, played by the app: a press at an interface element's screen
// rect centre clicks its button, a world object is pressed where the main camera sees it (what
// --record writes), a move follows an element that moved, and a target that names nothing ends
// the run with exit code 2 and one message naming the script line.
#include "engine/app/App.h"
#include "engine/content/Content.h"
#include "engine/core/Log.h"
#include "engine/input/InputScript.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace engine;

namespace {

struct UiTargetTest : ::testing::Test {
  fs::path dir;
  void SetUp() override {
    dir = fs::temp_directory_path() / ("heli-ui-target-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir / "content/scenes");
    Write("content/project.json", R"({ "scenes": ["scenes/ui.json"] })");
    Write("content/scenes/ui.json", R"({ "objects": [
      { "name": "Cam", "tag": "MainCamera", "position": [0, 0, -10], "components": [ { "type": "Camera" } ] },
      { "name": "Crate", "position": [2, 1, 0] },
      { "name": "Canvas", "components": [ { "type": "Canvas" }, { "type": "CanvasScaler" } ],
        "children": [
          { "name": "Game", "children": [
            { "name": "FlyButton", "components": [
                { "type": "RectTransform", "anchorMin": [1, 0], "anchorMax": [1, 0], "pivot": [1, 0],
                  "anchoredPosition": [-40, 40], "sizeDelta": [300, 200] },
                { "type": "Image" },
                { "type": "Button", "onClick": [ { "ref": "/Crate", "method": "SetActive", "arg": false } ] } ] } ] } ] } ] })");
    content::SetContentRoot(dir / "content");
    content::ResetContentCaches();
  }
  void TearDown() override { fs::remove_all(dir); }
  void Write(const std::string& rel, const std::string& text) {
    fs::create_directories((dir / rel).parent_path());
    std::ofstream(dir / rel) << text;
  }
  AppOptions Run(const std::string& script) {
    Write("input.txt", script);
    AppOptions o;
    o.headless = true;
    o.dataDir = (dir / "data").string();
    o.frames = 30;
    o.input = (dir / "input.txt").string();
    o.record = (dir / "recorded.txt").string();
    o.dump = (dir / "dump.json").string();
    return o;
  }
  nlohmann::json Object(const std::string& path) {
    std::ifstream in(dir / "dump.json");
    const nlohmann::json dump = nlohmann::json::parse(in);
    for (const auto& o : dump["objects"])
      if (o["path"] == path) return o;
    return nullptr;
  }
};

TEST_F(UiTargetTest, PressAtAnElementClicksItsButtonAndRecordsPixels) {
  App app(Run("0.10 down @/Canvas/Game/FlyButton\n0.20 up @/Canvas/Game/FlyButton\n"));
  ASSERT_EQ(app.Run(), 0);
  EXPECT_FALSE(Object("/Crate")["active"]) << "the button's onClick ran";
  // 1080 × 1920 at scale 1: the button spans 740..1040 × 40..240, its centre is (890, 140).
  const auto recorded = InputScript::Load(dir / "recorded.txt");
  ASSERT_EQ(recorded.size(), 2u);
  EXPECT_EQ(recorded[0].position, glm::vec2(890, 140));
  EXPECT_TRUE(recorded[0].target.empty());
}

TEST_F(UiTargetTest, AWorldObjectIsPressedWhereTheMainCameraSeesIt) {
  App app(Run("0.10 down @/Crate\n"));
  ASSERT_EQ(app.Run(), 0);
  const auto recorded = InputScript::Load(dir / "recorded.txt");
  ASSERT_EQ(recorded.size(), 1u);
  // Straight ahead of the camera is the screen centre; the crate sits right of and above it.
  EXPECT_GT(recorded[0].position.x, 540.f);
  EXPECT_GT(recorded[0].position.y, 960.f);
  EXPECT_LT(recorded[0].position.x, 1080.f);
}

TEST_F(UiTargetTest, ATargetThatNamesNothingIsAnErrorNamingTheLine) {
  log::Capture capture;
  App app(Run("# a press\n0.10 down 10 10\n0.20 down @/Canvas/Game/Nope\n"));
  EXPECT_EQ(app.Run(), 2);
  EXPECT_EQ(capture.count(log::Level::Error, "input.txt:3: target @/Canvas/Game/Nope: no object /Canvas/Game/Nope"), 1);
}

}  // namespace
