#include "framework/runtime/RuntimeRegistration.h"

#include "engine/content/Registry.h"
#include "framework/runtime/TimeService.h"
#include "framework/runtime/WaitSystem.h"

namespace Template::Scripts::RuntimeUtils {

void RegisterRuntimeTypes() {
  auto& r = engine::content::ComponentRegistry::Instance();
  r.Register<WaitSystem>();
  r.Register<TimeServices::TimeServiceMono>();
}

}  // namespace Template::Scripts::RuntimeUtils
