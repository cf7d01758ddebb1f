#pragma once
// The framework's level signals under the short names the game's behaviours subscribe to: the
// start of play (the start menu's tap) and the level's finish (won or lost, with its points).
#include "framework/ui/FinishLevelHandler.h"
#include "framework/ui/StartMenu.h"

namespace Project::Scripts {

using FinishSignal = Template::Scripts::UI::WinLose::FinishLevelHandler::FinishSignal;
using OnStartLevel = Template::Scripts::UI::StartMenu::StartMenu::OnStartLevel;

}  // namespace Project::Scripts
