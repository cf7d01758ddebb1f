#include "framework/Registration.h"

#include "engine/content/Registry.h"
#include "framework/di/InjectionRegistration.h"
#include "framework/levels/FlowRegistration.h"
#include "framework/runtime/RuntimeRegistration.h"
#include "framework/samples/SampleRegistration.h"

namespace Template {

void RegisterFrameworkTypes() {
  static bool done = false;
  if (done) return;
  done = true;
  // Each folder of the framework registers its own types; this calls each folder's function.
  Scripts::DI::RegisterInjectionTypes();
  Scripts::Levels::RegisterFlowTypes();
  Scripts::RuntimeUtils::RegisterRuntimeTypes();
  Samples::RegisterSampleTypes();
}

}  // namespace Template
