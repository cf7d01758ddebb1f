#pragma once
// What the autoplay bot reads of a loaded scene: the parts a player sees and touches (rope heads,
// connectors, the fly button, the start menu, the finish screens' buttons) and the few facts a
// player sees happen (a head follows the finger or sits on a connector, the level is over). Held
// as Refs, gathered once per scene; nothing here changes the scene.
#include "engine/core/Object.h"
#include "engine/core/World.h"

#include <optional>
#include <string>
#include <vector>

namespace Project::Scripts::Rope {
class RopeHead;
}
namespace Project::Scripts {
class Connector;
}
namespace Project::Scripts::System {
class LevelHelper;
}
namespace Project::Scripts::Stretcher {
class Stretcher;
}
namespace Template::Scripts::UI::StartMenu {
class StartMenu;
}

namespace Project::Scripts::Bot {

struct LevelParts {
  std::vector<engine::Ref<Rope::RopeHead>> heads;
  std::vector<engine::Ref<Connector>> connectors;
  engine::Ref<System::LevelHelper> levelHelper;
  engine::Ref<Stretcher::Stretcher> stretcher;
  engine::Ref<Template::Scripts::UI::StartMenu::StartMenu> startMenu;
  // Objects whose components are looked up by type name: the fly button (ButtonPressed) and the
  // finish screens (FinishView).
  std::vector<engine::Ref<engine::GameObject>> flyButtons;
  std::vector<engine::Ref<engine::GameObject>> finishScreens;

  // What is missing for the scene to be a level ("" when nothing): rope heads, connectors, a LevelHelper.
  std::string Missing() const;
};

// Gathers the parts of the world's active scene.
LevelParts GatherLevelParts(engine::World& world);
// Whether the active scene is the boot scene, which hands over to a level by itself.
bool IsBootScene(engine::World& world);

// The screen point (pixels, origin bottom-left) of a world point through the main camera; nullopt
// without a camera or behind it.
std::optional<engine::Vector2> ScreenOfWorld(const engine::Vector3& world);
// The screen point of an object the way an input script's "@/Path" target names it.
std::optional<engine::Vector2> ScreenOfObject(engine::World& world, const engine::GameObject& object);

// The first fly button on screen, or nullptr.
engine::GameObject* VisibleFlyButton(const LevelParts& parts);
// The collect button of a finish screen that is showing and can be pressed, or nullptr.
engine::GameObject* VisibleFinishButton(const LevelParts& parts);
// Whether the start menu waits for the tap.
bool StartMenuShowing(const LevelParts& parts);

// The point the ropes carry: the stretcher, the characters and the cargo on it, weighted by mass
// (the stretcher with its flying mass).
engine::Vector3 LoadCentre(engine::World& world, const LevelParts& parts);

}  // namespace Project::Scripts::Bot
