// Pointer events at named targets: how they parse, how the player resolves them when they are due
// (and records pixels), and the errors of a bad or unresolvable target.
#include "engine/input/InputScript.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace engine {
namespace {

TEST(InputTargets, ParseAsPathsWithTheirLine) {
  auto events = InputScript::Parse("0.5 down @/Canvas/Game/FlyButton\n\n0.6 move 1 2\n0.7 up @/Stretcher/Connector2\n", "s.txt");
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].target, "/Canvas/Game/FlyButton");
  EXPECT_EQ(events[0].line, 1);
  EXPECT_TRUE(events[1].target.empty());
  EXPECT_EQ(events[2].kind, InputEvent::Up);
  EXPECT_EQ(events[2].target, "/Stretcher/Connector2");
  EXPECT_EQ(events[2].line, 4);
}

struct BadTarget {
  const char* line;
  const char* reason;
};

class BadTargets : public ::testing::TestWithParam<BadTarget> {};

TEST_P(BadTargets, AreErrorsNamingTheLine) {
  try {
    InputScript::Parse(std::string("0.1 down 1 1\n") + GetParam().line + "\n", "s.txt");
    FAIL() << "parsed";
  } catch (const InputScriptError& e) {
    EXPECT_EQ(e.line(), 2);
    EXPECT_NE(std::string(e.what()).find(GetParam().reason), std::string::npos) << e.what();
  }
}

INSTANTIATE_TEST_SUITE_P(Table, BadTargets,
                         ::testing::Values(BadTarget{"0.2 down @Canvas", "bad target \"@Canvas\""},
                                           BadTarget{"0.2 down @", "bad target"},
                                           BadTarget{"0.2 up @/A 10", "extra operand \"10\""}));

TEST(InputTargets, ResolvedWhenDueAndRecordedAsPixels) {
  InputPlayer player(InputScript::Parse("0.1 down @/A\n0.2 up @/A\n", "s.txt"));
  glm::vec2 where(10, 20);
  int asked = 0;
  player.SetTargetResolver(
      [&](std::string_view path, std::string&) -> std::optional<glm::vec2> {
        ++asked;
        EXPECT_EQ(path, "/A");
        return where;
      },
      "s.txt");
  InputState state;
  InputRecorder recorder;
  player.Feed(state, 0.1, &recorder);
  EXPECT_TRUE(state.pointerDown());
  EXPECT_EQ(state.pointerPosition(), glm::vec2(10, 20));
  where = {30, 40};  // the element moved before the release
  state.BeginFrame();
  player.Feed(state, 0.2, &recorder);
  EXPECT_EQ(state.pointerPosition(), glm::vec2(30, 40));
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(recorder.Text(), "# recorded input: <seconds> <verb> <operands>\n0.100000 down 10 20\n0.200000 up 30 40\n");
}

TEST(InputTargets, UnresolvedOrWithoutResolverIsAnErrorNamingTheLine) {
  InputPlayer player(InputScript::Parse("# x\n0.1 down @/Gone\n", "s.txt"));
  InputState state;
  try {
    player.Feed(state, 0.1);
    FAIL() << "played";
  } catch (const InputScriptError& e) {
    EXPECT_EQ(e.line(), 2);
  }
  InputPlayer resolved(InputScript::Parse("0.1 down @/Gone\n", "s.txt"));
  resolved.SetTargetResolver(
      [](std::string_view, std::string& why) -> std::optional<glm::vec2> {
        why = "no object /Gone in the scene";
        return std::nullopt;
      },
      "s.txt");
  EXPECT_THROW(
      {
        try {
          resolved.Feed(state, 0.1);
        } catch (const InputScriptError& e) {
          EXPECT_STREQ(e.what(), "s.txt:1: target @/Gone: no object /Gone in the scene");
          throw;
        }
      },
      InputScriptError);
  EXPECT_FALSE(state.pointerDown()) << "nothing was applied";
}

}  // namespace
}  // namespace engine
