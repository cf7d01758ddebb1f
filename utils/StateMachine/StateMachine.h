#pragma once
// A small named-state machine. A StateMachine behaviour holds a list of named states (StateData,
// set in the scene), each a behaviour derived from State; exactly one state at a time, the active
// one, gets StateUpdate every frame and StateFixedUpdate every physics step.
//
// SetState(name, waitTime) asks for a change: the old state is told StateExit at once and stays
// active (still updated) while the new one waits waitTime seconds of scaled game time — always at
// least until a later frame, also for 0 — and then enters. ActiveStateName names the target from
// the request on. Asking for the active state does nothing (it is not re-entered); asking again
// before a pending state entered cancels that enter and tells the old state StateExit once more.
// A name not in the list logs the error "State does not exist" and changes nothing. Once a state is
// active the machine always has one.
//
// A request made from inside the old state's StateExit (asking for C while leaving for B) is the
// last request and wins whole: C enters after its own delay and ActiveStateName reads C; B's enter
// is never scheduled and the old state is not told to exit a second time for it. (Followed step by
// step, the request order would enter B while the name read C.)
//
// Content:
//   { "type": "PellarUtils::StateMachine::StateMachine",
//     "states": [ { "Name": "Idle", "Component": { "ref": "./Idle" } },
//                 { "Name": "Run",  "Component": { "ref": "./Run", "component": "RunState" } } ] }
// An entry needs both keys and a Component (null is a content error). A later entry with the same
// name replaces an earlier one. Main thread only.
#include "engine/content/FieldTable.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/routine/Routine.h"
#include "utils/StateMachine/State.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace PellarUtils::StateMachine {

struct StateData {
  std::string Name;                // the key used to ask for the state
  engine::Ref<State> Component;    // the behaviour that implements it
};

class StateMachine : public engine::Behaviour {
 public:
  static const engine::content::FieldTable& Fields();

  // Filled in the scene (or, for a machine made in code, before it is awoken).
  std::vector<StateData> states;

  void SetState(std::string_view state, float waitTime);
  // The name last asked for by an accepted SetState; empty at first.
  const std::string& ActiveStateName() const { return activeStateName; }
  // The state that gets the update calls, or nullptr before the first one entered.
  State* ActiveState() const { return activeState.get(); }

 protected:
  // Builds the name map and gives every state its machine; no state is entered.
  void Awake() override;
  void Update() override;
  void FixedUpdate() override;

 private:
  // Waits `time` seconds of scaled game time, then calls callBack if set.
  engine::Routine WaitTime(float time, std::function<void()> callBack);

  std::map<std::string, StateData, std::less<>> stateDict;
  engine::Ref<State> activeState;
  std::string activeStateName;
  engine::RoutineHandle enterRoutine;  // the pending enter, if any
  std::uint64_t requests = 0;          // accepted requests so far
  bool exiting = false;                // inside the old state's StateExit
};

}  // namespace PellarUtils::StateMachine

// The content form of one entry of "states".
template <>
struct engine::content::Codec<PellarUtils::StateMachine::StateData> {
  static constexpr bool kSceneRefs = true;
  static void Read(PellarUtils::StateMachine::StateData& out, const Json& v, ReadContext& ctx);
  static Json Write(const PellarUtils::StateMachine::StateData& data);
  static void Write(const PellarUtils::StateMachine::StateData& data, Json& out);
  static void Copy(PellarUtils::StateMachine::StateData& dst, const PellarUtils::StateMachine::StateData& src,
                   const CloneContext& ctx);
};
