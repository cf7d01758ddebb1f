#include "utils/Registration.h"

#include "utils/StateMachine/StateMachineRegistration.h"

namespace PellarUtils {

void RegisterUtilsTypes() {
  static bool done = false;
  if (done) return;
  done = true;
  // Each folder of the utility library registers its own types; this calls each folder's function.
  StateMachine::RegisterStateMachineTypes();
}

}  // namespace PellarUtils
