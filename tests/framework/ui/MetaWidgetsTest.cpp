// The small meta-screen behaviours in a scene of their own: the tap-here overlay's reveal rule,
// the progress bar, the money and level texts, the start menu's tap, and the pointer-over-interface
// test.
#include "../levels/FlowTestSupport.h"

#include "engine/content/Loader.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/tween/TweenSystem.h"
#include "framework/Registration.h"
#include "framework/di/MonoDI.h"
#include "framework/signals/SignalBus.h"
#include "framework/ui/ClickTutoralUi.h"
#include "framework/ui/StartMenu.h"
#include "framework/ui/UiProgressView.h"
#include "framework/samples/DevAids.h"
#include "framework/utils/UiHelper.h"
#include "tests/engine/ui/UiTestSupport.h"
#include "tests/support/TempContentFolder.h"

namespace {

using namespace Template::Scripts;
using Tutorial = UI::Tutorial::ClickTutoralUi;

constexpr const char* kScene = R"({ "objects": [
  { "name": "System", "components": [
      { "type": "Template::Scripts::DI::MonoDI" }, { "type": "Template::Scripts::RuntimeUtils::WaitSystem" },
      { "type": "Template::Scripts::Levels::SceneProgression" }, { "type": "Template::Scripts::Monetization::MoneySystem" } ] },
  { "name": "Canvas", "components": [ { "type": "Canvas" }, { "type": "CanvasScaler" } ],
    "children": [
      { "name": "Block", "components": [
          { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "sizeDelta": [200, 200] },
          { "type": "Image" } ] },
      { "name": "Tutorial", "components": [ { "type": "ClickTutoralUi", "_view": { "ref": "./Pointer", "component": "RectTransform" },
                                             "_animator1": { "ref": "./Pointer/Hand", "component": "TapPulse" } } ],
        "children": [ { "name": "Pointer", "components": [ { "type": "RectTransform" } ],
                        "children": [ { "name": "Hand", "components": [ { "type": "RectTransform" }, { "type": "TapPulse" } ] } ] } ] },
      { "name": "Progress", "components": [ { "type": "UiProgressView", "_panel": { "ref": "./Panel" }, "_viewBar": { "ref": "./Panel/Bar" } } ],
        "children": [ { "name": "Panel", "components": [ { "type": "RectTransform", "sizeDelta": [600, 100] } ],
          "children": [
            { "name": "Bar", "components": [ { "type": "RectTransform", "sizeDelta": [400, 40] },
                { "type": "UiProgressViewBar", "_bar": { "ref": "./Fill", "component": "RectTransform" },
                  "_currentLevelText": { "ref": "../Current" }, "_nextLevelText": { "ref": "../Next" } } ],
              "children": [ { "name": "Fill", "components": [
                  { "type": "RectTransform", "anchorMin": [0, 0.5], "anchorMax": [0, 0.5], "pivot": [0, 0.5], "sizeDelta": [400, 30] } ] } ] },
            { "name": "Current", "components": [ { "type": "RectTransform" }, { "type": "Text" } ] },
            { "name": "Next", "components": [ { "type": "RectTransform" }, { "type": "Text" } ] } ] } ] },
      { "name": "Money", "components": [ { "type": "RectTransform" }, { "type": "Text" }, { "type": "MoneyText" } ] },
      { "name": "Level", "components": [ { "type": "RectTransform" }, { "type": "Text" }, { "type": "LevelText" } ] },
      { "name": "LevelNumber", "components": [ { "type": "RectTransform" }, { "type": "Text" }, { "type": "LevelText", "_usePrefix": false } ] },
      { "name": "Menu", "components": [ { "type": "StartMenu", "_view": { "ref": "./View" }, "IsTap": %TAP%, "_squashObject": %SQUASH% } ],
        "children": [ { "name": "View", "active": false, "components": [ { "type": "RectTransform" } ] } ] } ] }
] })";

struct Counter : engine::Behaviour {
  int starts = 0;
};

struct MetaWidgetsTest : engine::ui::testing::UiWorld {
  engine::testing::TempContentFolder folder{"heli-meta-widgets"};
  std::filesystem::path dataDir = folder.root() / "data";
  Counter* counter = nullptr;

  void SetUp() override {
    engine::PlayerPrefs::Close();
    engine::platform::SetDataDir(dataDir);
  }
  void TearDown() override {
    engine::PlayerPrefs::Close();
    engine::platform::SetDataDir({});
  }

  void Load(bool isTap = true, bool squash = false) {
    Template::RegisterFrameworkTypes();
    engine::content::InstallSceneBuilder(world);
    std::string scene = kScene;
    scene.replace(scene.find("%TAP%"), 5, isTap ? "true" : "false");
    scene.replace(scene.find("%SQUASH%"), 8, squash ? R"({ "ref": "/Canvas/Menu/View" })" : "null");
    folder.Write("scenes/meta.json", scene);
    for (const char* font : {"fonts/Display.json", "fonts/Icons.json"}) {
      std::ifstream in(std::filesystem::path(HELI_SOURCE_DIR) / "content" / font);
      folder.Write(font, std::string(std::istreambuf_iterator<char>(in), {}));
    }
    world.LoadSceneFileNow("scenes/meta.json");
    counter = &world.CreateGameObject("Counter").AddComponent<Counter>();
    Bus().Sub<UI::StartMenu::StartMenu::OnStartLevel>(counter, [c = counter](UI::StartMenu::StartMenu::OnStartLevel) { ++c->starts; });
  }
  Signal::SignalBus& Bus() { return *DI::MonoDI::Instance()->signalBus(); }
  engine::GameObject& Find(const char* path) { return engine::testing::FindObject(world, path); }
  bool Shown(const char* path) { return Find(path).activeInHierarchy(); }
  std::string TextOf(const char* path) { return Find(path).GetComponent<engine::ui::Text>()->text(); }
  bool Animating() { return Shown("/Canvas/Tutorial/Pointer/Hand") && Find("/Canvas/Tutorial/Pointer/Hand").GetComponent<UI::Tutorial::TapPulse>()->enabled(); }
  void Seconds(float s) {
    for (int i = 0; i < static_cast<int>(s * 60 + 0.5f); ++i) Frame();
  }
};

TEST_F(MetaWidgetsTest, TheTapHereAnimationIsRevealedHalfASecondAfterTheLatestStartAndAStopCancelsIt) {
  Load();
  Frame();
  EXPECT_FALSE(Shown("/Canvas/Tutorial/Pointer")) << "hidden after its start";
  Bus().Fire(Tutorial::ClickTutorialSignal{.IsActive = true});
  EXPECT_TRUE(Shown("/Canvas/Tutorial/Pointer"));
  EXPECT_FALSE(Animating());
  Seconds(0.3f);
  Bus().Fire(Tutorial::ClickTutorialSignal{.IsActive = true});  // a second start restarts the delay
  Seconds(0.35f);
  EXPECT_FALSE(Animating()) << "0.65 s after the first start, 0.35 s after the second";
  Seconds(0.2f);
  EXPECT_TRUE(Animating());

  // A stop within 0.5 s of a start: the pending reveal is cancelled, nothing switches on later.
  Bus().Fire(Tutorial::ClickTutorialSignal{.IsActive = false});
  Bus().Fire(Tutorial::ClickTutorialSignal{.IsActive = true});
  Seconds(0.2f);
  Bus().Fire(Tutorial::ClickTutorialSignal{.IsActive = false});
  Seconds(1.0f);
  EXPECT_FALSE(Shown("/Canvas/Tutorial/Pointer"));
  EXPECT_FALSE(Find("/Canvas/Tutorial/Pointer/Hand").activeSelf());
  EXPECT_FALSE(Find("/Canvas/Tutorial/Pointer/Hand").GetComponent<UI::Tutorial::TapPulse>()->enabled());

  // The position signal moves the overlay first, even when it hides it.
  Bus().Fire(Tutorial::ClickTutorialAnchorPositionSignal{.IsActive = false, .Position = {120, -40, 9}});
  const auto* rt = Find("/Canvas/Tutorial/Pointer").GetComponent<engine::ui::RectTransform>();
  EXPECT_EQ(rt->anchoredPosition(), engine::Vector2(120, -40));
  EXPECT_FALSE(Shown("/Canvas/Tutorial/Pointer"));
}

TEST_F(MetaWidgetsTest, TheProgressBarFillsItsMeasuredLengthAndShowsBothLevels) {
  Load();
  Frame();
  auto& view = *Find("/Canvas/Progress").GetComponent<UI::Progress::UiProgressView>();
  const auto* fill = Find("/Canvas/Progress/Panel/Bar/Fill").GetComponent<engine::ui::RectTransform>();
  struct Case {
    float proc;
    float width;
  };
  for (Case c : {Case{0.25f, 100}, Case{1.7f, 400}, Case{-1, 0}, Case{1, 400}}) {
    view.SignalOnEvent({.IsActiveView = true, .ProgressProc = c.proc, .CurrentLevel = 3, .NextLevel = 4});
    EXPECT_FLOAT_EQ(fill->rect().width, c.width) << c.proc;
    EXPECT_FLOAT_EQ(fill->rect().height, 30) << "the height is left as it was";
  }
  EXPECT_EQ(TextOf("/Canvas/Progress/Panel/Current"), "3");
  EXPECT_EQ(TextOf("/Canvas/Progress/Panel/Next"), "4");
  view.SignalOnEvent({.IsActiveView = false, .ProgressProc = 0.5f, .CurrentLevel = 3, .NextLevel = 4});
  EXPECT_FALSE(Shown("/Canvas/Progress/Panel"));
}

TEST_F(MetaWidgetsTest, MoneyAndLevelTextsShowTheStoredValues) {
  struct Case {
    int money, finished;
    const char *moneyText, *levelText, *numberText;
  };
  const Case cases[] = {{-1, -1, "0", "LEVEL 1", "1"},  // fresh install: no keys
                        {22, 2, "22", "LEVEL 2", "2"},
                        {1234567, 120, "1234567", "LEVEL 120", "120"}};
  for (const Case& c : cases) {
    engine::PlayerPrefs::DeleteAll();
    if (c.money >= 0) engine::PlayerPrefs::SetInt("PlayerMoney", c.money);
    if (c.finished >= 0) engine::PlayerPrefs::SetInt("TotalFinishedScenes", c.finished);
    Load();
    Frame();
    EXPECT_EQ(TextOf("/Canvas/Money"), c.moneyText);
    EXPECT_EQ(TextOf("/Canvas/Level"), c.levelText);
    EXPECT_EQ(TextOf("/Canvas/LevelNumber"), c.numberText);
  }
}

TEST_F(MetaWidgetsTest, AReleaseInTheVeryFirstFrameStartsTheLevelOnce) {
  Load();
  Frame([](engine::InputState& s) {
    s.PointerDown({500, 500});
    s.PointerUp({500, 500});
  });
  EXPECT_EQ(counter->starts, 1);
  EXPECT_FALSE(Shown("/Canvas/Menu")) << "the menu switched itself off";
  Seconds(0.5f);
  Down({500, 500});
  Up({500, 500});
  EXPECT_EQ(counter->starts, 1);
  EXPECT_FALSE(Shown("/Canvas/Menu/View")) << "the view is never shown after the start";
}

TEST_F(MetaWidgetsTest, WithoutTapOnlyOnClickStartsAndASquashStartsWhenItEnds) {
  Load(/*isTap=*/false);
  Frame();
  Frame();
  EXPECT_TRUE(Shown("/Canvas/Menu/View")) << "shown one frame after the start";
  Down({500, 500});
  Up({500, 500});
  EXPECT_EQ(counter->starts, 0);
  Find("/Canvas/Menu").GetComponent<UI::StartMenu::StartMenu>()->OnClick();
  EXPECT_EQ(counter->starts, 1);

  Load(/*isTap=*/true, /*squash=*/true);  // a new scene, a new counter
  Frame();
  Down({500, 500});
  Up({500, 500});
  EXPECT_EQ(counter->starts, 0) << "the squash runs first";
  Down({500, 500});
  Up({500, 500});  // a second tap during the squash is ignored
  Seconds(0.3f);
  EXPECT_EQ(counter->starts, 1);
  EXPECT_FALSE(Shown("/Canvas/Menu"));
}

TEST_F(MetaWidgetsTest, ThePointerIsOnTheInterfaceOnlyOverAnElement) {
  Load();
  Move({100, 100});
  EXPECT_TRUE(Utils::UiHelper::IsOnUi());
  Move({900, 1700});
  EXPECT_FALSE(Utils::UiHelper::IsOnUi());
  EXPECT_TRUE(Utils::UiHelper::RaycastMouse().empty());
  EXPECT_EQ(&Utils::UiHelper::RaycastMouse(), &Utils::UiHelper::RaycastMouse()) << "one shared list";
}

}  // namespace

namespace {

TEST(DevAidsTest, ADebugPathJoinsConsecutiveChildrenInRed) {
  engine::World world;
  auto& path = world.CreateGameObject("Path").AddComponent<Project::Scripts::DebugPath>();
  EXPECT_TRUE(path.Segments().empty());
  for (float x : {0.f, 1.f, 3.f}) world.CreateGameObject("P", &path.transform()).transform().SetPosition({x, 0, 0});
  const auto segments = path.Segments();
  ASSERT_EQ(segments.size(), 2u);
  EXPECT_EQ(segments[1].from, engine::Vector3(1, 0, 0));
  EXPECT_EQ(segments[1].to, engine::Vector3(3, 0, 0));
  EXPECT_EQ(segments[0].color, engine::Color(1, 0, 0, 1));
}

}  // namespace
