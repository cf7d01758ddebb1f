#include "game/stretcher/StretcherRegistration.h"

#include "engine/content/Registry.h"
#include "game/stretcher/CharacterHandler.h"
#include "game/stretcher/Colliders.h"
#include "game/stretcher/ConnectorMarker.h"
#include "game/stretcher/HeliAttachPoints.h"
#include "game/stretcher/LoseTrigger.h"
#include "game/stretcher/RopeAttachPoint.h"
#include "game/stretcher/Stretcher.h"

namespace Project {

void RegisterStretcherTypes() {
  auto& r = engine::content::ComponentRegistry::Instance();
  r.Register<Scripts::Stretcher::Stretcher>();
  r.Register<Scripts::Stretcher::HeliAttachPoints>();
  r.Register<Scripts::Stretcher::RopeAttachPoint>();
  r.Register<Scripts::Stretcher::LoseTrigger>();
  r.Register<Scripts::Stretcher::Colliders>();
  r.Register<Scripts::Stretcher::ConnectorMarker>();
  r.Register<Scripts::General::CharacterHandler>();
}

}  // namespace Project
