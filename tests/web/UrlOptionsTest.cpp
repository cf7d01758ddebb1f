// The page's address as the game's command line (web/UrlOptions.h), checked natively: the browser
// build's only outside input that turns into options.
#include "engine/app/Options.h"
#include "web/UrlOptions.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using Args = std::vector<std::string>;

struct Case {
  const char* query;
  Args arguments;
  std::size_t warnings;
};

TEST(UrlOptions, QueriesBecomeGluedOptions) {
  const Case cases[] = {
      {"?level=1&autoplay=win", {"--level=1", "--autoplay=win"}, 0},
      {"level=2", {"--level=2"}, 0},
      {"", {}, 0},
      {"?", {}, 0},
      {"?&&level=1&", {"--level=1"}, 0},
      // A value that spells an option stays the value of its own option.
      {"?level=--scene%3Dscenes/first.json", {"--level=--scene=scenes/first.json"}, 0},
      {"?autoplay=win%20--headless", {"--autoplay=win --headless"}, 0},
      // Links carry other parameters: left out, with a word.
      {"?utm_source=mail&level=1&scene=x", {"--level=1"}, 2},
      {"?data-dir=/tmp&level=1", {"--level=1"}, 1},
      // Given twice: the last value, at the first place.
      {"?level=1&seed=4&level=3", {"--level=3", "--seed=4"}, 1},
      {"?headless", {"--headless"}, 0},
      {"?headless=1&level=1", {"--headless", "--level=1"}, 0},
      {"?headless=true", {"--headless"}, 0},
      {"?headless=0", {}, 0},
      {"?headless=false", {}, 0},
      {"?headless=yes", {}, 1},
      {"?log-level=debug&seconds=2.5&frames=10&dt=0.02",
       {"--log-level=debug", "--seconds=2.5", "--frames=10", "--dt=0.02"}, 0},
  };
  for (const Case& c : cases) {
    const web::UrlArguments got = web::ArgumentsFromQuery(c.query);
    EXPECT_EQ(got.arguments, c.arguments) << c.query;
    EXPECT_EQ(got.warnings.size(), c.warnings) << c.query;
  }
}

TEST(UrlOptions, PercentDecoding) {
  EXPECT_EQ(web::PercentDecode("a%41b"), "aAb");
  EXPECT_EQ(web::PercentDecode("a+b"), "a b");
  EXPECT_EQ(web::PercentDecode("%2B"), "+");
  EXPECT_EQ(web::PercentDecode("%zz%4"), "%zz%4");  // not an escape: kept as written
  EXPECT_EQ(web::PercentDecode("%"), "%");
  EXPECT_EQ(web::PercentDecode("%e2%9c%93"), "\xe2\x9c\x93");
}

// Through the native parser, as the web main does.
engine::ParseResult Parse(const char* query, engine::AppOptions& options) {
  std::vector<std::string> args = {"heli-rescue", "--data-dir=/data"};
  for (const std::string& a : web::ArgumentsFromQuery(query).arguments) args.push_back(a);
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  return engine::ParseCommandLine(static_cast<int>(argv.size()), argv.data(), options);
}

TEST(UrlOptions, TheNativeParserTakesThemAsTheCommandLine) {
  engine::AppOptions options;
  ASSERT_EQ(Parse("?level=1&autoplay=win&headless", options).kind, engine::ParseResult::Kind::Run);
  EXPECT_EQ(options.level, 1);
  EXPECT_EQ(options.autoplay, "win");
  EXPECT_TRUE(options.headless);
  EXPECT_EQ(options.dataDir, "/data");
  EXPECT_TRUE(options.scene.empty());

  for (const char* bad : {"?level=--scene%3Dscenes/first.json", "?autoplay=fly", "?level=-1", "?level="}) {
    engine::AppOptions o;
    const engine::ParseResult r = Parse(bad, o);
    EXPECT_EQ(r.kind, engine::ParseResult::Kind::Exit) << bad;
    EXPECT_EQ(r.exitCode, 2) << bad;
    EXPECT_TRUE(o.scene.empty()) << bad;
  }
}

// A bad option in the address is one line and the game starts without it; the good ones stay.
TEST(UrlOptions, RefusedOptionsAreLeftOutWithOneLineEach) {
  const Args base = {"heli-rescue", "--data-dir=/data"};
  struct Refusal {
    const char* query;
    std::vector<const char*> problems;  // a word each line must hold, one per line
    std::optional<int> level;
    const char* autoplay;
  };
  const Refusal cases[] = {
      {"?level=1&autoplay=win", {}, 1, "win"},
      {"?level=99", {"level=99"}, std::nullopt, ""},
      {"?level=11", {"level=11"}, std::nullopt, ""},
      {"?level=10", {}, 10, ""},
      {"?level=abc", {"level=abc"}, std::nullopt, ""},
      {"?level=1.5&autoplay=win", {"level=1.5"}, std::nullopt, "win"},
      {"?level=2&autoplay=fly", {"autoplay=fly"}, 2, ""},
      {"?render-scale=0.75&level=1", {}, 1, ""},
      {"?render-scale=auto&level=1", {}, 1, ""},
      {"?render-scale=3&level=1", {"render-scale=3"}, 1, ""},
      {"?level=abc&autoplay=fly&seed=3", {"level=abc", "autoplay=fly"}, std::nullopt, ""},
      // Each alone is fine; the second clashes with the first and goes.
      {"?frames=10&seconds=2&level=3", {"seconds=2"}, 3, ""},
  };
  for (const Refusal& c : cases) {
    const web::AddressOptions got = web::OptionsFromAddress(base, web::ArgumentsFromQuery(c.query).arguments, 11);
    ASSERT_EQ(got.problems.size(), c.problems.size()) << c.query;
    for (std::size_t i = 0; i < c.problems.size(); ++i) {
      EXPECT_NE(got.problems[i].find(c.problems[i]), std::string::npos) << c.query << ": " << got.problems[i];
      EXPECT_EQ(got.problems[i].find('\n'), std::string::npos) << c.query << ": " << got.problems[i];
    }
    EXPECT_EQ(got.options.level, c.level) << c.query;
    EXPECT_EQ(got.options.autoplay, c.autoplay) << c.query;
    EXPECT_EQ(got.options.dataDir, "/data") << c.query;
  }
  // The scale pinned from the address, as --render-scale pins it natively.
  const web::AddressOptions pinned = web::OptionsFromAddress(base, web::ArgumentsFromQuery("?render-scale=0.75").arguments, 11);
  EXPECT_TRUE(pinned.options.renderScaleGiven);
  EXPECT_EQ(pinned.options.renderScale, 0.75f);
  // No build list to check against: a level stays as given.
  EXPECT_EQ(web::OptionsFromAddress(base, {"--level=99"}, -1).options.level, 99);
}

}  // namespace
