#pragma once
// The scene's injection container: a plain behaviour on the scene's system container object (built
// from the "System" object template), which carries the scene's services on itself and its children.
//
// Registry: built once per container, by the first injected behaviour of its scene to be created
// (Instance()): every behaviour on the container's object and its active descendants in hierarchy
// order (the container itself among them), then every SingleMono of the active scene in root
// order, then the one SignalBus, which the container creates and owns for the scene's lifetime.
// The registry is fixed once built; destroyed entries are skipped by injection.
//
// Synchronized start (this behaviour's Start, before its first Update), once per container:
// pass 1 calls OnSyncStart() on every queued behaviour in creation order, pass 2 then calls
// OnSyncStartInternal() on each (OnSyncAfterStart() and the first step of its last-call routine,
// before the next behaviour's). So during any OnSyncStart() every behaviour present at load is
// injected, and during any OnSyncAfterStart() all of them have run OnSyncStart().
//
// Decisions where the design leaves room:
// - A behaviour created while pass 1 runs (from an OnSyncStart()) joins the queue and gets its
//   OnSyncStart() in pass 1 and its OnSyncStartInternal() in pass 2; one created while pass 2 runs
//   is started at once, since every queued behaviour has had OnSyncStart() by then. Either way each
//   behaviour is started exactly once, OnSyncStart() before OnSyncAfterStart().
// - An exception from a stage is logged naming the behaviour and the stage; the behaviour's next
//   stage and the other behaviours still run, and the container counts as started afterwards.
// - A SingleMono under the container object is reported once per container (at its registry build);
//   it stays registered, and works.
#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "framework/di/GeneralInstaller.h"

#include <memory>
#include <vector>

namespace Template::Scripts::Signal {
class SignalBus;
}

namespace Template::Scripts::DI {

class InjectedMono;

class MonoDI : public engine::Behaviour {
 public:
  MonoDI();
  ~MonoDI() override;

  // The scene's container: the current one while it lives, else the first active MonoDI of the
  // loaded scenes, whose registry is built now. nullptr when there is none.
  static MonoDI* Instance();

  // Injects one behaviour, then queues it for the synchronized start or, once that has begun its
  // second pass, starts it at once. Called from InjectedMono's creation hook.
  void FixDependencies(InjectedMono& injectedMono);

  // The registry (empty until the first injected behaviour of the scene is created).
  const std::vector<engine::Ref<engine::Object>>& registry() const { return _toInject; }
  // The container's bus (nullptr until the registry is built).
  Template::Scripts::Signal::SignalBus* signalBus() const { return bus_.get(); }
  bool wasStart() const { return _wasStart; }

 private:
  void Start() override;
  void Init();
  void StartNow(InjectedMono& behaviour);

  enum class Phase { Collecting, FirstPass, SecondPass, Started };

  static engine::Ref<MonoDI> _instance;
  std::vector<engine::Ref<engine::Object>> _toInject;
  GeneralInstaller _generalInstaller;
  std::vector<engine::Ref<InjectedMono>> _injectOnStart;
  bool _wasStart = false;
  Phase phase_ = Phase::Collecting;
  bool initialised_ = false;
  std::unique_ptr<Template::Scripts::Signal::SignalBus> bus_;
};

}  // namespace Template::Scripts::DI
