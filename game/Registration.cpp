#include "game/Registration.h"

#include "engine/content/Registry.h"
#include "game/system/GameplayRegistration.h"

namespace Project {

void RegisterGameTypes() {
  static bool done = false;
  if (done) return;
  done = true;
  // Each area of the game registers its own types here.
  RegisterGameplayTypes();
}

}  // namespace Project
