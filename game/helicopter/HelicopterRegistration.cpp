#include "game/helicopter/HelicopterRegistration.h"

#include "engine/content/Registry.h"
#include "game/helicopter/Environment.h"
#include "game/helicopter/Helicopter.h"
#include "game/helicopter/HelicopterRopeHandler.h"

namespace Project {

void RegisterHelicopterTypes() {
  auto& r = engine::content::ComponentRegistry::Instance();
  r.Register<Scripts::Helicopter::Helicopter>();
  r.Register<Scripts::Helicopter::HelicopterRopeHandler>();
  r.Register<Scripts::General::Environment>();
}

}  // namespace Project
