#include "utils/StateMachine/StateMachine.h"

#include "engine/content/Json.h"
#include "engine/core/Log.h"

#include <cstdint>
#include <utility>

namespace PellarUtils::StateMachine {

const engine::content::FieldTable& StateMachine::Fields() {
  using namespace engine::content;
  static const auto table = FieldTable::Of<StateMachine>({
      HELI_FIELD(StateMachine, states),
  });
  return table;
}

void StateMachine::Awake() {
  for (StateData& data : states) {
    stateDict[data.Name] = data;
    if (State* component = data.Component.get())
      component->StateMachine = this;
    else
      engine::log::error("{}: StateMachine: state \"{}\" has no Component", gameObject().path(), data.Name);
  }
}

void StateMachine::SetState(std::string_view state, float waitTime) {
  auto it = stateDict.find(state);
  if (it == stateDict.end()) {
    engine::log::error("State does not exist");
    return;
  }
  if (activeState && it->second.Component == activeState) return;
  activeStateName = std::string(state);
  const std::uint64_t request = ++requests;
  if (activeState && !exiting) {
    // A request made from inside the exit hook does not tell the state to exit again.
    struct Exiting {
      bool& flag;
      explicit Exiting(bool& f) : flag(f) { flag = true; }
      ~Exiting() { flag = false; }
    } scope(exiting);
    activeState->StateExit();
  }
  // The exit hook asked for another state: that request is the last one, and it has already
  // scheduled its own enter, so the name and the state that enters stay the same.
  if (request != requests) return;
  if (enterRoutine.IsRunning()) StopRoutine(enterRoutine);
  auto enter = [this, name = activeStateName] {
    activeState = stateDict.at(name).Component;
    activeState->StateEnter();
  };
  enterRoutine = StartRoutine(WaitTime(waitTime, std::move(enter)));
}

engine::Routine StateMachine::WaitTime(float time, std::function<void()> callBack) {
  co_await engine::WaitSeconds{time};
  if (callBack) callBack();
}

void StateMachine::Update() {
  if (activeState) activeState->StateUpdate();
}

void StateMachine::FixedUpdate() {
  if (activeState) activeState->StateFixedUpdate();
}

}  // namespace PellarUtils::StateMachine

namespace engine::content {

using PellarUtils::StateMachine::State;
using PellarUtils::StateMachine::StateData;

void Codec<StateData>::Read(StateData& out, const Json& v, ReadContext& ctx) {
  if (!v.is_object()) ctx.FailExpected(v, "a state {\"Name\": NAME, \"Component\": {\"ref\": PATH}}");
  ctx.CheckKeys(v, {"Name", "Component"});
  auto name = v.find("Name");
  if (name == v.end()) ctx.Fail(v, "a state needs a \"Name\"");
  Codec<std::string>::Read(out.Name, *name, ctx);
  auto component = v.find("Component");
  if (component == v.end() || component->is_null())
    ctx.Fail(component == v.end() ? v : *component, "state \"" + out.Name + "\" needs a Component");
  Codec<Ref<State>>::Read(out.Component, *component, ctx);
}

Json Codec<StateData>::Write(const StateData& data) {
  return Json{{"Name", data.Name}, {"Component", Codec<Ref<State>>::Write(data.Component)}};
}

void Codec<StateData>::Copy(StateData& dst, const StateData& src, const CloneContext& ctx) {
  dst.Name = src.Name;
  Codec<Ref<State>>::Copy(dst.Component, src.Component, ctx);
}

void Codec<StateData>::Write(const StateData& data, Json& out) { out = Write(data); }

}  // namespace engine::content
