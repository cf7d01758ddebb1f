#pragma once
// The outcome check of a replayed recording (`--input FILE` where FILE ends with an outcome note,
// see Outcome.h): the script plays on as any input does, while this driver watches the level and
// reports whether it ends as the recording did. A level changed since the recording may end
// otherwise: a warning then names both ends ("the recording won … at 21.533 s; this run lost … at
// 17.200 s") and the run's exit code is 3. The same outcome at another time is reported at info
// level and passes.
#include "engine/app/App.h"
#include "game/bot/Outcome.h"

#include <optional>

namespace Project::Scripts::System {
class LevelHelper;
}

namespace Project::Scripts::Bot {

class ReplayCheck : public engine::AppDriver {
 public:
  explicit ReplayCheck(Outcome recorded) : recorded_(std::move(recorded)) {}

  void BeforeFrame(engine::App& app) override;
  void AtEnd(engine::App& app) override;
  int ExitCode() const override { return differs_ ? 3 : 0; }

  const std::optional<Outcome>& outcome() const { return outcome_; }

 private:
  void Compare();

  Outcome recorded_;
  std::optional<Outcome> outcome_;
  engine::Ref<System::LevelHelper> level_;
  std::string scene_;
  bool differs_ = false;
};

}  // namespace Project::Scripts::Bot
