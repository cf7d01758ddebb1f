#pragma once
// Switches the global time scale between quarter speed (true) and normal speed (false); bound to a
// scene control, if any. Independent of the game's own slow motion (OnStartSlowMo).
#include "engine/core/Behaviour.h"
#include "engine/core/Time.h"

class SlowmoToggler : public engine::Behaviour {
 public:
  void Slowmo(bool slowmo) { engine::Time::SetTimeScale(slowmo ? 0.25f : 1.f); }
};
