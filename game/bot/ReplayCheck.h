#pragma once
// The outcome check of a replayed recording (`--input FILE` where FILE ends with outcome notes, see
// Outcome.h): the script plays on as any input does, while this driver watches each level in turn
// and reports whether it ends as the recording's note for it says. A level changed since the
// recording may end otherwise: a warning then names both ends ("the recording won … at 21.533 s;
// this run lost … at 17.200 s") and the run's exit code is 3. The same outcome at another time (a
// replay at another frame time ends on another frame) is reported at info level and passes.
#include "engine/app/App.h"
#include "game/bot/Outcome.h"

#include <optional>
#include <vector>

namespace Project::Scripts::System {
class LevelHelper;
}

namespace Project::Scripts::Bot {

class ReplayCheck : public engine::AppDriver {
 public:
  explicit ReplayCheck(Outcome recorded) : recorded_{std::move(recorded)} {}
  explicit ReplayCheck(std::vector<Outcome> recorded) : recorded_(std::move(recorded)) {}

  void BeforeFrame(engine::App& app) override;
  void AtEnd(engine::App& app) override;
  int ExitCode() const override { return differs_ ? 3 : 0; }

  // How the last level watched ended (empty until one has).
  const std::optional<Outcome>& outcome() const { return outcome_; }

 private:
  void Compare();

  std::vector<Outcome> recorded_;
  std::size_t next_ = 0;  // the recorded outcome the level under way is held to
  std::optional<Outcome> outcome_;
  engine::Ref<System::LevelHelper> level_;
  engine::Ref<System::LevelHelper> done_;  // the level last compared, until its scene goes
  std::string scene_;
  bool differs_ = false;
};

}  // namespace Project::Scripts::Bot
