#pragma once
// Plugs the game's drivers into a run, by its options: the autoplay bot for --autoplay win|lose,
// and for --input the outcome check when the script ends with a recorded outcome. Call before
// App::Run (or Start).
namespace engine {
class App;
}

namespace Project::Scripts::Bot {

void InstallAppDrivers(engine::App& app);

}  // namespace Project::Scripts::Bot
