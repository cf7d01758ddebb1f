// heli-rescue: parses the command line, registers the game's types, builds the App with its window
// layer and the game's drivers (the autoplay bot) and runs it.
#include "engine/app/App.h"
#include "engine/gl/Gl.h"
#include "framework/Registration.h"
#include "game/Registration.h"
#include "game/bot/Install.h"
#include "game/bot/Strategies.h"
#include "utils/Registration.h"

#include <cstdio>

int main(int argc, char** argv) {
  engine::AppOptions options;
  engine::ParseResult parsed = engine::ParseCommandLine(argc, argv, options);
  if (parsed.kind == engine::ParseResult::Kind::Exit) {
    std::fputs(parsed.message.c_str(), parsed.exitCode == 0 ? stdout : stderr);
    std::fputc('\n', parsed.exitCode == 0 ? stdout : stderr);
    return parsed.exitCode;
  }
  if (!options.strategies.empty()) {
    Project::RegisterGameTypes();
    return Project::Scripts::Bot::RunStrategies(options, argv[0]);
  }
  engine::App app(std::move(options));
  engine::gl::Install(app);
  PellarUtils::RegisterUtilsTypes();
  Template::RegisterFrameworkTypes();
  Project::RegisterGameTypes();
  Project::Scripts::Bot::InstallAppDrivers(app);  // --autoplay, and the outcome check of a replayed recording
  return app.Run();
}
