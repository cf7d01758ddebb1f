#include "game/bot/ReplayCheck.h"

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "game/system/LevelHelper.h"

#include <cmath>

namespace Project::Scripts::Bot {

void ReplayCheck::BeforeFrame(engine::App& app) {
  if (outcome_) return;
  engine::World& world = app.world();
  if (!level_) {
    auto* helper = world.FindObjectOfType<System::LevelHelper>();
    if (!helper) return;
    level_ = engine::Ref<System::LevelHelper>(helper);
    scene_ = world.activeScene().path();
    if (scene_ != recorded_.scene)
      engine::log::warning("replay: the recording played {}, this run plays {}", recorded_.scene, scene_);
  }
  if (!level_->isFinished()) return;
  outcome_ = Outcome{level_->isWon() ? Outcome::Kind::Win : Outcome::Kind::Lose, scene_, world.time().unscaledTime};
  Compare();
}

void ReplayCheck::Compare() {
  const Outcome& got = *outcome_;
  if (got.kind != recorded_.kind) {
    differs_ = true;
    engine::log::warning("replay: the outcome differs from the recording's end: the recording {}; this run {}",
                         recorded_.Describe(), got.Describe());
  } else if (std::abs(got.time - recorded_.time) > 5e-4) {
    engine::log::info("replay: {}, as recorded, but at another time (the recording {})", got.Describe(),
                      recorded_.Describe());
  } else {
    engine::log::info("replay: {}, as recorded", got.Describe());
  }
}

void ReplayCheck::AtEnd(engine::App& app) {
  if (outcome_) return;
  const double now = app.world().time().unscaledTime;
  if (recorded_.kind == Outcome::Kind::None) return;  // neither ended
  outcome_ = Outcome{Outcome::Kind::None, scene_.empty() ? recorded_.scene : scene_, now};
  Compare();
}

}  // namespace Project::Scripts::Bot
