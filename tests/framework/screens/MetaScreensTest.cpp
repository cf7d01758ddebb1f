// Screenshots of each meta screen at 1080×1920, rendered headless through the offscreen view, with
// their elements' pixels checked where the scene places them: the start menu's label, the money
// display and the settings button during play, the settings panel, the win screen (counted-up
// amount, green next button) and the lose screen (orange replay button), a pressed button's tint.
// The PNGs stay in the build's screens/ folder for people to look at.
#include "../levels/FlowTestSupport.h"

#include "../../support/SkipUnlessCi.h"
#include "engine/app/App.h"
#include "engine/core/Scene.h"
#include "engine/gl/Gl.h"
#include "engine/gl/Screenshot.h"
#include "engine/ui/RectTransform.h"
#include "framework/Registration.h"
#include "game/Registration.h"
#include "utils/Registration.h"

namespace {

namespace fs = std::filesystem;
using flowtest::KeyAt;
using flowtest::TapAt;

struct Shot {
  engine::gl::Image image;
  std::unique_ptr<engine::App> app;
  // The screen rect of an object in the shot's scene.
  engine::ui::Rect RectOf(const std::string& path) const {
    engine::GameObject* go = app->world().activeScene().FindByPath(path);
    auto* rt = go ? go->GetComponent<engine::ui::RectTransform>() : nullptr;
    if (!rt) throw std::runtime_error("no rect at " + path);
    return rt->screenRect();
  }
  // Share of the pixels inside `r` (shrunk by `inset` on each side) within `tol` of `c`.
  double Share(const engine::ui::Rect& r, engine::Color c, float tol = 0.08f, float inset = 0) const {
    int hit = 0, all = 0;
    for (int y = int(r.y + inset); y < int(r.y + r.height - inset); ++y)
      for (int x = int(r.x + inset); x < int(r.x + r.width - inset); ++x) {
        if (x < 0 || y < 0 || x >= image.width || y >= image.height) continue;
        const engine::Color p = image.At(x, y);
        ++all;
        hit += std::abs(p.r - c.r) < tol && std::abs(p.g - c.g) < tol && std::abs(p.b - c.b) < tol;
      }
    return all ? double(hit) / all : 0;
  }
};

struct MetaScreensTest : flowtest::DataDirFixture {
  fs::path shots = fs::path(HELI_SCREENS_DIR);
  void SetUp() override {
    DataDirFixture::SetUp();
    PellarUtils::RegisterUtilsTypes();
    Template::RegisterFrameworkTypes();
    Project::RegisterGameTypes();
    fs::create_directories(shots);
  }

  Shot Take(const std::string& name, const std::string& script, double at) {
    flowtest::FlowContent content(2);
    std::ofstream(dataDir / "shot.input") << script;
    engine::AppOptions o;
    o.headless = true;
    o.dataDir = dataDir.string();
    o.input = (dataDir / "shot.input").string();
    o.screenshot = (shots / (name + ".png")).string();
    o.screenshotAt = at;
    o.seconds = at + 0.05;
    Shot shot;
    shot.app = std::make_unique<engine::App>(o);
    engine::gl::Install(*shot.app);
    shot.app->Start();
    while (!shot.app->Finished()) shot.app->Step();
    shot.app->Finish();
    std::string why;
    if (!engine::gl::ReadPng(o.screenshot, shot.image, why)) ADD_FAILURE() << name << ": " << why;
    engine::PlayerPrefs::Close();
    fs::remove(dataDir / "prefs.json");
    return shot;
  }
};

const engine::Color kWhite{1, 1, 1, 1};
const engine::Color kGreen{0.25f, 0.72f, 0.36f, 1};
const engine::Color kTitleGreen{0.1f, 0.5f, 0.22f, 1};  // darker, to read on the white window
const engine::Color kOrange{0.96f, 0.55f, 0.16f, 1};
const engine::Color kGold{1, 0.78f, 0.15f, 1};

TEST_F(MetaScreensTest, EachScreenShowsItsElements) {
  {
    engine::WindowRequest probe;
    probe.kind = engine::WindowRequest::Kind::Offscreen;
    probe.width = 64;
    probe.height = 64;
    std::string why;
    if (!engine::gl::OpenWindow(probe, why)) HELI_SKIP_UNLESS_CI() << "no offscreen rendering: " << why;
  }
  {
    Shot s = Take("start-menu", "", 0.5);
    ASSERT_EQ(s.image.width, 1080);
    ASSERT_EQ(s.image.height, 1920);
    EXPECT_GT(s.Share(s.RectOf("/LevelCanvas/StartMenu/View/Label"), kWhite, 0.05f), 0.08) << "TAP TO PLAY";
    EXPECT_GT(s.Share(s.RectOf("/LevelCanvas/HUD/Level"), kWhite, 0.05f), 0.08) << "LEVEL 1";
  }
  {
    Shot s = Take("playing", TapAt(0.3, "540 900"), 0.8);
    EXPECT_GT(s.Share(s.RectOf("/LevelCanvas/HUD/Money/Coin"), kGold, 0.1f), 0.08) << "coin icon";
    EXPECT_GT(s.Share(s.RectOf("/LevelCanvas/Settings/Button"), kWhite, 0.05f), 0.15) << "gear icon";
  }
  {
    Shot s = Take("settings", TapAt(0.3, "540 900") + TapAt(0.6, "@/LevelCanvas/Settings/Button"), 1.2);
    EXPECT_GT(s.Share(s.RectOf("/LevelCanvas/Settings/Panel/Window"), kWhite, 0.05f), 0.5) << "the panel";
    EXPECT_GT(s.Share(s.RectOf("/LevelCanvas/Settings/Panel/Window/Vibration/TurnOff"), kGreen, 0.08f, 20), 0.4)
        << "haptics on: the green ON switch";
  }
  {
    Shot s = Take("win", TapAt(0.3, "540 900") + KeyAt(0.5, "W"), 3.5);
    EXPECT_GT(s.Share(s.RectOf("/LevelCanvas/Finish/Win/View/Window/Next"), kGreen, 0.08f, 20), 0.4) << "NEXT";
    EXPECT_GT(s.Share(s.RectOf("/LevelCanvas/Finish/Win/View/Window/Badge"), kGold, 0.1f), 0.1) << "trophy";
    EXPECT_GT(s.Share(s.RectOf("/LevelCanvas/Finish/Win/View/Window/Title"), kTitleGreen, 0.12f), 0.03) << "title text";
  }
  {
    // The replay button held down at the moment of the shot: tinted darker than its colour.
    Shot s = Take("lose-pressed",
                  TapAt(0.3, "540 900") + KeyAt(0.5, "L") + "3.40 down @/LevelCanvas/Finish/Lose/View/Window/Replay\n", 3.5);
    const auto r = s.RectOf("/LevelCanvas/Finish/Lose/View/Window/Replay");
    const engine::Color tinted{kOrange.r * 0.784f, kOrange.g * 0.784f, kOrange.b * 0.784f, 1};
    EXPECT_GT(s.Share(r, tinted, 0.06f, 20), 0.4) << "pressed tint";
    EXPECT_LT(s.Share(r, kOrange, 0.04f, 20), 0.05);
  }
  {
    Shot s = Take("lose", TapAt(0.3, "540 900") + KeyAt(0.5, "L"), 3.5);
    EXPECT_GT(s.Share(s.RectOf("/LevelCanvas/Finish/Lose/View/Window/Replay"), kOrange, 0.08f, 20), 0.4) << "REPLAY";
  }
}

}  // namespace
