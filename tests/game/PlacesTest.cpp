// The look of the levels: the win's celebration (a burst over the whole screen at the moment of the
// win, coins flown from the stretcher to the win screen's amount as the money is credited, a short
// camera push, the win screen within about a second), the weather (rain and wind streaks drawn as
// one object each under the camera, props that sway with the wind) and the start menu's line that
// introduces a level's new mechanic.
#include "LevelFixture.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Text.h"
#include "framework/ui/FinishView.h"
#include "game/celebration/WinConfetti.h"
#include "game/scenery/StaticBatch.h"
#include "game/scenery/Weather.h"
#include "game/stretcher/Stretcher.h"
#include "game/system/LevelSignals.h"

#include <algorithm>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace GameTests {
namespace {

using Project::Scripts::Celebration::WinConfetti;
using Project::Scripts::Scenery::Weather;

float Distance(engine::Vector2 a, engine::Vector2 b) { return glm::length(a - b); }

class Celebration : public LevelFixture {
 protected:
  WinConfetti& Confetti() { return Get<WinConfetti>("/System/Celebration"); }
  bool WinScreenShown() { return Find("/LevelCanvas/Finish/Win/View").activeInHierarchy(); }
  void Win() {
    bus->Fire(Project::Scripts::FinishSignal{.IsWin = true, .AmountOfPoints = 22, .ShowPoints = true});
  }
};

// Before the win nothing of it is drawn; in the first frames after it, confetti covers the whole
// screen (not a spot around the stretcher), and later all of it is gone again.
TEST_F(Celebration, BurstsOverTheWholeScreenAtTheWinAndThenGoes) {
  WinConfetti& c = Confetti();
  ASSERT_GT(c.confettiCount(), 20);
  for (int i = 0; i < c.confettiCount(); ++i) EXPECT_FALSE(c.confettiVisible(i));
  Win();
  Frames(1);
  EXPECT_TRUE(c.playing());
  int visible = 0;
  for (int i = 0; i < c.confettiCount(); ++i) visible += c.confettiVisible(i) ? 1 : 0;
  EXPECT_EQ(visible, c.confettiCount()) << "every piece flies from the frame of the win";

  RunSeconds(0.6f);
  float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
  for (int i = 0; i < c.confettiCount(); ++i) {
    const engine::Vector2 p = c.confettiScreen(i);
    minX = std::min(minX, p.x), maxX = std::max(maxX, p.x), minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
  }
  EXPECT_LT(minX, 0.15f * 1080.f);
  EXPECT_GT(maxX, 0.85f * 1080.f);
  EXPECT_LT(minY, 0.25f * 1920.f);
  EXPECT_GT(maxY, 0.75f * 1920.f);

  RunSeconds(2.5f);
  EXPECT_FALSE(c.playing());
  for (int i = 0; i < c.confettiCount(); ++i) EXPECT_FALSE(c.confettiVisible(i));
  for (int i = 0; i < c.coinCount(); ++i) EXPECT_FALSE(c.coinVisible(i));
}

// Coins leave from the stretcher, the first reaches the win screen's amount when the money is
// credited (the win screen opens then, within about a second of the win), the last while the amount
// counts up; and the money is not credited before the first coin lands.
TEST_F(Celebration, CoinsFlyFromTheStretcherToTheCounterAsTheMoneyIsCredited) {
  WinConfetti& c = Confetti();
  ASSERT_GT(c.coinCount(), 0);
  const auto& stretcher = Get<Project::Scripts::Stretcher::Stretcher>("/Stretcher");
  const engine::Vector2 stretcherScreen = ScreenOf(stretcher.transform().position());
  Win();
  Frames(1);
  EXPECT_LT(Distance(c.burstOriginScreen(), stretcherScreen), 2.f);
  for (int i = 0; i < c.coinCount(); ++i) {
    EXPECT_TRUE(c.coinVisible(i));
    EXPECT_LT(Distance(c.coinScreen(i), stretcherScreen), 200.f) << "coin " << i << " starts at the stretcher";
  }
  EXPECT_LE(c.firstCoinLands(), 1.05f) << "the finish screen comes within about a second";
  EXPECT_LE(c.lastCoinLands(), c.firstCoinLands() + Template::Scripts::UI::WinLose::FinishView::kCountSeconds);

  // Follow the first coin: it closes on the counter and is gone once it has landed.
  const engine::Vector2 target = c.coinTargetScreen();
  float last = Distance(c.coinScreen(0), target);
  float t = kDt;
  while (t + kDt < c.firstCoinLands()) {
    EXPECT_FALSE(WinScreenShown()) << "at " << t << " s";
    Frames(1);
    t += kDt;
    if (c.coinVisible(0)) last = Distance(c.coinScreen(0), target);
  }
  EXPECT_LT(last, 60.f) << "the first coin ends at the counter";
  Frames(3);
  EXPECT_TRUE(WinScreenShown());
  EXPECT_FALSE(c.coinVisible(0));
}

// The camera pushes in (a narrower field of view) just after the win and is back where it was once
// the push is over.
TEST_F(Celebration, PushesTheCameraInAndBack) {
  engine::Camera* cam = engine::Camera::main();
  ASSERT_NE(cam, nullptr);
  const float fov = cam->fieldOfView();
  Win();
  RunSeconds(0.15f);
  EXPECT_LT(cam->fieldOfView(), fov * 0.95f);
  RunSeconds(1.0f);
  EXPECT_FLOAT_EQ(cam->fieldOfView(), fov);
}

// A loss celebrates nothing.
TEST_F(Celebration, NothingOnALoss) {
  WinConfetti& c = Confetti();
  const float fov = engine::Camera::main()->fieldOfView();
  bus->Fire(Project::Scripts::FinishSignal{.IsWin = false, .AmountOfPoints = 0, .ShowPoints = true});
  RunSeconds(0.3f);
  EXPECT_FALSE(c.playing());
  for (int i = 0; i < c.confettiCount(); ++i) EXPECT_FALSE(c.confettiVisible(i));
  EXPECT_FLOAT_EQ(engine::Camera::main()->fieldOfView(), fov);
}

// A place's still parts draw as one mesh per look, with every triangle they had; what sways (the
// windsock-orange flag) keeps its own renderer and moves.
TEST_F(Celebration, StillPartsOfAPlaceDrawAsFewMeshes) {
  using Project::Scripts::Scenery::StaticBatch;
  engine::GameObject& place = Find("/HospitalRoof");
  const auto* batch = place.GetComponent<StaticBatch>();
  ASSERT_NE(batch, nullptr);
  EXPECT_GE(batch->mergedRenderers(), 15);
  EXPECT_LE(batch->batches(), batch->mergedRenderers() / 2);
  int drawn = 0, originals = 0;
  long long originalTriangles = 0, batchTriangles = 0;
  for (engine::MeshRenderer* r : place.GetComponentsInChildren<engine::MeshRenderer>()) {
    if (r->gameObject().name() == "Batch") {
      EXPECT_TRUE(r->enabled());
      ASSERT_NE(r->mesh(), nullptr);
      batchTriangles += r->mesh()->triangleCount();
      ++drawn;
    } else if (!r->enabled()) {
      originalTriangles += r->mesh()->triangleCount();
      ++originals;
    }
  }
  EXPECT_EQ(drawn, batch->batches());
  EXPECT_EQ(originals, batch->mergedRenderers());
  EXPECT_EQ(batchTriangles, originalTriangles);
  auto* cloth = Find("/HospitalRoof/Flag/Cloth/Cloth").GetComponent<engine::MeshRenderer>();
  ASSERT_NE(cloth, nullptr);
  EXPECT_TRUE(cloth->enabled()) << "a swaying part is not merged";
}

class RainyLevel : public LevelFixture {
  const char* ScenePath() const override { return "scenes/levels/level-09.json"; }
};

// Rain is one object under the camera (one draw, whatever the number of drops) that falls and wraps
// round its tile, so it never runs out; calm levels carry no rain and no streaks at all.
TEST_F(RainyLevel, RainFallsInFrontOfTheCameraAsOneObject) {
  Weather* weather = world->FindObjectOfType<Weather>();
  ASSERT_NE(weather, nullptr);
  engine::GameObject* rain = weather->rainObject();
  ASSERT_NE(rain, nullptr);
  EXPECT_EQ(weather->streakObject(), nullptr);
  EXPECT_EQ(rain->transform().parent(), &engine::Camera::main()->transform());
  const auto* renderer = rain->GetComponent<engine::MeshRenderer>();
  ASSERT_NE(renderer, nullptr);
  ASSERT_NE(renderer->mesh(), nullptr);
  EXPECT_GT(renderer->mesh()->triangleCount(), 200);
  float y = rain->transform().localPosition().y;
  int fell = 0, wrapped = 0;
  for (int i = 0; i < 120; ++i) {
    Frames(1);
    const float now = rain->transform().localPosition().y;
    (now < y ? fell : wrapped) += 1;
    EXPECT_LE(now, 0.f);
    EXPECT_GT(now, -20.f);
    y = now;
  }
  EXPECT_GT(fell, 100);
  EXPECT_GE(wrapped, 1) << "two seconds of rain wrap round the tile at least once";
}

TEST_F(Celebration, CalmLevelDrawsNoWeather) {
  Weather* weather = world->FindObjectOfType<Weather>();
  ASSERT_NE(weather, nullptr) << "every level has its weather, if only for the gusts' sway";
  EXPECT_EQ(weather->rainObject(), nullptr);
  EXPECT_EQ(weather->streakObject(), nullptr);
}

class WindyLevel : public LevelFixture {
  const char* ScenePath() const override { return "scenes/levels/level-07.json"; }
};

// With the breeze the streaks show and blow across the view, the flag on the islet streams and
// flutters, and a push on the load makes the wind stronger.
TEST_F(WindyLevel, StreaksBlowAndTheFlagMovesWithTheWind) {
  Weather* weather = world->FindObjectOfType<Weather>();
  ASSERT_NE(weather, nullptr);
  RunSeconds(1.5f);
  engine::GameObject* streaks = weather->streakObject();
  ASSERT_NE(streaks, nullptr);
  EXPECT_TRUE(streaks->activeInHierarchy());
  const float breeze = weather->wind();
  EXPECT_GT(breeze, 0.2f);
  const float x0 = streaks->transform().localPosition().x;
  engine::Transform& cloth = Find("/Lighthouse/Flag/Cloth").transform();
  const engine::Quaternion r0 = cloth.localRotation();
  Frames(10);
  EXPECT_NE(streaks->transform().localPosition().x, x0);
  EXPECT_GT(std::abs(glm::dot(cloth.localRotation(), r0)), 0.5f);
  EXPECT_LT(std::abs(glm::dot(cloth.localRotation(), r0)), 0.99999f) << "the cloth moves";

  auto& stretcher = Get<Project::Scripts::Stretcher::Stretcher>("/Stretcher");
  stretcher.StartShake();
  RunSeconds(1.0f);
  EXPECT_GT(stretcher.pushRemaining(), 0.f);
  EXPECT_GT(weather->wind(), breeze + 0.2f) << "a push is a gust";
}

class WindFarmLevel : public LevelFixture {
  const char* ScenePath() const override { return "scenes/levels/level-14.json"; }
};

// Sails and rotors turn without end (a spinning Sway), faster while the wind blows harder.
TEST_F(WindFarmLevel, RotorsTurn) {
  engine::Transform& rotor = Find("/WindFarm/Turbine0/Head/Rotor").transform();
  engine::Vector3 up0 = rotor.up();
  float turned = 0;
  for (int i = 0; i < 60; ++i) {
    Frames(1);
    const engine::Vector3 up = rotor.up();
    turned += glm::degrees(std::acos(std::clamp(glm::dot(up0, up), -1.f, 1.f)));
    up0 = up;
  }
  EXPECT_GT(turned, 30.f) << "a second of turning";
  EXPECT_LT(turned, 720.f);
}

// The start menu says in one line what is new on the level; a level with nothing new says nothing.
TEST_F(Celebration, StartMenuLineIsEmptyOnTheFirstLevel) {
  const auto* text = Find("/LevelCanvas/StartMenu/View/Mechanic").GetComponent<engine::ui::Text>();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->text(), "");
}

class LaterLevel : public LevelFixture {
  const char* ScenePath() const override { return "scenes/levels/level-05.json"; }
};

// A later level says what it brings, in one line.
TEST_F(LaterLevel, StartMenuIntroducesTheLevelsMechanicInOneLine) {
  const auto* text = Find("/LevelCanvas/StartMenu/View/Mechanic").GetComponent<engine::ui::Text>();
  ASSERT_NE(text, nullptr);
  EXPECT_FALSE(text->text().empty());
  EXPECT_EQ(text->text().find('\n'), std::string::npos);
}

std::string ReadContent(const std::string& path) {
  std::ifstream in(engine::content::ContentRoot() / path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> Matches(const std::string& text, const std::regex& re) {
  std::vector<std::string> found;
  for (std::sregex_iterator it(text.begin(), text.end(), re), end; it != end; ++it) found.push_back((*it)[1]);
  return found;
}

// Every level of the build is a place: at least one set piece and exactly one weather, and no level
// looks like the one before it (the same set pieces under the same sky).
TEST(Places, EveryLevelIsAPlaceUnlikeTheOneBeforeIt) {
  const std::string project = ReadContent("project.json");
  const std::vector<std::string> levels = Matches(project, std::regex(R"re("(scenes/levels/level-[0-9]+\.json)")re"));
  ASSERT_GE(levels.size(), 10u);
  const std::regex place(R"re("templates/places/([A-Za-z]+)\.json")re");
  const std::regex sky(R"re("backgroundColor":\s*(\[[^\]]*\]))re");
  std::string lastLook;
  for (const std::string& level : levels) {
    const std::string text = ReadContent(level);
    std::set<std::string> pieces;
    int weathers = 0;
    for (const std::string& name : Matches(text, place)) {
      if (name.rfind("Weather", 0) == 0)
        ++weathers;
      else
        pieces.insert(name);
    }
    EXPECT_FALSE(pieces.empty()) << level << " has no set piece";
    EXPECT_EQ(weathers, 1) << level;
    std::string look;
    for (const std::string& p : pieces) look += p + " ";
    for (const std::string& c : Matches(text, sky)) look += c;
    EXPECT_NE(look, lastLook) << level << " looks like the level before it";
    lastLook = look;
  }
}

}  // namespace
}  // namespace GameTests
