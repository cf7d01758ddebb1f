#include "utils/Registration.h"

#include "engine/content/Registry.h"
#include "utils/StateMachine/StateMachine.h"

namespace PellarUtils {

void RegisterUtilsTypes() {
  static bool done = false;
  if (done) return;
  done = true;
  // Each area of the utility library registers its own types here.
  auto& registry = engine::content::ComponentRegistry::Instance();
  registry.Register<StateMachine::StateMachine>("PellarUtils::StateMachine::StateMachine");
}

}  // namespace PellarUtils
