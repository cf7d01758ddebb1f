#pragma once

namespace PellarUtils::StateMachine {
// Registers the state machine with the content registry (idempotent). Concrete states are
// registered by the folder that defines them.
void RegisterStateMachineTypes();
}  // namespace PellarUtils::StateMachine
