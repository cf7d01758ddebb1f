#pragma once
// The command line of heli-rescue, parsed with CLI11 (`heli-rescue --help` lists it; README, "Running
// headless", shows it in use).
#include <cstdint>
#include <optional>
#include <string>

namespace engine {

struct AppOptions {
  bool headless = false;
  std::optional<long long> frames;
  std::optional<double> seconds;
  double dt = 1.0 / 60.0;
  // Headless frames of uneven length, as a window's are: each lasts dt plus up to dtJitter, and
  // about one in 16 dt plus twice dtJitter (a hitch), drawn from a generator seeded by `seed`.
  double dtJitter = 0.0;
  std::string scene;              // a content path, run instead of the build's first scene
  std::optional<int> level;       // a build index to start at
  std::string dataDir;
  std::string input;              // scripted input file
  std::string record;             // where to write the input of this run
  std::string dump;               // where to write the scene as JSON at exit
  std::string screenshot;
  double screenshotAt = 0.0;
  std::string audioOut;           // where to write the run's mix as a WAV file
  std::uint64_t seed = 1;
  std::string logLevel = "info";
  int screenWidth = 1080;
  int screenHeight = 1920;
  bool screenGiven = false;       // --screen was given (in a window: the window's size)
  // --render-scale: the share of the screen's size, a side, the 3D scene is drawn at (0.5–1), or
  // "auto" (renderScaleGiven without a value): chosen from the frame time. Not given: the project's.
  std::optional<float> renderScale;
  bool renderScaleGiven = false;
  // The platform's insets (notch, rounded corners) in pixels of the surface: top, right, bottom, left.
  int safeAreaTop = 0, safeAreaRight = 0, safeAreaBottom = 0, safeAreaLeft = 0;
  std::string autoplay;           // "win" or "lose": a bot plays the loaded levels (empty: off)
  int autoplayLevels = 1;         // how many levels the bot plays in a row, each one's finish button to the next
  std::string autoplayStrategy;   // with autoplay win: the placement the bot tries instead of its plan (empty: the plan)
  std::string strategies;         // a level number or "all": run the strategy suite on it and print the table
  // Hold the data directory for this run (a second game on it exits 2); the command line sets it,
  // a program that runs several Apps in turn on one directory may leave it off.
  bool lockDataDir = false;
};

struct ParseResult {
  enum class Kind { Run, Exit } kind = Kind::Run;
  int exitCode = 0;      // for Exit: 0 after --help, 2 after bad arguments
  std::string message;   // the help text or the one error message
};

ParseResult ParseCommandLine(int argc, const char* const* argv, AppOptions& out);

}  // namespace engine
