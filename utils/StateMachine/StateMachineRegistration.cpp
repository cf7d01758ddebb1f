#include "utils/StateMachine/StateMachineRegistration.h"

#include "engine/content/Registry.h"
#include "utils/StateMachine/StateMachine.h"

namespace PellarUtils::StateMachine {

void RegisterStateMachineTypes() { engine::content::ComponentRegistry::Instance().Register<StateMachine>(); }

}  // namespace PellarUtils::StateMachine
