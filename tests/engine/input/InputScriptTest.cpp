#include "engine/input/InputScript.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace engine {
namespace {

InputEvent pointer(double t, InputEvent::Kind kind, float x, float y) { return {t, kind, {x, y}, KeyCode::None}; }
InputEvent key(double t, InputEvent::Kind kind, KeyCode k) { return {t, kind, {0, 0}, k}; }

std::string parseError(std::string_view text) {
  try {
    InputScript::Parse(text, "play.input");
  } catch (const InputScriptError& e) {
    return e.what();
  }
  return "(no error)";
}

TEST(InputScriptParse, EventsCommentsAndBlankLines) {
  const char* text =
      "# a tap, then W held\n"
      "\n"
      "0.50 down 540 700\n"
      "   \t\n"
      "0.60\tmove  560.5 -3   # dragged below the screen\n"
      "1.00 up 560.5 -3\r\n"
      "1.00 keydown W#no space before the comment\n"
      "2.00 hide   # the window hidden\n"
      "2.00 show\n"
      "2.5 keyup W";  // no final newline
  const std::vector<InputEvent> expected = {
      pointer(0.5, InputEvent::Down, 540, 700), pointer(0.6, InputEvent::Move, 560.5f, -3),
      pointer(1.0, InputEvent::Up, 560.5f, -3),  key(1.0, InputEvent::KeyDown, KeyCode::W),
      {2.0, InputEvent::Hide},                   {2.0, InputEvent::Show},
      key(2.5, InputEvent::KeyUp, KeyCode::W)};
  EXPECT_EQ(InputScript::Parse(text, "t"), expected);
  EXPECT_TRUE(InputScript::Parse("# only a comment\n\n", "t").empty());
}

TEST(InputScriptParse, BadLinesNameFileLineAndReason) {
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"0.5 tap 1 2", "play.input:1: unknown verb \"tap\" (expected down, move, up, keydown, keyup, hide or show)"},
      {"0.5 Down 1 2", "play.input:1: unknown verb \"Down\" (expected down, move, up, keydown, keyup, hide or show)"},
      {"0.5", "play.input:1: missing verb after the time (expected down, move, up, keydown, keyup, hide or show)"},
      {"down 1 2", "play.input:1: bad time \"down\" (expected seconds, as in 0.50)"},
      {"0.5s down 1 2", "play.input:1: bad time \"0.5s\" (expected seconds, as in 0.50)"},
      {"nan down 1 2", "play.input:1: bad time \"nan\" (expected seconds, as in 0.50)"},
      {"-0.5 down 1 2", "play.input:1: negative time \"-0.5\""},
      {"1e300 down 1 2", "play.input:1: time \"1e300\" is later than 1000000000 s, the latest a script can hold"},
      {"1000000000.000001 down 1 2",
       "play.input:1: time \"1000000000.000001\" is later than 1000000000 s, the latest a script can hold"},
      {"# header\n\n1.0 down 1 2\n0.90 up 1 2",
       "play.input:4: time 0.90 is earlier than the previous event's time 1.0"},
      {"0.5 down 54o 700", "play.input:1: bad x \"54o\" (expected pixels)"},
      {"0.5 move 540 inf", "play.input:1: bad y \"inf\" (expected pixels)"},
      {"0.5 down 1e99 2", "play.input:1: bad x \"1e99\" (expected pixels)"},
      {"0.5 down", "play.input:1: missing x and y after \"down\""},
      {"0.5 up 540 # y forgotten", "play.input:1: missing y after \"up 540\""},
      {"0.5 move 1 2 3", "play.input:1: extra operand \"3\" (\"move\" takes x and y)"},
      {"0.5 keydown", "play.input:1: missing key name after \"keydown\""},
      {"0.5 keyup W S", "play.input:1: extra operand \"S\" (\"keyup\" takes one key name)"},
      {"0.5 keydown w",
       "play.input:1: unknown key name \"w\" (key names are case-sensitive: did you mean \"W\"?)"},
      {"0.5 keydown space",
       "play.input:1: unknown key name \"space\" (key names are case-sensitive: did you mean \"Space\"?)"},
      {"0.5 keydown Jump",
       "play.input:1: unknown key name \"Jump\" (key names are case-sensitive, as in W, Space, Escape, Alpha1)"},
      {"0.5 keydown None", "play.input:1: key \"None\" cannot be pressed"},
      {"0.5 hide 1 2", "play.input:1: extra operand \"1\" (\"hide\" takes none)"},
      {"0.5 show @/Canvas", "play.input:1: extra operand \"@/Canvas\" (\"show\" takes none)"},
      {"0.5 Hide", "play.input:1: unknown verb \"Hide\" (expected down, move, up, keydown, keyup, hide or show)"},
  };
  for (const Case& c : cases) EXPECT_EQ(parseError(c.text), c.message) << c.text;
}

TEST(InputScriptParse, EqualTimesAreAllowed) {
  EXPECT_EQ(InputScript::Parse("1 down 0 0\n1 up 0 0\n", "t").size(), 2u);
}

TEST(InputScriptLoad, ReadsAFileAndLabelsErrorsWithItsPath) {
  const auto dir = std::filesystem::path(::testing::TempDir()) / "input_script_load";
  std::filesystem::create_directories(dir);
  const auto good = dir / "good.input";
  const auto bad = dir / "bad.input";
  std::ofstream(good) << "0.5 down 1 2\n";
  std::ofstream(bad) << "0.5 down 1 2\n0.6 press 1 2\n";

  EXPECT_EQ(InputScript::Load(good), std::vector<InputEvent>{pointer(0.5, InputEvent::Down, 1, 2)});
  try {
    InputScript::Load(bad);
    ADD_FAILURE() << "no error";
  } catch (const InputScriptError& e) {
    EXPECT_EQ(std::string(e.what()), bad.string() + ":2: unknown verb \"press\" (expected down, move, up, keydown, keyup, hide or show)");
    EXPECT_EQ(e.line(), 2);
  }
  const auto missing = dir / "missing.input";
  try {
    InputScript::Load(missing);
    ADD_FAILURE() << "no error";
  } catch (const InputScriptError& e) {
    EXPECT_EQ(std::string(e.what()), missing.string() + ":0: cannot read the file: no such file");
  }
  // Only regular files are read: a device would never end.
  try {
    InputScript::Load("/dev/zero");
    ADD_FAILURE() << "no error";
  } catch (const InputScriptError& e) {
    EXPECT_EQ(std::string(e.what()), "/dev/zero:0: cannot read the file: not a regular file");
  }
  const auto huge = dir / "huge.input";
  std::ofstream(huge).close();
  std::filesystem::resize_file(huge, InputScript::kMaxBytes + 1);
  try {
    InputScript::Load(huge);
    ADD_FAILURE() << "no error";
  } catch (const InputScriptError& e) {
    EXPECT_EQ(std::string(e.what()), huge.string() + ":0: cannot read the file: larger than 64 MiB");
  }
}

// Frame times as the app makes them: summed steps of 1/60 s, so frame 30 falls just short of 0.5.
std::vector<double> frameTimes(int frames) {
  std::vector<double> t;
  double now = 0;
  for (int i = 0; i < frames; ++i) {
    t.push_back(now);
    now += 1.0 / 60.0;
  }
  return t;
}

// Plays the events at 1/60 s frames; for each frame, the kinds applied in it, as text ("" if none).
std::vector<std::string> playByFrame(std::vector<InputEvent> events, int frames) {
  InputPlayer player(std::move(events));
  InputState state;
  std::vector<std::string> applied(static_cast<std::size_t>(frames));
  for (int f = 0; f < frames; ++f) {
    state.BeginFrame();
    player.Feed(state, frameTimes(frames)[static_cast<std::size_t>(f)]);
    std::string& s = applied[static_cast<std::size_t>(f)];
    if (state.pointerDown()) s += "D";
    if (state.pointerUp()) s += "U";
    if (state.keyDown(KeyCode::W)) s += "K";
    if (state.keyUp(KeyCode::W)) s += "k";
  }
  return applied;
}

TEST(InputPlayer, AppliesEachEventInTheFrameItFallsDue) {
  ASSERT_LT(frameTimes(31)[30], 0.5);  // the rounding the tolerance exists for
  const auto events = InputScript::Parse(
      "0 keydown W\n"        // frame 0
      "0.5 down 1 1\n"       // exactly on frame 30
      "0.5 up 1 1\n"         // same frame: down and up both report
      "0.51 keyup W\n"       // between frames 30 and 31: frame 31
      "1.0 down 2 2\n"       // exactly on frame 60
      "1.0000002 up 2 2\n",  // just past frame 60 (beyond the tolerance): frame 61
      "t");
  const auto applied = playByFrame(events, 63);
  for (int f = 0; f < 63; ++f) {
    std::string expected;
    if (f == 0) expected = "K";
    if (f == 30) expected = "DU";
    if (f == 31) expected = "k";
    if (f == 60) expected = "D";
    if (f == 61) expected = "U";
    EXPECT_EQ(applied[static_cast<std::size_t>(f)], expected) << "frame " << f;
  }

  InputPlayer player(events);
  InputState state;
  player.Feed(state, 0.99);
  EXPECT_FALSE(player.finished());
  EXPECT_TRUE(state.pointerDown() && state.pointerUp() && state.keyUp(KeyCode::W));  // the first four events
  player.Feed(state, 5.0);
  EXPECT_TRUE(player.finished());
  EXPECT_TRUE(InputPlayer({}).finished());
}

// A hide or show that changes the player's state ends the Feed right after it, so that the app can
// pause or resume before the lines behind it; one that changes nothing is passed over. Neither
// touches the state nor goes to the recorder, and nextTime says when the player wants feeding next.
TEST(InputPlayer, StopsAfterAHideOrShowThatChangesItsState) {
  InputPlayer player(InputScript::Parse(
      "1 down 5 5\n"
      "2 hide\n"
      "2 move 6 6\n"  // behind the hide at the same time: the next call
      "2 hide\n"      // hidden already: passed over
      "3 move 7 7\n"
      "9 show\n"
      "9 up 7 7\n"
      "9 show\n",
      "t"));
  InputState state;
  InputRecorder recorder;
  struct Call {
    double at;
    bool hidden;
    glm::vec2 pointer;
    std::optional<double> next;
  };
  const Call calls[] = {
      {2.5, true, {5, 5}, 2.0},  // down, then the hide
      {2.5, true, {6, 6}, 3.0},  // the move behind it; the second hide changes nothing
      {8.0, true, {7, 7}, 9.0},
      {9.0, false, {7, 7}, 9.0},  // the show; the up waits for the next call
      {9.0, false, {7, 7}, std::nullopt},
  };
  for (const Call& c : calls) {
    SCOPED_TRACE(c.at);
    player.Feed(state, c.at, &recorder);
    EXPECT_EQ(player.hidden(), c.hidden);
    EXPECT_EQ(state.pointerPosition(), c.pointer);
    EXPECT_EQ(player.nextTime(), c.next);
  }
  EXPECT_TRUE(player.finished());
  EXPECT_FALSE(state.pointerHeld());
  std::string kinds;
  for (const InputEvent& e : recorder.events()) kinds += std::to_string(e.kind);
  EXPECT_EQ(kinds, "0112") << "down, move, move, up: no hide or show";
}

TEST(InputRecorder, RecordingReplaysFrameForFrame) {
  // Events captured at the frame times of a run, with awkward positions.
  const auto t = frameTimes(200);
  const std::vector<InputEvent> original = {
      pointer(t[1], InputEvent::Down, 540, 700),
      pointer(t[1], InputEvent::Move, 0.1f, 1.0f / 3.0f),
      pointer(t[18], InputEvent::Move, -12.75f, 1919.999f),
      pointer(t[30], InputEvent::Up, 3.4028e38f, 1e-30f),
      key(t[30], InputEvent::KeyDown, KeyCode::Alpha1),
      {t[40], InputEvent::Hide, {3, 4}, KeyCode::W},  // operands a hide cannot hold are not written
      {t[40] + 0.5, InputEvent::Show},
      key(t[199], InputEvent::KeyUp, KeyCode::Alpha1),
  };
  InputRecorder recorder;
  for (const InputEvent& e : original) recorder.Record(e);
  const std::string text = recorder.Text();
  EXPECT_NE(text.find("\n0.016666 down 540 700\n"), std::string::npos) << text;
  // Frame 30's sum falls just under 0.5: 0.500000 would be later than the event.
  EXPECT_NE(text.find("\n0.499999 up "), std::string::npos) << text;
  EXPECT_NE(text.find("\n0.666666 hide\n1.166666 show\n"), std::string::npos) << text;

  const auto parsed = InputScript::Parse(text, "recorded");
  ASSERT_EQ(parsed.size(), original.size());
  for (std::size_t i = 0; i < parsed.size(); ++i) {
    EXPECT_EQ(parsed[i].kind, original[i].kind) << i;
    EXPECT_NEAR(parsed[i].time, original[i].time, 1e-6) << i;
    if (IsVisibilityEvent(original[i].kind)) continue;
    EXPECT_EQ(parsed[i].position, original[i].position) << i;  // bit-exact floats
    EXPECT_EQ(parsed[i].key, original[i].key) << i;
  }
  EXPECT_EQ(playByFrame(parsed, 200), playByFrame(original, 200));

  const auto file = std::filesystem::path(::testing::TempDir()) / "recorded.input";
  recorder.Save(file);
  EXPECT_EQ(InputScript::Load(file), parsed);
}

TEST(InputRecorder, KeepsTheFileLoadable) {
  log::Capture log;
  InputRecorder recorder;
  recorder.Record(pointer(-1.0, InputEvent::Down, 1, 1));  // before the start: raised to 0
  recorder.Record(pointer(2.0, InputEvent::Move, 1, 1));
  recorder.Record(pointer(1.0, InputEvent::Up, 1, 1));  // out of order: raised to 2
  recorder.Record(key(3.0, InputEvent::KeyDown, KeyCode::None));
  recorder.Record(pointer(3.0, InputEvent::Move, std::nanf(""), 1));
  recorder.Record(pointer(1e300, InputEvent::Move, 1, 1));  // beyond what a script holds
  recorder.Record(pointer(INFINITY, InputEvent::Move, 1, 1));
  const auto parsed = InputScript::Parse(recorder.Text(), "recorded");
  const std::vector<InputEvent> expected = {pointer(0, InputEvent::Down, 1, 1), pointer(2, InputEvent::Move, 1, 1),
                                            pointer(2, InputEvent::Up, 1, 1)};
  EXPECT_EQ(parsed, expected);
  EXPECT_EQ(log.count(log::Level::Warning, "input recording: dropped"), 4);
}

// A written time is never later than the event, also where the nudge that keeps 0.3 whole or the
// rounding of a large time would carry it past the next microsecond, and up to the latest time.
TEST(InputRecorder, WrittenTimesAreNeverLaterThanTheEvents) {
  const double times[] = {0.0, 0.3, 1.9995e-6, 0.0000029999, 12345.6789999995, 999999999.9999999,
                          InputScript::kMaxTime, std::nextafter(1.0, 0.0)};
  for (double t : times) {
    InputRecorder recorder;
    recorder.Record(pointer(t, InputEvent::Down, 1, 1));
    const auto parsed = InputScript::Parse(recorder.Text(), "recorded");
    ASSERT_EQ(parsed.size(), 1u) << t;
    EXPECT_LE(parsed[0].time, t) << recorder.Text();
    EXPECT_GT(parsed[0].time, t - 1.000001e-6) << recorder.Text();
  }
}

}  // namespace
}  // namespace engine
