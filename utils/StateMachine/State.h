#pragma once
// One state of a StateMachine: a behaviour whose hooks the machine calls while it is the active
// state. Concrete states derive from it and are registered by the layer that owns them.
#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"

namespace PellarUtils::StateMachine {

class StateMachine;

class State : public engine::Behaviour {
 public:
  // The machine that owns this state; set by the machine when it is created.
  engine::Ref<::PellarUtils::StateMachine::StateMachine> StateMachine;

  // The machine's target entered (its delay has run out).
  virtual void StateEnter() = 0;
  // Every frame, and every physics step, while this is the active state.
  virtual void StateUpdate() = 0;
  virtual void StateFixedUpdate() = 0;
  // Another state was asked for; this one stays active until the other enters.
  virtual void StateExit() = 0;
};

}  // namespace PellarUtils::StateMachine
