#include "game/Registration.h"

#include "engine/content/Registry.h"

namespace Project {

void RegisterGameTypes() {
  static bool done = false;
  if (done) return;
  done = true;
  // Each area of the game registers its own types here.
}

}  // namespace Project
