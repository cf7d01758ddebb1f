// The physics layer inside the app: registered with the engine types and installed by App::Start.
#include "engine/app/App.h"
#include "engine/content/Content.h"
#include "engine/core/Scene.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace engine {
namespace {

namespace fs = std::filesystem;

TEST(AppPhysicsTest, AHeadlessRunSimulatesTheScene) {
  fs::path dir = fs::temp_directory_path() / ("heli-physics-app-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "content/scenes");
  std::ofstream(dir / "content/project.json") << R"({ "scenes": ["scenes/drop.json"],
      "physics": { "gravity": [0, -20, 0] } })";
  std::ofstream(dir / "content/scenes/drop.json") << R"({ "objects": [
      { "name": "Ground", "position": [0, -0.5, 0], "components": [ { "type": "BoxCollider", "size": [10, 1, 10] } ] },
      { "name": "Crate", "position": [0, 3, 0],
        "components": [ { "type": "Rigidbody", "mass": 2 }, { "type": "BoxCollider" } ] } ] })";
  fs::path previous = content::ContentRoot();
  content::SetContentRoot(dir / "content");
  content::ResetContentCaches();
  {
    AppOptions o;
    o.headless = true;
    o.frames = 120;
    o.dataDir = (dir / "data").string();
    App app(o);
    ASSERT_EQ(app.Run(), 0);
    ASSERT_NE(physics::PhysicsWorld::Find(app.world()), nullptr);
    EXPECT_FLOAT_EQ(physics::PhysicsWorld::Find(app.world())->gravity().y, -20.f);
    GameObject* crate = app.world().activeScene().FindByPath("/Crate");
    ASSERT_NE(crate, nullptr);
    EXPECT_NEAR(crate->transform().position().y, 0.5f, 0.03f);
  }
  content::SetContentRoot(previous);
  content::ResetContentCaches();
  fs::remove_all(dir);
}

}  // namespace
}  // namespace engine
