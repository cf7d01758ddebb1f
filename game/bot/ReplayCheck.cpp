#include "game/bot/ReplayCheck.h"

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "game/system/LevelHelper.h"

#include <cmath>

namespace Project::Scripts::Bot {

void ReplayCheck::BeforeFrame(engine::App& app) {
  if (next_ >= recorded_.size()) return;
  engine::World& world = app.world();
  const Outcome& recorded = recorded_[next_];
  if (!level_) {
    auto* helper = world.FindObjectOfType<System::LevelHelper>();
    if (!helper || helper == done_.get()) return;
    level_ = engine::Ref<System::LevelHelper>(helper);
    scene_ = world.activeScene().path();
    if (scene_ != recorded.scene)
      engine::log::warning("replay: the recording played {}, this run plays {}", recorded.scene, scene_);
  }
  if (!level_->isFinished()) return;
  outcome_ = Outcome{level_->isWon() ? Outcome::Kind::Win : Outcome::Kind::Lose, scene_, world.time().unscaledTime};
  Compare();
  done_ = level_;
  level_ = {};
  ++next_;
}

void ReplayCheck::Compare() {
  const Outcome& got = *outcome_;
  const Outcome& recorded = recorded_[next_];
  if (got.kind != recorded.kind) {
    differs_ = true;
    engine::log::warning("replay: the outcome differs from the recording's end: the recording {}; this run {}",
                         recorded.Describe(), got.Describe());
  } else if (std::abs(got.time - recorded.time) > 5e-4) {
    engine::log::info("replay: {}, as recorded, but at another time (the recording {})", got.Describe(),
                      recorded.Describe());
  } else {
    engine::log::info("replay: {}, as recorded", got.Describe());
  }
}

void ReplayCheck::AtEnd(engine::App& app) {
  if (next_ >= recorded_.size()) return;
  const double now = app.world().time().unscaledTime;
  const Outcome& recorded = recorded_[next_];
  if (recorded.kind == Outcome::Kind::None) return;  // neither ended
  outcome_ = Outcome{Outcome::Kind::None, scene_.empty() ? recorded.scene : scene_, now};
  Compare();
}

}  // namespace Project::Scripts::Bot
