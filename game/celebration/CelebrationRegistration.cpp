#include "game/celebration/CelebrationRegistration.h"

#include "engine/content/Registry.h"
#include "game/celebration/WinConfetti.h"

namespace Project {

void RegisterCelebrationTypes() {
  engine::content::ComponentRegistry::Instance().Register<Scripts::Celebration::WinConfetti>();
}

}  // namespace Project
