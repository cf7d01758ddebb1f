// Rope heads dragged sideways from the very frame they are picked up, as a finger does, on the
// first level played through the app: every rope stays near its rest length (no impossible strain
// is stored while the head rises and swings out), and the stretcher lifted on the ropes afterwards
// is not thrown.
#include "engine/app/App.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "game/rope/RopeHandler.h"
#include "tests/support/AppFlowFixture.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace GameTests {
namespace {

using Project::Scripts::Rope::RopeHandler;

class RopeDragTest : public flowtest::AppFlowFixture {
 protected:
  // Level 1 played as a finger does it: each head is picked up and, from the next frame on, the finger
  // runs `step` pixels further sideways every frame for `frames` frames, then goes over the head's
  // connector and lets go; then the fly button is held.
  std::string Script(float step, int frames) const {
    std::ostringstream s;
    s << "0.05 down 540 960\n0.0667 up 540 960\n";
    auto drag = [&](double t0, float x0, float y0, float x1, float y1) {
      s << t0 << " down " << x0 << ' ' << y0 << '\n';
      for (int i = 1; i <= frames; ++i) s << t0 + i / 60.0 << " move " << x0 + step * static_cast<float>(i) << ' ' << y0 << '\n';
      s << t0 + (frames + 1) / 60.0 << " move " << x1 << ' ' << y1 << '\n';
      s << t0 + (frames + 1) / 60.0 + 0.5 << " up " << x1 << ' ' << y1 << '\n';
    };
    // The heads and connectors where the first level shows them once the camera is at its connect view.
    drag(2.25, 989.93f, 842.63f, 745.12f, 744.83f);
    drag(3.05, 90.07f, 842.63f, 334.38f, 744.83f);
    s << "5.15 down 540 330\n23 up 540 330\n";
    const std::string path = (dataDir / "drag.input").string();
    std::ofstream(path) << s.str();
    return path;
  }
  engine::GameObject* Find(const char* path) { return app->world().activeScene().FindByPath(path); }
  RopeHandler* Handler(const char* path) {
    engine::GameObject* go = Find(path);
    return go ? go->GetComponent<RopeHandler>() : nullptr;
  }
};

struct Drag {
  float step;
  int frames;
};

class RopeDragCases : public RopeDragTest, public ::testing::WithParamInterface<Drag> {};

TEST_P(RopeDragCases, EveryRopeStaysNearItsRestLengthAndTheStretcherIsNotThrown) {
  engine::AppOptions o;
  o.headless = true;
  o.level = 1;
  o.dataDir = dataDir.string();
  o.input = Script(GetParam().step, GetParam().frames);
  app = std::make_unique<engine::App>(o);
  app->Start();
  float worst = 1.f;
  const engine::Vector3 stretcher0 = Find("/Stretcher")->transform().position();
  float farthest = 0.f;
  const engine::Scene* level = &app->world().activeScene();
  while (engine::Time::unscaledTime() < 24.0 && &app->world().activeScene() == level) {
    app->Step();
    for (const char* path : {"/Helicopter/Hooks/HookA/RopeA", "/Helicopter/Hooks/HookB/RopeB"})
      if (RopeHandler* h = Handler(path)) worst = std::max(worst, h->RopeStrain());
    if (engine::GameObject* s = Find("/Stretcher")) {
      const engine::Vector3 p = s->transform().position();
      ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << "at " << engine::Time::unscaledTime();
      farthest = std::max(farthest, engine::math::Distance(p, stretcher0));
    }
  }
  EXPECT_LT(worst, 2.f) << "a rope held an impossible strain";
  EXPECT_LT(farthest, 200.f) << "the stretcher was thrown";
}

INSTANTIATE_TEST_SUITE_P(Sideways, RopeDragCases,
                         ::testing::Values(Drag{60.f, 2}, Drag{-60.f, 2}, Drag{150.f, 6}, Drag{-60.f, 15},
                                           Drag{300.f, 2}));

}  // namespace
}  // namespace GameTests
