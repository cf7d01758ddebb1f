#include "game/rope/RopeRegistration.h"

#include "engine/content/Registry.h"
#include "game/rope/Connector.h"
#include "game/rope/RopeHandler.h"
#include "game/rope/RopeHead.h"

namespace Project {

void RegisterRopeTypes() {
  auto& r = engine::content::ComponentRegistry::Instance();
  r.Register<Scripts::Rope::RopeHandler>();
  r.Register<Scripts::Rope::RopeHead>();
  r.Register<Scripts::Connector>();
}

}  // namespace Project
