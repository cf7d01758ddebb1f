#include "engine/core/Behaviour.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace engine {

Behaviour::~Behaviour() = default;

void Behaviour::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  gameObject().world().Refresh(*this);
}

RoutineHandle Behaviour::StartRoutine(Routine routine) {
  GameObject& go = gameObject();
  if (!go.activeInHierarchy() || go.isBeingDestroyed() || destroying_) {
    log::warning("{}: {}: a routine cannot start on an inactive object", go.path(), typeName());
    return {};
  }
  return go.world().routines().Start(std::move(routine), this);
}

void Behaviour::StopRoutine(const RoutineHandle& handle) { gameObject().world().routines().Stop(handle); }

void Behaviour::StopAllRoutines() { gameObject().world().routines().StopOwnedBy(this); }

void BehaviourAccess::TriggerEnter(Behaviour& b, Collider& other) {
  Guarded(b, "OnTriggerEnter", [&] { b.OnTriggerEnter(other); });
}

void BehaviourAccess::TriggerExit(Behaviour& b, Collider& other) {
  Guarded(b, "OnTriggerExit", [&] { b.OnTriggerExit(other); });
}

void BehaviourAccess::ReportException(Behaviour& b, const char* callback, const char* what) {
  log::error("{}: {}.{}: {}", b.gameObject().path(), b.typeName(), callback, what);
}

}  // namespace engine
