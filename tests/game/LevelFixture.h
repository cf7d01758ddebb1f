#pragma once
// The first level loaded into a world of its own, as the game runs it headless: every layer's types
// registered, physics, ropes and render models installed, a 1080×1920 screen, stored preferences in
// a fresh data directory of the test's own. The test then drives the level the way the input routine
// and the fly button do: through the rope heads' API and the fly-button signal, frame by frame.
#include "engine/app/App.h"
#include "engine/content/Content.h"
#include "engine/content/Loader.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/physics/Physics.h"
#include "engine/platform/DataDir.h"
#include "engine/render/Camera.h"
#include "engine/render/Render.h"
#include "engine/rope/RopeSystem.h"
#include "engine/tween/TweenSystem.h"
#include "framework/Registration.h"
#include "framework/di/MonoDI.h"
#include "framework/signals/SignalBus.h"
#include "framework/ui/FinishLevelHandler.h"
#include "game/Registration.h"
#include "game/rope/Connector.h"
#include "game/rope/RopeHandler.h"
#include "game/rope/RopeHead.h"
#include "game/ui/OnClickFlyButton.h"
#include "utils/Registration.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace GameTests {

inline bool Finite(const engine::Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// A behaviour that owns the test's signal subscriptions.
struct Listener : engine::Behaviour {};

class LevelFixture : public ::testing::Test {
 protected:
  static constexpr float kDt = 1.f / 60.f;
  virtual const char* ScenePath() const { return "scenes/levels/level-01.json"; }

  void SetUp() override {
    static std::atomic<int> counter{0};
    dataDir_ = std::filesystem::temp_directory_path() /
               ("game-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::create_directories(dataDir_);
    engine::platform::SetDataDir(dataDir_);
    engine::RegisterEngineTypes();
    PellarUtils::RegisterUtilsTypes();
    Template::RegisterFrameworkTypes();
    Project::RegisterGameTypes();
    engine::content::ResetContentCaches();
    engine::Screen::SetSize(1080, 1920);
    engine::Random::InitState(1);
    world = std::make_unique<engine::World>(engine::content::LoadProjectSettings());
    engine::tween::Install(*world);
    engine::render::Install(*world);
    engine::physics::Install(*world);
    engine::rope::Install(*world);
    engine::content::InstallSceneBuilder(*world);
    world->LoadSceneFileNow(ScenePath());
    listener = &world->CreateGameObject("Listener").AddComponent<Listener>();
    Frames(2);  // the synchronized start and the last-call routines' first frame
    bus = Template::Scripts::DI::MonoDI::Instance() ? Template::Scripts::DI::MonoDI::Instance()->signalBus() : nullptr;
  }
  void TearDown() override {
    world.reset();
    std::error_code ec;
    std::filesystem::remove_all(dataDir_, ec);
  }

  engine::GameObject& Find(const char* path) {
    engine::GameObject* go = world->activeScene().FindByPath(path);
    if (!go) throw std::runtime_error(std::string("no object ") + path);
    return *go;
  }
  template <typename T>
  T& Get(const char* path) {
    T* t = Find(path).GetComponent<T>();
    if (!t) throw std::runtime_error(std::string("no component on ") + path);
    return *t;
  }
  void Frames(int n, float dt = kDt) {
    for (int i = 0; i < n; ++i) world->RunFrame(dt);
  }
  float Seconds(float s) const { return s; }
  void RunSeconds(float s, float dt = kDt) { Frames(static_cast<int>(std::lround(s / dt)), dt); }

  Project::Scripts::Rope::RopeHead& HeadA() { return Get<Project::Scripts::Rope::RopeHead>("/Helicopter/Hooks/HookA/RopeA/Head"); }
  Project::Scripts::Rope::RopeHead& HeadB() { return Get<Project::Scripts::Rope::RopeHead>("/Helicopter/Hooks/HookB/RopeB/Head"); }
  Project::Scripts::Connector& ConnectorA() { return Get<Project::Scripts::Connector>("/Stretcher/ConnectorA"); }
  Project::Scripts::Connector& ConnectorB() { return Get<Project::Scripts::Connector>("/Stretcher/ConnectorB"); }

  engine::Vector2 ScreenOf(const engine::Vector3& world) const {
    engine::Vector3 s = engine::Camera::main()->WorldToScreenPoint(world);
    return {s.x, s.y};
  }
  // Drags the head toward a world point (the finger over it) for at most `maxFrames` frames, one
  // drag step per frame, until the head is above it.
  void DragToward(Project::Scripts::Rope::RopeHead& head, const engine::Vector3& point, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
      engine::Vector3 p = head.transform().position();
      if (std::hypot(p.x - point.x, p.z - point.z) < 0.05f) break;
      head.MoveToward(ScreenOf(engine::Vector3(point.x, p.y, point.z)));
      Frames(1);
    }
  }
  // Picks the head, drags it over the connector and drops it there.
  void Attach(Project::Scripts::Rope::RopeHead& head, Project::Scripts::Connector& connector) {
    head.StartMove();
    Frames(1);
    DragToward(head, connector.transform().position(), 240);
    Frames(2);  // the trigger contact is seen in the fixed steps
    head.EndMove();
  }
  void Fly(bool pressed) { bus->Fire(Project::Scripts::OnClickFlyButton{.Clicked = pressed}); }

  std::unique_ptr<engine::World> world;
  Listener* listener = nullptr;
  Template::Scripts::Signal::SignalBus* bus = nullptr;

 private:
  std::filesystem::path dataDir_;
};

}  // namespace GameTests
