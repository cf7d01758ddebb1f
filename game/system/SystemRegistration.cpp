#include "game/system/SystemRegistration.h"

#include "engine/content/Registry.h"
#include "game/system/LevelHelper.h"
#include "game/system/RopesSystem.h"
#include "game/system/SlowmoToggler.h"
#include "game/system/SystemConfigs.h"

namespace Project {

void RegisterSystemTypes() {
  auto& r = engine::content::ComponentRegistry::Instance();
  r.Register<Scripts::System::SystemConfigs>();
  // Every injected behaviour's SystemConfigs field takes exactly the game's class.
  Template::Scripts::DI::BindInjectedType<Template::Scripts::DI::SceneConfigs, Scripts::System::SystemConfigs>();
  r.Register<Scripts::System::RopesSystem>();
  r.Register<Scripts::System::LevelHelper>();
  r.Register<SlowmoToggler>();
  r.Method<SlowmoToggler>("Slowmo", &SlowmoToggler::Slowmo);
}

}  // namespace Project
