#pragma once
// Frame time of the current world. Inside FixedUpdate, deltaTime() is the fixed step.
#include <cstdint>

namespace engine {

// The time settings of a build (content/project.json's "time"); the defaults are written here only.
struct TimeSettings {
  float fixedDeltaTime = 0.02f;     // the fixed physics step
  float maximumDeltaTime = 0.3333f; // the largest frame step
};

// A world's clock. Its two settings are the world's settings themselves (references into its
// ProjectSettings), so Time::SetFixedDeltaTime, world.time() and world.settings() never disagree.
struct TimeState {
  explicit TimeState(TimeSettings& settings)
      : fixedDeltaTime(settings.fixedDeltaTime), maximumDeltaTime(settings.maximumDeltaTime) {}
  TimeState(const TimeState&) = delete;
  TimeState& operator=(const TimeState&) = delete;

  double time = 0;            // scaled game time since start
  double unscaledTime = 0;
  double fixedTime = 0;
  float deltaTime = 0;
  float unscaledDeltaTime = 0;
  float& fixedDeltaTime;
  float& maximumDeltaTime;
  float timeScale = 1;
  std::uint64_t frameCount = 0;
  bool inFixedStep = false;
};

struct Time {
  static float deltaTime();
  static float unscaledDeltaTime();
  static float fixedDeltaTime();
  static void SetFixedDeltaTime(float dt);
  static float maximumDeltaTime();
  static float time();
  static float unscaledTime();
  static float fixedTime();
  static float timeScale();
  // Scales game time; 0 stops it (fixed steps and second waits stop too). Negative values read as 0.
  static void SetTimeScale(float scale);
  static int frameCount();
};

}  // namespace engine
