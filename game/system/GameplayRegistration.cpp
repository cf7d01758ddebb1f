#include "game/system/GameplayRegistration.h"

#include "engine/content/Registry.h"
#include "game/configs/GeneralConfigs.h"
#include "game/configs/HelicopterConfigs.h"
#include "game/configs/LevelPositions.h"
#include "game/configs/RopeInstData.h"
#include "game/helicopter/Environment.h"
#include "game/helicopter/Helicopter.h"
#include "game/helicopter/HelicopterRopeHandler.h"
#include "game/rope/Connector.h"
#include "game/rope/RopeHandler.h"
#include "game/rope/RopeHead.h"
#include "game/stretcher/CharacterHandler.h"
#include "game/stretcher/Colliders.h"
#include "game/stretcher/HeliAttachPoints.h"
#include "game/stretcher/LoseTrigger.h"
#include "game/stretcher/RopeAttachPoint.h"
#include "game/stretcher/Stretcher.h"
#include "game/system/LevelHelper.h"
#include "game/system/RopesSystem.h"
#include "game/system/SlowmoToggler.h"
#include "game/system/SystemConfigs.h"

namespace Project {

void RegisterGameplayTypes() {
  auto& r = engine::content::ComponentRegistry::Instance();
  r.RegisterAsset<Scripts::Configs::SObjects::GeneralConfigs>("Project::Scripts::Configs::SObjects::GeneralConfigs");
  r.RegisterAsset<Scripts::Configs::SObjects::HelicopterConfigs>(
      "Project::Scripts::Configs::SObjects::HelicopterConfigs");
  r.RegisterAsset<Scripts::Configs::SObjects::RopeInstData>("Project::Scripts::Configs::SObjects::RopeInstData");
  r.Register<Scripts::System::SystemConfigs>("Project::Scripts::System::SystemConfigs");
  r.Register<Scripts::General::LevelPositions>("Project::Scripts::General::LevelPositions");

  r.Register<Scripts::Rope::RopeHandler>("Project::Scripts::Rope::RopeHandler");
  r.Register<Scripts::Rope::RopeHead>("Project::Scripts::Rope::RopeHead");
  r.Register<Scripts::Connector>("Project::Scripts::Connector");
  r.Register<Scripts::System::RopesSystem>("Project::Scripts::System::RopesSystem");

  r.Register<Scripts::Stretcher::Stretcher>("Project::Scripts::Stretcher::Stretcher");
  r.Register<Scripts::Stretcher::HeliAttachPoints>("Project::Scripts::Stretcher::HeliAttachPoints");
  r.Register<Scripts::Stretcher::RopeAttachPoint>("Project::Scripts::Stretcher::RopeAttachPoint");
  r.Register<Scripts::Stretcher::LoseTrigger>("Project::Scripts::Stretcher::LoseTrigger");
  r.Register<Scripts::Stretcher::Colliders>("Project::Scripts::Stretcher::Colliders");
  r.Register<Scripts::General::CharacterHandler>("Project::Scripts::General::CharacterHandler");

  r.Register<Scripts::Helicopter::Helicopter>("Project::Scripts::Helicopter::Helicopter");
  r.Register<Scripts::Helicopter::HelicopterRopeHandler>("Project::Scripts::Helicopter::HelicopterRopeHandler");
  r.Register<Scripts::General::Environment>("Project::Scripts::General::Environment");

  r.Register<Scripts::System::LevelHelper>("Project::Scripts::System::LevelHelper");
  r.Register<SlowmoToggler>("SlowmoToggler");
  r.Method<SlowmoToggler>("Slowmo", &SlowmoToggler::Slowmo);
}

}  // namespace Project
