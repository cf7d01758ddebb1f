// --screen, --safe-area and --render-scale on the command line.
#include "engine/app/Options.h"

#include <gtest/gtest.h>

#include <vector>

namespace engine {
namespace {

// Builds an argv from a short option list, runs it through ParseCommandLine, and checks the result
// together with the AppOptions it filled. Parse puts a program name in front, since an argv starts
// with one, and writes through its reference, so each case takes a fresh AppOptions to keep one
// parse from leaking into the next. Accepted input is checked as kind Run plus field values,
// refused input as exit code 2 with the option named in the message.
ParseResult Parse(std::vector<const char*> args, AppOptions& o) {
  args.insert(args.begin(), "heli-rescue");
  return ParseCommandLine(static_cast<int>(args.size()), args.data(), o);
}

TEST(ScreenOptions, SafeAreaIsTopRightBottomLeftInPixels) {
  AppOptions o;
  // Four different numbers, so swapping any two sides would fail a check.
  ASSERT_EQ(Parse({"--headless", "--safe-area", "132,4,63,5"}, o).kind, ParseResult::Kind::Run);
  EXPECT_EQ(o.safeAreaTop, 132);
  EXPECT_EQ(o.safeAreaRight, 4);
  EXPECT_EQ(o.safeAreaBottom, 63);
  EXPECT_EQ(o.safeAreaLeft, 5);
  AppOptions none;
  ASSERT_EQ(Parse({"--headless"}, none).kind, ParseResult::Kind::Run);
  EXPECT_EQ(none.safeAreaTop + none.safeAreaRight + none.safeAreaBottom + none.safeAreaLeft, 0);
  EXPECT_FALSE(none.screenGiven);
}

TEST(ScreenOptions, ABadSafeAreaIsRefusedNamingTheForm) {
  for (const char* bad : {"132,0,63", "1,2,3,4,5", "-1,0,0,0", "a,b,c,d", "1.5,0,0,0"}) {
    AppOptions o;
    const ParseResult r = Parse({"--safe-area", bad}, o);
    EXPECT_EQ(r.kind, ParseResult::Kind::Exit) << bad;
    EXPECT_EQ(r.exitCode, 2) << bad;
    EXPECT_NE(r.message.find("--safe-area"), std::string::npos) << bad << ": " << r.message;
  }
}

TEST(ScreenOptions, AGivenScreenIsMarkedSoThatAWindowOpensAtIt) {
  AppOptions o;
  ASSERT_EQ(Parse({"--screen", "1920x1080"}, o).kind, ParseResult::Kind::Run);
  EXPECT_TRUE(o.screenGiven);
  EXPECT_EQ(o.screenWidth, 1920);
  EXPECT_EQ(o.screenHeight, 1080);
}

TEST(ScreenOptions, RenderScaleIsANumberFromHalfToOneOrAuto) {
  AppOptions none;
  ASSERT_EQ(Parse({"--headless"}, none).kind, ParseResult::Kind::Run);
  EXPECT_FALSE(none.renderScaleGiven) << "not given: the project's";
  AppOptions pinned;
  ASSERT_EQ(Parse({"--render-scale", "0.75"}, pinned).kind, ParseResult::Kind::Run);
  EXPECT_TRUE(pinned.renderScaleGiven);
  EXPECT_EQ(pinned.renderScale, 0.75f);
  AppOptions automatic;
  ASSERT_EQ(Parse({"--render-scale", "auto"}, automatic).kind, ParseResult::Kind::Run);
  EXPECT_TRUE(automatic.renderScaleGiven);
  // auto counts as given but leaves the value empty, so the two fields together tell not given,
  // pinned and automatic apart.
  EXPECT_FALSE(automatic.renderScale.has_value());
  // nan compares false with both bounds, so a test for below or above the range would let it
  // through.
  for (const char* bad : {"0.4", "1.01", "fast", "", "nan"}) {
    AppOptions o;
    const ParseResult r = Parse({"--render-scale", bad}, o);
    EXPECT_EQ(r.exitCode, 2) << bad;
    EXPECT_NE(r.message.find("--render-scale"), std::string::npos) << bad << ": " << r.message;
  }
}

}  // namespace
}  // namespace engine
