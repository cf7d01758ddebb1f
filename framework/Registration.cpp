#include "framework/Registration.h"

#include "engine/content/Registry.h"
#include "framework/di/InjectionRegistration.h"
#include "framework/runtime/TimeService.h"
#include "framework/samples/PoolController.h"
#include "framework/samples/PoolObjectMono.h"

namespace Template {

void RegisterFrameworkTypes() {
  static bool done = false;
  if (done) return;
  done = true;
  // Each area of the framework registers its own types here.
  Scripts::DI::RegisterInjectionTypes();
  {
    auto& r = engine::content::ComponentRegistry::Instance();
    r.Register<Scripts::TimeServices::TimeServiceMono>("Template::Scripts::TimeServices::TimeServiceMono");
    r.Register<Samples::Pool::PoolController>("Template::Samples::Pool::PoolController");
    r.Register<Samples::Pool::PoolObjectMono>("Template::Samples::Pool::PoolObjectMono");
  }
}

}  // namespace Template
