#include "game/ui/UiRegistration.h"

#include "engine/content/Registry.h"
#include "game/ui/ActionFeedback.h"
#include "game/ui/ButtonPressed.h"
#include "game/ui/Cursor.h"
#include "game/ui/CursorHandler.h"
#include "game/ui/FlightProgress.h"
#include "game/ui/GameUi.h"
#include "game/ui/InputSystem.h"
#include "game/ui/JoystickHandler.h"
#include "game/ui/LoseReason.h"

namespace Project {

void RegisterUiTypes() {
  auto& r = engine::content::ComponentRegistry::Instance();
  r.Register<Scripts::System::InputSystem>("Project::Scripts::System::InputSystem");
  r.Register<Scripts::Ui::ButtonPressed>("Project::Scripts::Ui::ButtonPressed");
  r.Register<Scripts::JoystickHandler>("Project::Scripts::JoystickHandler");
  r.Register<Scripts::Ui::GameUi>("Project::Scripts::Ui::GameUi");
  r.Method<Scripts::Ui::GameUi>("Replay", &Scripts::Ui::GameUi::Replay);
  r.Register<Scripts::Ui::CursorHand::Cursor>("Project::Scripts::Ui::CursorHand::Cursor");
  r.Register<Scripts::Ui::CursorHand::CursorHandler>("Project::Scripts::Ui::CursorHand::CursorHandler");
  r.Register<Scripts::Ui::FlightProgress>("Project::Scripts::Ui::FlightProgress");
  r.Register<Scripts::Ui::LoseReason>("Project::Scripts::Ui::LoseReason");
  r.Register<Scripts::Ui::ActionFeedback>("Project::Scripts::Ui::ActionFeedback");
}

}  // namespace Project
