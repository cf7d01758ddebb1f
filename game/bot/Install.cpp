/*
 * Turns a run's options into the drivers added to the app: a bot that plays, a check against
 * recorded outcomes, both or neither, as the two are decided independently.
 */
#include "game/bot/Install.h"

#include "engine/app/App.h"
#include "engine/core/ReadFile.h"
#include "engine/input/InputScript.h"
#include "game/bot/AutoplayBot.h"
#include "game/bot/ReplayCheck.h"

namespace Project::Scripts::Bot {

void InstallAppDrivers(engine::App& app) {
  const engine::AppOptions& o = app.options();
  // Anything but "win" gives Lose here, but the goal is used only when the option is exactly "win"
  // or "lose".
  const AutoplayBot::Goal goal = o.autoplay == "win" ? AutoplayBot::Goal::Win : AutoplayBot::Goal::Lose;
  // A strategy name that yields no value falls back to Plan, still through the constructor that
  // turns on the result lines.
  if (!o.autoplayStrategy.empty() && (o.autoplay == "win" || o.autoplay == "lose"))
    app.AddDriver(std::make_unique<AutoplayBot>(goal, o.autoplayLevels,
                                                StrategyNamed(o.autoplayStrategy).value_or(Strategy::Plan), o.seed));
  else if (o.autoplay == "win" || o.autoplay == "lose")
    app.AddDriver(std::make_unique<AutoplayBot>(goal, o.autoplayLevels));
  if (!o.input.empty()) {
    // An unreadable script is reported by the app when it loads it; here it simply has no note.
    engine::ReadFileResult read = engine::ReadRegularFile(o.input, engine::InputScript::kMaxBytes);
    if (read.ok())
      if (std::vector<Outcome> recorded = ParseOutcomeNotes(read.text); !recorded.empty())
        app.AddDriver(std::make_unique<ReplayCheck>(std::move(recorded)));
  }
}

}  // namespace Project::Scripts::Bot
