#pragma once
// How a level ended, as the bot writes it at the end of its recording and as a replay of that
// recording checks it:
//   # outcome: win scenes/levels/level-03.json at 21.533 s
// ("lose" for a loss, "none" when the run ended before the level did), one line per level played.
// The time is the unscaled game time of the first frame that began with the level over.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Project::Scripts::Bot {

struct Outcome {
  enum class Kind { Win, Lose, None };
  Kind kind = Kind::None;
  std::string scene;
  double time = 0;

  // The note's text after "# " ("outcome: win scenes/… at 21.533 s").
  std::string Note() const;
  // "won scenes/levels/level-03.json at 21.533 s" / "lost …" / "did not end … by 30.000 s".
  std::string Describe() const;
  static std::string_view Name(Kind kind);
};

// The outcome notes of a script's text, in order (a run that played several levels has one each).
std::vector<Outcome> ParseOutcomeNotes(std::string_view scriptText);
// The last of them, if there is one.
std::optional<Outcome> ParseOutcomeNote(std::string_view scriptText);

}  // namespace Project::Scripts::Bot
