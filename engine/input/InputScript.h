#pragma once
// Scripted and recorded input: the text format behind --input and --record.
//
//   # comment (also after an event); blank lines are ignored
//   0.50 down 540 700      primary pointer down at pixel x y ((0, 0) bottom-left)
//   0.60 move 560 760
//   1.00 up 560 760
//   2.00 keydown W         key names as in KeyCode, case-sensitive
//   2.50 keyup W
//   3.00 down @/Canvas/Game/FlyButton    a pointer event at a named object instead of pixels
//   12.00 hide             the window hidden (or unfocused): the game's clock stops
//   15.00 show             shown again: the game goes on where it stopped
//
// A target "@/Path/To/Object" is resolved when the event is played, through the resolver the app
// gives the player (the centre of the object's screen rect, or its world position through the
// main camera); a target that names nothing then is an error naming the script line. Recordings
// write the resolved pixels.
// Times are seconds of unscaled game time (plus the hidden spans before them, see below), never negative, never earlier than the previous
// event's and never later than InputScript::kMaxTime. The format carries the primary pointer and keys only, not individual touches.
//
// Hidden spans. Between a `hide` and the next `show` the game is paused: no frames run, so neither
// game time nor unscaled time advances and nothing moves; a hide releases every key, the pointer
// and the touches, and the game sees that release (as an ordinary one) in the first frame after
// the show. The script's clock runs on through the span, so the show can come: script time is
// unscaled game time plus every paused span before it (the two are equal in a script without hide
// lines). Headless the script clock goes straight to the next line's time (nothing else can happen
// while hidden); in a window it runs with the wall clock, and a window that is hidden, minimised
// or unfocused pauses the game in the same way, and --record writes those spans as hide and show
// lines. So `12.00 hide` / `15.00 show` / `15.50 down …` stops the game at 12 s of game time,
// and the down comes 0.5 s of game time after it goes on. Lines between a hide and its show (at
// their script times) are applied while hidden and reach the game in the first frame after the
// show. A headless run whose script ends hidden ends there, with a warning.
// A recording writes times floored to whole microseconds (at most 1 µs early, never late), which
// the player's 1e-7 s tolerance maps back to the frame the event was recorded in whenever frames
// are longer than 1 µs; positions are written in the shortest form that parses back to the same
// float. So a recorded run replays frame for frame.
#include "engine/input/InputState.h"
#include "engine/input/KeyCode.h"

#include <glm/vec2.hpp>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct InputEvent {
  enum Kind { Down, Move, Up, KeyDown, KeyUp, Hide, Show };

  double time = 0;
  Kind kind = Down;
  glm::vec2 position{0, 0};   // Down, Move, Up
  KeyCode key = KeyCode::None;  // KeyDown, KeyUp
  std::string target;           // Down, Move, Up at "@/Path": the path, resolved when played
  int line = 0;                 // the script line of a targeted event (for errors when played)

  bool operator==(const InputEvent&) const = default;
};

// A bad input script; what() is one message "<file>:<line>: <reason>" (line 0 when the file itself
// cannot be read).
class InputScriptError : public std::runtime_error {
 public:
  InputScriptError(std::string_view file, int line, std::string_view reason);
  int line() const { return line_; }
  const std::string& reason() const { return reason_; }

 private:
  int line_;
  std::string reason_;
};

struct InputScript {
  // Scripts larger than this are not read (an hour of recorded pointer moves is a few megabytes).
  static constexpr std::size_t kMaxBytes = 64u << 20;
  // The latest time an event may have, in seconds (about 31 years): up to it every whole
  // microsecond is exact in a double, so a recorded time reads back as written.
  static constexpr double kMaxTime = 1e9;

  // Parses a whole script; `fileLabel` names it in error messages. Throws InputScriptError at the
  // first bad line.
  static std::vector<InputEvent> Parse(std::string_view text, std::string_view fileLabel);
  // Reads and parses a script file; its path is the label.
  static std::vector<InputEvent> Load(const std::filesystem::path& path);
};

// Feeds one event to the state: Down/Move/Up to the primary pointer (mouse button 0), KeyDown/KeyUp
// to the keys. Hide and Show change nothing in the state (the app acts on them).
void Apply(InputState& state, const InputEvent& event);

// Hide and Show: lines about the window, not input.
inline bool IsVisibilityEvent(InputEvent::Kind kind) { return kind == InputEvent::Hide || kind == InputEvent::Show; }

class InputRecorder;

// Plays a script into the frames: call Feed in each frame's input step, after state.BeginFrame().
class InputPlayer {
 public:
  explicit InputPlayer(std::vector<InputEvent> events);

  // Turns a target path into the screen point it names now; nullopt (with `why` set) when it
  // names nothing. Without a resolver a targeted event is an error.
  using TargetResolver = std::function<std::optional<glm::vec2>(std::string_view path, std::string& why)>;
  // `fileLabel` names the script in the errors of targets that resolve to nothing.
  void SetTargetResolver(TargetResolver resolver, std::string fileLabel);

  // Applies, in order, every not yet applied event with time <= unscaledTime + 1e-7. The tolerance
  // absorbs the rounding of a frame time summed from many steps (30 steps of 1/60 s fall just
  // short of 0.5). Events are never reordered: one waits behind any earlier entry not yet due.
  // Each applied event also goes to `recorder` when one is given (targets as the pixels they
  // resolved to). Throws InputScriptError "<file>:<line>: …" for a target that names nothing.
  // `unscaledTime` is the script clock (see "Hidden spans" above). A hide line while shown, or a
  // show line while hidden, ends the call right after it: the app pauses or resumes before the
  // lines behind it are applied. Hide and show lines are not given to `recorder` (the app records
  // the pauses themselves).
  void Feed(InputState& state, double unscaledTime, InputRecorder* recorder = nullptr);
  bool finished() const { return next_ == events_.size(); }
  // Whether the last hide or show line played was a hide.
  bool hidden() const { return hidden_; }
  // The time of the next event not yet applied; nullopt when finished.
  std::optional<double> nextTime() const;

 private:
  std::vector<InputEvent> events_;
  std::size_t next_ = 0;
  bool hidden_ = false;
  TargetResolver resolver_;
  std::string label_ = "input script";
};

// Collects events as they are applied and writes them in the script format.
class InputRecorder {
 public:
  // Keeps the written file loadable: a time before the previous event's (or below 0) is raised to
  // it, and an event that cannot be written (no key, a non-finite position, a time that is not
  // finite or beyond InputScript::kMaxTime) is dropped with a warning.
  void Record(const InputEvent& event);
  std::string Text() const;
  // Writes Text() to the file; throws std::runtime_error when it cannot be written.
  void Save(const std::filesystem::path& path) const;

  const std::vector<InputEvent>& events() const { return events_; }
  // A comment line written after the events ("# " + note; line breaks become spaces): what a
  // tool wants a replay to know, such as how the recorded run ended.
  void AddNote(std::string_view note);

 private:
  std::vector<InputEvent> events_;
  std::vector<std::string> notes_;
};

}  // namespace engine
