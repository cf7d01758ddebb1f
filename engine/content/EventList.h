#pragma once
// Actions bound in the editor (a button's onClick and the like): a list of calls, each a target
// object, the name of a method the target's class registered (ComponentRegistry::Method), and an
// optional argument. Content form:
//   [ { "ref": "/Canvas/Finish", "component": "FinishLevelHandler", "method": "OnPressNext" },
//     { "ref": "/Canvas/Menu", "method": "SetActive", "arg": false } ]   // no "component": the object
// Invoke() calls them in order: a call whose target is gone is skipped; an exception in one is logged
// and the rest still run. Code may also add listeners bound to an owner Ref (not part of content).
#include "engine/core/Object.h"

#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace engine::content {

// The argument of a one-argument method: a bool, a number or a string.
using EventArg = std::variant<bool, double, std::string>;

struct PersistentCall {
  Ref<Object> target;     // a GameObject, a component or an asset
  std::string component;  // registered name of the target's type when it is a component ("" otherwise)
  std::string method;
  std::optional<EventArg> arg;
};

class EventList {
 public:
  // Adds a call of a registered method; `component` is filled in from the registry.
  void Add(Ref<Object> target, std::string method, std::optional<EventArg> arg = std::nullopt);
  const std::vector<PersistentCall>& calls() const { return calls_; }
  std::vector<PersistentCall>& calls() { return calls_; }
  int callCount() const { return static_cast<int>(calls_.size()); }

  // A code listener; with an owner it is skipped once the owner is gone.
  void AddListener(std::function<void()> listener, Ref<Object> owner = nullptr);
  void RemoveAllListeners() { listeners_.clear(); }
  int listenerCount() const { return static_cast<int>(listeners_.size()); }

  // The persistent calls in order, then the listeners.
  void Invoke() const;

 private:
  struct Listener {
    std::function<void()> fn;
    Ref<Object> owner;
    bool owned = false;
  };
  std::vector<PersistentCall> calls_;
  std::vector<Listener> listeners_;
};

}  // namespace engine::content
