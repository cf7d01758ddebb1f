#include "engine/app/Options.h"

#include "engine/app/Version.h"
#include "engine/core/Log.h"

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <regex>
#include <string_view>

namespace engine {

namespace {

// The whole text as a finite number; nan and inf never pass (they pass every range comparison or
// none, and a run with --dt nan or --seconds inf would never end).
std::optional<double> FiniteNumber(const std::string& value) {
  try {
    size_t used = 0;
    double v = std::stod(value, &used);
    if (used == value.size() && std::isfinite(v)) return v;
  } catch (const std::exception&) {
  }
  return std::nullopt;
}

// "expected a number >= 0" with the value quoted, instead of CLI11's range text.
CLI::Validator NonNegative() {
  return CLI::Validator(
      [](std::string& value) -> std::string {
        if (auto v = FiniteNumber(value); v && *v >= 0) return {};
        return "expected a finite number >= 0, got \"" + value + "\"";
      },
      "NUMBER>=0");
}

// A count or a time as large as this is a typing slip, not a run: at 1/60 s a frame, 10^8 frames are
// 19 days of game time and 10^6 seconds 11.6 days.
constexpr double kMostFrames = 1e8;
constexpr double kMostSeconds = 1e6;

// NonNegative, and at most `most` (`what` names the unit in the message).
CLI::Validator NonNegativeUpTo(double most, const char* what) {
  return CLI::Validator(
      [=](std::string& value) -> std::string {
        const auto v = FiniteNumber(value);
        if (!v || *v < 0) return "expected a finite number >= 0, got \"" + value + "\"";
        if (*v > most) return fmt::format("expected at most {:.0f} {}, got \"{}\"", most, what, value);
        return {};
      },
      fmt::format("NUMBER in [0, {:.0f}]", most));
}

// A whole number that fits 64 bits without a sign: "-1" and "" are not wrapped or read as 0.
CLI::Validator Unsigned64() {
  return CLI::Validator(
      [](std::string& value) -> std::string {
        std::uint64_t v = 0;
        const char* end = value.data() + value.size();
        const auto [ptr, ec] = std::from_chars(value.data(), end, v);
        if (!value.empty() && ec == std::errc() && ptr == end) return {};
        return "expected a whole number from 0 to 18446744073709551615, got \"" + value + "\"";
      },
      "UINT64");
}

// An option that names something must not be given empty (it would quietly mean "off").
CLI::Validator NotEmpty(const char* what) {
  return CLI::Validator(
      [=](std::string& value) -> std::string {
        if (!value.empty()) return {};
        return std::string("expected ") + what + ", got an empty one";
      },
      "");
}

CLI::Validator Between(double low, double high) {
  return CLI::Validator(
      [=](std::string& value) -> std::string {
        if (auto v = FiniteNumber(value); v && *v >= low && *v <= high) return {};
        return fmt::format("expected a number from {} to {}, got \"{}\"", low, high, value);
      },
      fmt::format("NUMBER in [{}, {}]", low, high));
}

}  // namespace

ParseResult ParseCommandLine(int argc, const char* const* argv, AppOptions& o) {
  CLI::App cli{"Heli Rescue: fly the stretcher out. Without --headless it plays in a window.", "heli-rescue"};
  std::string screen;
  cli.add_flag("--headless", o.headless, "Run without a window");
  auto* frames = cli.add_option("--frames", o.frames, "Stop after N frames (at most 10^8)")
                    ->check(NonNegativeUpTo(kMostFrames, "frames"));
  auto* seconds = cli.add_option("--seconds", o.seconds, "Stop after S seconds of game time (at most 10^6)")
                     ->check(NonNegativeUpTo(kMostSeconds, "seconds"));
  frames->excludes(seconds);
  cli.add_option("--dt", o.dt, "Frame time of a headless run in seconds (default 1/60)")->check(Between(1e-5, 1.0));
  cli.add_option("--dt-jitter", o.dtJitter,
                 "Uneven headless frames: each lasts --dt plus up to S seconds, about one in 16 --dt plus 2 S "
                 "(the same with the same --seed)")
      ->check(Between(0.0, 0.5));
  cli.add_option("--scene", o.scene,
                 "Run this scene file instead of the build's first scene: a path under content/, such as "
                 "scenes/first.json (content/scenes/first.json is taken the same way)");
  auto* level = cli.add_option("--level", o.level, "Start at build index N")->check(NonNegative());
  level->excludes(cli.get_option("--scene"));
  cli.add_option("--data-dir", o.dataDir, "Where preferences, save files and analytics.jsonl live");
  cli.add_option("--input", o.input, "Scripted input file")->check(CLI::ExistingFile);
  cli.add_option("--record", o.record, "Write this run's input to FILE")->check(NotEmpty("a file name"));
  cli.add_option("--dump", o.dump, "At exit, write the scene as JSON to FILE")->check(NotEmpty("a file name"));
  cli.add_option("--screenshot", o.screenshot, "Write a PNG of the frame at game time --at")
      ->check(NotEmpty("a file name"));
  cli.add_option("--audio-out", o.audioOut,
                 "Write what the audio listener hears to FILE.wav (16-bit stereo, 48 kHz), headless or in a "
                 "window")
      ->check(NotEmpty("a file name"));
  cli.add_option("--at", o.screenshotAt, "Game time of the screenshot in seconds")->check(NonNegative());
  cli.add_option("--seed", o.seed, "Seed of the shared random generator (0 to 2^64-1)")->check(Unsigned64());
  cli.add_option("--log-level", o.logLevel, "debug, info, warning, error or off")
      ->check(CLI::IsMember({"debug", "info", "warning", "error", "off"}));
  std::string safeArea;
  std::string renderScale;
  cli.add_option("--render-scale", renderScale,
                 "Draw the 3D scene at S times the screen's size a side, 0.5 to 1, or auto: chosen from the "
                 "frame time (the default in a window; headless 1). The interface is drawn at full size")
      ->check(CLI::Validator(
          [](std::string& value) -> std::string {
            if (value == "auto") return {};
            if (auto v = FiniteNumber(value); v && *v >= 0.5 && *v <= 1.0) return {};
            return "expected auto or a number from 0.5 to 1, got \"" + value + "\"";
          },
          "auto|NUMBER in [0.5, 1]"));
  cli.add_option("--screen", screen,
                 "Screen size WxH in pixels: headless the surface drawn on (default 1080x1920), in a window "
                 "the window's size (default: the largest 9:16 that fits the display); a wider one shows the "
                 "game as a centred 9:16 column")
      ->check(NotEmpty("WIDTHxHEIGHT in pixels, such as 1080x1920"));
  cli.add_option("--safe-area", safeArea,
                 "Insets T,R,B,L in pixels of the screen size (a notch, rounded corners, a home bar): the "
                 "interface keeps inside them (default 0,0,0,0)");
  cli.add_option("--autoplay", o.autoplay,
                 "A bot plays the loaded level through pointer events: win or lose (with --record, what it "
                 "played is written as an input script)")
      ->check(CLI::IsMember({"win", "lose"}))
      ->excludes(cli.get_option("--input"));
  cli.add_option("--autoplay-levels", o.autoplayLevels,
                 "With --autoplay: the bot plays N levels in a row, pressing each finish screen's button and "
                 "playing the scene it loads (default 1); the run ends after the Nth, or at the first level "
                 "that ends otherwise than asked")
      ->check(CLI::PositiveNumber)
      ->needs(cli.get_option("--autoplay"));
  cli.add_option("--autoplay-strategy", o.autoplayStrategy,
                 "With --autoplay win: the bot places the heads as a naive player would instead of by its plan: "
                 "nearest, left, random (drawn with --seed), single-middle, single-end, or plan; it reports "
                 "the end as a strategy line")
      ->check(CLI::IsMember({"plan", "nearest", "left", "random", "single-middle", "single-end"}))
      ->needs(cli.get_option("--autoplay"));
  cli.add_option("--strategies", o.strategies,
                 "Play level N (or all levels) with every strategy of the suite, each in a headless run, and "
                 "print which win, the time to win and the measured difficulty beside the stated one "
                 "(exit code 3 when a level breaks the difficulty curve)")
      ->excludes(cli.get_option("--autoplay"));
  cli.set_version_flag("--version", std::string("heli-rescue ") + kVersion, "Print the version and exit");

  try {
    cli.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    return {ParseResult::Kind::Exit, 0, cli.help()};
  } catch (const CLI::CallForVersion& e) {
    return {ParseResult::Kind::Exit, 0, e.what()};
  } catch (const CLI::ParseError& e) {
    return {ParseResult::Kind::Exit, 2, std::string("heli-rescue: ") + e.what() + "\nRun with --help for usage."};
  }
  o.lockDataDir = true;  // a game run from the command line holds its data directory
  // Paths are content paths, but one written from the repository root ("content/scenes/x.json",
  // as a shell completes it) means the same file.
  if (o.scene.rfind("content/", 0) == 0) o.scene.erase(0, std::string_view("content/").size());
  if (!screen.empty()) {
    std::smatch m;
    static const std::regex re(R"((\d{1,5})x(\d{1,5}))");
    if (!std::regex_match(screen, m, re) || std::stoi(m[1]) == 0 || std::stoi(m[2]) == 0)
      return {ParseResult::Kind::Exit, 2,
              "heli-rescue: --screen: expected WIDTHxHEIGHT in pixels, such as 1080x1920, got \"" + screen + "\""};
    o.screenWidth = std::stoi(m[1]);
    o.screenHeight = std::stoi(m[2]);
    o.screenGiven = true;
  }
  if (!renderScale.empty()) {
    o.renderScaleGiven = true;
    if (renderScale != "auto") o.renderScale = static_cast<float>(*FiniteNumber(renderScale));
  }
  if (!safeArea.empty()) {
    std::smatch m;
    static const std::regex re(R"((\d{1,5}),(\d{1,5}),(\d{1,5}),(\d{1,5}))");
    if (!std::regex_match(safeArea, m, re))
      return {ParseResult::Kind::Exit, 2,
              "heli-rescue: --safe-area: expected TOP,RIGHT,BOTTOM,LEFT in pixels, such as 120,0,60,0, got \"" +
                  safeArea + "\""};
    o.safeAreaTop = std::stoi(m[1]);
    o.safeAreaRight = std::stoi(m[2]);
    o.safeAreaBottom = std::stoi(m[3]);
    o.safeAreaLeft = std::stoi(m[4]);
  }
  return {};
}

}  // namespace engine
