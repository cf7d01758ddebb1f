#include "game/Registration.h"

#include "engine/content/Registry.h"
#include "game/camera/CameraRegistration.h"
#include "game/system/GameplayRegistration.h"
#include "game/tutorial/TutorialRegistration.h"
#include "game/ui/UiRegistration.h"

namespace Project {

void RegisterGameTypes() {
  static bool done = false;
  if (done) return;
  done = true;
  // Each area of the game registers its own types here.
  RegisterGameplayTypes();
  RegisterCameraTypes();
  RegisterUiTypes();
  RegisterTutorialTypes();
}

}  // namespace Project
