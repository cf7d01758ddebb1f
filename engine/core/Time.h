#pragma once
// Frame time of the current world. Inside FixedUpdate, deltaTime() is the fixed step.
#include <cstdint>

namespace engine {

struct TimeState {
  double time = 0;            // scaled game time since start
  double unscaledTime = 0;
  double fixedTime = 0;
  float deltaTime = 0;
  float unscaledDeltaTime = 0;
  float fixedDeltaTime = 0.02f;
  float maximumDeltaTime = 0.3333f;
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
