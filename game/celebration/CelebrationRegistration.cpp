#include "game/celebration/CelebrationRegistration.h"

#include "engine/content/Registry.h"
#include "game/celebration/WinConfetti.h"
#include "game/scenery/StaticBatch.h"
#include "game/scenery/Weather.h"

namespace Project {

void RegisterCelebrationTypes() {
  auto& registry = engine::content::ComponentRegistry::Instance();
  registry.Register<Scripts::Celebration::WinConfetti>();
  // The places' weather and the props that move with it.
  registry.Register<Scripts::Scenery::Weather>();
  registry.Register<Scripts::Scenery::Sway>();
  registry.Register<Scripts::Scenery::StaticBatch>();
}

}  // namespace Project
