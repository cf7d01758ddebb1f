#include "game/Registration.h"

#include "engine/content/Registry.h"
#include "game/audio/GameSounds.h"
#include "game/camera/CameraRegistration.h"
#include "game/celebration/CelebrationRegistration.h"
#include "game/configs/ConfigsRegistration.h"
#include "game/helicopter/HelicopterRegistration.h"
#include "game/levels/LevelsRegistration.h"
#include "game/rope/RopeRegistration.h"
#include "game/stretcher/StretcherRegistration.h"
#include "game/system/SystemRegistration.h"
#include "game/tutorial/TutorialRegistration.h"
#include "game/ui/UiRegistration.h"

namespace Project {

void RegisterGameTypes() {
  static bool done = false;
  if (done) return;
  done = true;
  // Each folder of the game registers its own types; this calls each folder's function.
  RegisterConfigsTypes();
  RegisterSystemTypes();
  RegisterRopeTypes();
  RegisterStretcherTypes();
  RegisterHelicopterTypes();
  RegisterCameraTypes();
  RegisterUiTypes();
  RegisterTutorialTypes();
  RegisterCelebrationTypes();
  RegisterLevelsTypes();
  Scripts::Audio::RegisterAudioTypes();
}

}  // namespace Project
