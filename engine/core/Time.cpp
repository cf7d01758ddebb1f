#include "engine/core/Time.h"

#include "engine/core/World.h"

#include <cmath>

namespace engine {

namespace {
const TimeState& state() {
  static TimeSettings defaults;
  static const TimeState none(defaults);
  World* w = World::currentOrNull();
  return w ? w->time() : none;
}
}  // namespace

float Time::deltaTime() {
  const TimeState& t = state();
  return t.inFixedStep ? t.fixedDeltaTime : t.deltaTime;
}
float Time::unscaledDeltaTime() { return state().unscaledDeltaTime; }
float Time::fixedDeltaTime() { return state().fixedDeltaTime; }
void Time::SetFixedDeltaTime(float dt) {
  if (World* w = World::currentOrNull(); w && dt > 0.f) w->time().fixedDeltaTime = dt;
}
float Time::maximumDeltaTime() { return state().maximumDeltaTime; }
float Time::time() { return static_cast<float>(state().time); }
float Time::unscaledTime() { return static_cast<float>(state().unscaledTime); }
float Time::fixedTime() { return static_cast<float>(state().fixedTime); }
float Time::timeScale() { return state().timeScale; }
void Time::SetTimeScale(float scale) {
  if (World* w = World::currentOrNull()) w->time().timeScale = (std::isfinite(scale) && scale > 0.f) ? scale : 0.f;
}
int Time::frameCount() { return static_cast<int>(state().frameCount); }

}  // namespace engine
