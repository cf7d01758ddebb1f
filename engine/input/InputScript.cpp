#include "engine/input/InputScript.h"

#include "engine/core/Log.h"
#include "engine/core/ReadFile.h"
#include "engine/core/WriteFile.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <system_error>

namespace engine {

namespace {

constexpr std::string_view kVerbs = "expected down, move, up, keydown, keyup, hide or show";

std::vector<std::string_view> splitWords(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    const std::size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

// A whole word as a finite number, nothing before or after it.
template <typename T>
bool parseNumber(std::string_view word, T& out) {
  T value{};
  const char* end = word.data() + word.size();
  const auto [ptr, ec] = std::from_chars(word.data(), end, value);
  if (ec != std::errc{} || ptr != end || !std::isfinite(value)) return false;
  out = value;
  return true;
}

bool asciiEqualIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
           return lower(x) == lower(y);
         });
}

std::string unknownKeyReason(std::string_view word) {
  for (std::size_t i = 1; i < kKeyCodeCount; ++i) {
    const std::string_view name = KeyName(static_cast<KeyCode>(i));
    if (asciiEqualIgnoringCase(name, word)) {
      return fmt::format("unknown key name \"{}\" (key names are case-sensitive: did you mean \"{}\"?)", word,
                         name);
    }
  }
  return fmt::format("unknown key name \"{}\" (key names are case-sensitive, as in W, Space, Escape, Alpha1)",
                     word);
}

// The format's name for each kind, in enumerator order.
constexpr std::string_view kVerbNames[] = {"down", "move", "up", "keydown", "keyup", "hide", "show"};

bool parseVerb(std::string_view word, InputEvent::Kind& kind) {
  for (std::size_t i = 0; i < std::size(kVerbNames); ++i) {
    if (kVerbNames[i] == word) {
      kind = static_cast<InputEvent::Kind>(i);
      return true;
    }
  }
  return false;
}

bool isPointerKind(InputEvent::Kind kind) {
  return kind == InputEvent::Down || kind == InputEvent::Move || kind == InputEvent::Up;
}

std::string formatMicroseconds(std::int64_t us) { return fmt::format("{}.{:06}", us / 1000000, us % 1000000); }

// Whole microseconds, rounded down, for a time in [0, kMaxTime]: the written time is never later
// than the event. The 1e-3 µs nudge keeps values such as 0.3, held as 0.29999…, from losing a
// microsecond; where it (or the rounding of the product) overshoots, the text would read back
// later than the event, and a microsecond less is written.
std::string formatTime(double seconds) {
  auto us = static_cast<std::int64_t>(std::floor(seconds * 1e6 + 1e-3));
  std::string text = formatMicroseconds(us);
  double back = 0;
  std::from_chars(text.data(), text.data() + text.size(), back);
  if (back > seconds && us > 0) text = formatMicroseconds(--us);
  return text;
}

}  // namespace

InputScriptError::InputScriptError(std::string_view file, int line, std::string_view reason)
    : std::runtime_error(fmt::format("{}:{}: {}", file, line, reason)), line_(line), reason_(reason) {}

std::vector<InputEvent> InputScript::Parse(std::string_view text, std::string_view fileLabel) {
  std::vector<InputEvent> events;
  std::string_view previousTimeWord;
  int lineNumber = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    ++lineNumber;
    std::size_t eol = text.find('\n', pos);
    if (eol == std::string_view::npos) eol = text.size();
    std::string_view line = text.substr(pos, eol - pos);
    pos = eol + 1;

    if (const std::size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::vector<std::string_view> words = splitWords(line);
    if (words.empty()) continue;

    auto fail = [&](std::string_view reason) { throw InputScriptError(fileLabel, lineNumber, reason); };

    InputEvent event;
    if (!parseNumber(words[0], event.time)) {
      fail(fmt::format("bad time \"{}\" (expected seconds, as in 0.50)", words[0]));
    }
    if (event.time < 0) fail(fmt::format("negative time \"{}\"", words[0]));
    if (event.time > InputScript::kMaxTime)
      fail(fmt::format("time \"{}\" is later than {} s, the latest a script can hold", words[0], InputScript::kMaxTime));
    if (!events.empty() && event.time < events.back().time) {
      fail(fmt::format("time {} is earlier than the previous event's time {}", words[0], previousTimeWord));
    }
    if (words.size() < 2) fail(fmt::format("missing verb after the time ({})", kVerbs));
    if (!parseVerb(words[1], event.kind)) fail(fmt::format("unknown verb \"{}\" ({})", words[1], kVerbs));

    const std::string_view verb = words[1];
    const std::size_t operands = words.size() - 2;
    if (isPointerKind(event.kind) && operands >= 1 && words[2].front() == '@') {
      if (operands > 1) fail(fmt::format("extra operand \"{}\" (a target \"{}\" takes no x and y)", words[3], words[2]));
      if (words[2].size() < 3 || words[2][1] != '/')
        fail(fmt::format("bad target \"{}\" (a target is an object path from the scene root, as in @/Canvas/Game/FlyButton)",
                         words[2]));
      event.target = std::string(words[2].substr(1));
      event.line = lineNumber;
    } else if (isPointerKind(event.kind)) {
      if (operands == 0) fail(fmt::format("missing x and y after \"{}\"", verb));
      if (operands == 1) fail(fmt::format("missing y after \"{} {}\"", verb, words[2]));
      if (operands > 2) fail(fmt::format("extra operand \"{}\" (\"{}\" takes x and y)", words[4], verb));
      if (!parseNumber(words[2], event.position.x)) fail(fmt::format("bad x \"{}\" (expected pixels)", words[2]));
      if (!parseNumber(words[3], event.position.y)) fail(fmt::format("bad y \"{}\" (expected pixels)", words[3]));
    } else if (IsVisibilityEvent(event.kind)) {
      if (operands > 0) fail(fmt::format("extra operand \"{}\" (\"{}\" takes none)", words[2], verb));
    } else {
      if (operands == 0) fail(fmt::format("missing key name after \"{}\"", verb));
      if (operands > 1) fail(fmt::format("extra operand \"{}\" (\"{}\" takes one key name)", words[3], verb));
      if (!ParseKeyName(words[2], event.key)) fail(unknownKeyReason(words[2]));
      if (event.key == KeyCode::None) fail("key \"None\" cannot be pressed");
    }

    previousTimeWord = words[0];
    events.push_back(event);
  }
  return events;
}

std::vector<InputEvent> InputScript::Load(const std::filesystem::path& path) {
  ReadFileResult read = ReadRegularFile(path, kMaxBytes);
  if (!read.ok()) throw InputScriptError(path.string(), 0, "cannot read the file: " + read.error);
  return Parse(read.text, path.string());
}

void Apply(InputState& state, const InputEvent& event) {
  switch (event.kind) {
    case InputEvent::Down: state.PointerDown(event.position); break;
    case InputEvent::Move: state.PointerMove(event.position); break;
    case InputEvent::Up: state.PointerUp(event.position); break;
    case InputEvent::KeyDown: state.KeyDown(event.key); break;
    case InputEvent::KeyUp: state.KeyUp(event.key); break;
    case InputEvent::Hide:
    case InputEvent::Show: break;
  }
}

InputPlayer::InputPlayer(std::vector<InputEvent> events) : events_(std::move(events)) {}

void InputPlayer::SetTargetResolver(TargetResolver resolver, std::string fileLabel) {
  resolver_ = std::move(resolver);
  label_ = std::move(fileLabel);
}

void InputPlayer::Feed(InputState& state, double unscaledTime, InputRecorder* recorder) {
  while (next_ < events_.size() && events_[next_].time <= unscaledTime + 1e-7) {
    InputEvent e = events_[next_];
    if (IsVisibilityEvent(e.kind)) {
      ++next_;
      const bool hide = e.kind == InputEvent::Hide;
      if (hide == hidden_) continue;  // already so: nothing changes
      hidden_ = hide;
      return;
    }
    if (!e.target.empty()) {
      std::string why = "nothing resolves targets in this run";
      std::optional<glm::vec2> at = resolver_ ? resolver_(e.target, why) : std::nullopt;
      if (!at) throw InputScriptError(label_, e.line, fmt::format("target @{}: {}", e.target, why));
      e.position = *at;
      e.target.clear();
      e.line = 0;
    }
    Apply(state, e);
    if (recorder) recorder->Record(e);
    ++next_;
  }
}

std::optional<double> InputPlayer::nextTime() const {
  if (finished()) return std::nullopt;
  return events_[next_].time;
}

void InputRecorder::Record(const InputEvent& event) {
  InputEvent e = event;
  if (IsVisibilityEvent(e.kind)) {
    e.position = {0, 0};
    e.key = KeyCode::None;
  } else if (isPointerKind(e.kind)) {
    if (!std::isfinite(e.position.x) || !std::isfinite(e.position.y)) {
      log::warning("input recording: dropped a pointer event at a non-finite position");
      return;
    }
  } else if (e.key == KeyCode::None || KeyName(e.key).empty()) {
    log::warning("input recording: dropped a key event without a key");
    return;
  }
  if (!std::isfinite(e.time) || e.time > InputScript::kMaxTime) {
    log::warning("input recording: dropped an event at time {}, which a script cannot hold", e.time);
    return;
  }
  const double earliest = events_.empty() ? 0.0 : events_.back().time;
  e.time = std::max(e.time, earliest);
  events_.push_back(e);
}

std::string InputRecorder::Text() const {
  std::string out = "# recorded input: <seconds> <verb> <operands>\n";
  for (const InputEvent& e : events_) {
    const std::string_view verb = kVerbNames[e.kind];
    if (IsVisibilityEvent(e.kind)) {
      out += fmt::format("{} {}\n", formatTime(e.time), verb);
    } else if (isPointerKind(e.kind)) {
      out += fmt::format("{} {} {} {}\n", formatTime(e.time), verb, e.position.x, e.position.y);
    } else {
      out += fmt::format("{} {} {}\n", formatTime(e.time), verb, KeyName(e.key));
    }
  }
  for (const std::string& note : notes_) out += "# " + note + "\n";
  return out;
}

void InputRecorder::AddNote(std::string_view note) {
  std::string line(note);
  for (char& c : line)
    if (c == '\n' || c == '\r') c = ' ';
  notes_.push_back(std::move(line));
}

void InputRecorder::Save(const std::filesystem::path& path) const {
  std::string why;
  if (!WriteFileAtomically(path, Text(), why)) throw std::runtime_error(why);
}

}  // namespace engine
