#pragma once
// Base of every injected behaviour. When its object is created (Awake: at load, or at the first
// activation of an object that starts inactive) it hands itself to the scene's container (MonoDI),
// which fills its marked fields and then queues it for the scene's synchronized start or, once that
// start has run, starts it at once — before its creation returns.
//
// Started means, in this order: OnSyncStart() (set-up: subscribe to signals here), OnSyncAfterStart(),
// then the routine of OnSyncLastCallRoutine() (by default it waits one frame and ends). The creation
// hook is the container's; subclasses cannot replace it (Awake is final), and set-up goes into
// OnSyncStart(), never into the creation hook.
//
// A scene without a container: the behaviour logs one error naming its object and stays uninjected;
// its stages never run.
//
// The four fields below are marked In. SystemConfigs is the scene's configuration holder, whose
// class the game derives from SceneConfigs and binds to it (SceneConfigs.h), so the field takes
// exactly that class; the game reads it through its own accessor (System::ConfigsOf).
#include "engine/content/FieldTable.h"
#include "engine/core/Behaviour.h"
#include "engine/routine/Routine.h"

namespace Template::Scripts::Signal {
class SignalBus;
}
namespace Template::Scripts::Levels {
class SceneProgression;
}
namespace Template::Scripts::RuntimeUtils {
class WaitSystem;
}
namespace Template::Scripts::DI {

class MonoDI;
class SceneConfigs;

class InjectedMono : public engine::Behaviour {
 public:
  static const engine::content::FieldTable& Fields();

  engine::Ref<Template::Scripts::Signal::SignalBus> SignalBus;
  engine::Ref<Template::Scripts::Levels::SceneProgression> SceneProgression;
  engine::Ref<Template::Scripts::RuntimeUtils::WaitSystem> WaitSystem;
  engine::Ref<SceneConfigs> SystemConfigs;

  // OnSyncAfterStart(), then starts OnSyncLastCallRoutine() on this behaviour. An exception from a
  // stage is logged naming the behaviour and the stage; the next stage still runs.
  void OnSyncStartInternal();

 protected:
  InjectedMono() = default;

  virtual void OnSyncStart() {}
  virtual void OnSyncAfterStart() {}
  virtual engine::Routine OnSyncLastCallRoutine();

 private:
  friend class MonoDI;
  void Awake() final;
};

}  // namespace Template::Scripts::DI
