#pragma once
// The start menu every level opens on.
#include "framework/di/InjectedMono.h"
#include "framework/signals/ISignal.h"

namespace Template::Scripts::UI::StartMenu {

class StartMenu : public Template::Scripts::DI::InjectedMono {
 public:
  // The player has left the start menu and the level begins.
  struct OnStartLevel : Template::Scripts::Signal::ISignal {};
};

}  // namespace Template::Scripts::UI::StartMenu
