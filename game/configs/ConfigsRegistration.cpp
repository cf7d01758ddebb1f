#include "game/configs/ConfigsRegistration.h"

#include "engine/content/Registry.h"
#include "game/configs/GeneralConfigs.h"
#include "game/configs/HelicopterConfigs.h"
#include "game/configs/LevelPositions.h"
#include "game/configs/RopeInstData.h"

namespace Project {

void RegisterConfigsTypes() {
  auto& r = engine::content::ComponentRegistry::Instance();
  r.RegisterAsset<Scripts::Configs::SObjects::GeneralConfigs>();
  r.RegisterAsset<Scripts::Configs::SObjects::HelicopterConfigs>();
  r.RegisterAsset<Scripts::Configs::SObjects::RopeInstData>();
  r.Register<Scripts::General::LevelPositions>();
}

}  // namespace Project
