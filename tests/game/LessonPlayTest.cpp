// Level 1 won on a fresh install by doing only what the hints show (content/scenes/levels/
// level-01.hints.input, played through the app): the script presses on the lesson's points in the
// lesson's order, each press where the lesson's hand points at that moment, then holds the fly
// button once the hold prompt shows; the level is won. The same script is the ctest entry
// lesson_level_01 (the app binary held to the script's outcome note).
#include "engine/app/App.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "game/system/LevelHelper.h"
#include "game/tutorial/TutorialPoints.h"
#include "tests/support/AppFlowFixture.h"

#include <glm/geometric.hpp>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace GameTests {
namespace {

struct Down {
  double time;
  std::string target;  // the "@" path pressed
};

std::vector<Down> Downs(const std::string& file) {
  std::vector<Down> out;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    std::istringstream s(line);
    double t = 0;
    std::string verb, target;
    if (line.empty() || line[0] == '#' || !(s >> t >> verb >> target) || verb != "down") continue;
    out.push_back({t, target.substr(target[0] == '@' ? 1 : 0)});
  }
  return out;
}

class LessonPlayTest : public flowtest::AppFlowFixture {
 protected:
  engine::GameObject* Find(const std::string& path) { return app->world().activeScene().FindByPath(path); }
  bool Shown(const std::string& path) {
    engine::GameObject* go = Find(path);
    return go && go->activeInHierarchy();
  }
  engine::Vector2 Screen(const std::string& path) {
    const engine::Vector3 s = engine::Camera::main()->WorldToScreenPoint(Find(path)->transform().position());
    return {s.x, s.y};
  }
};

TEST_F(LessonPlayTest, DoingWhatTheHintsShowWinsLevelOne) {
  const std::string script = std::string(HELI_SOURCE_DIR) + "/content/scenes/levels/level-01.hints.input";
  const std::vector<Down> downs = Downs(script);
  engine::AppOptions o;
  o.headless = true;
  o.level = 1;
  o.dataDir = dataDir.string();
  o.input = script;
  app = std::make_unique<engine::App>(o);
  app->Start();

  // The lesson's points, as paths: the presses on rope heads follow them pair by pair.
  std::vector<std::string> pointed;
  for (const auto& t : Find("/TutorialPoints")->GetComponent<Project::Scripts::Tutorial::TutorialPoints>()->points())
    pointed.push_back(t->gameObject().path());
  ASSERT_EQ(pointed.size(), 4u);
  ASSERT_EQ(downs.size(), 4u) << "the start tap, two drags and the hold";
  EXPECT_EQ(downs[1].target, pointed[0]);
  EXPECT_EQ(downs[2].target, pointed[2]);

  const std::string tapHand = "/LevelCanvas/GameView/View/TapHand";
  for (std::size_t i = 0; i < downs.size(); ++i) {
    // The frame before the press: what the screen shows then.
    while (engine::Time::unscaledTime() < downs[i].time - 1.0 / 60.0) app->Step();
    const std::string& target = downs[i].target;
    SCOPED_TRACE(target);
    if (i == 0) {
      EXPECT_TRUE(Shown("/LevelCanvas/StartMenu/View/Hand")) << "the start menu's hand taps there";
    } else if (i < 3) {
      ASSERT_TRUE(Shown(tapHand)) << "the lesson's hand is on screen";
      EXPECT_TRUE(Shown("/LevelCanvas/GameView/View/TapHint"));
      // The hand is on its way from this head to its connector, not on the other rope's.
      const std::size_t pair = i == 1 ? 0 : 2;
      const engine::Vector2 hand = Find(tapHand)->transform().position();
      const engine::Vector2 from = Screen(pointed[pair]), to = Screen(pointed[pair + 1]);
      const engine::Vector2 other = Screen(pointed[2 - pair]);
      const float along = glm::dot(hand - from, to - from) / glm::dot(to - from, to - from);
      EXPECT_GE(along, -0.05f);
      EXPECT_LE(along, 1.05f);
      EXPECT_LT(glm::distance(hand, from + along * (to - from)), 40.f) << "on this rope's drag";
      EXPECT_GT(glm::distance(hand, other), glm::distance(hand, from)) << "nearer this head than the other";
    } else {
      EXPECT_EQ(target, "/LevelCanvas/GameView/View/FlyButton");
      EXPECT_TRUE(Shown("/LevelCanvas/GameView/View/HoldTutorial")) << "the hold prompt is up";
      EXPECT_FALSE(Shown(tapHand)) << "the lesson is over";
    }
  }
  auto* level = Find("/System")->GetComponentInChildren<Project::Scripts::System::LevelHelper>();
  ASSERT_NE(level, nullptr);
  while (engine::Time::unscaledTime() < 29.0 && !level->isFinished()) app->Step();
  EXPECT_TRUE(level->isWon()) << "won on the first try";
}

}  // namespace
}  // namespace GameTests
