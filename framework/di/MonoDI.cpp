#include "framework/di/MonoDI.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "framework/di/InjectedMono.h"
#include "framework/di/SceneObjectUtils.h"
#include "framework/di/SingleMono.h"
#include "framework/signals/SignalBus.h"

#include <string>

namespace Template::Scripts::DI {

engine::Ref<MonoDI> MonoDI::_instance;

MonoDI::MonoDI() = default;
MonoDI::~MonoDI() = default;

MonoDI* MonoDI::Instance() {
  if (MonoDI* current = _instance.get()) return current;
  engine::World* world = engine::World::currentOrNull();
  if (!world) return nullptr;
  MonoDI* found = world->FindObjectOfType<MonoDI>();
  if (!found) return nullptr;
  _instance = engine::Ref<MonoDI>(found);
  found->Init();
  return found;
}

void MonoDI::Init() {
  if (initialised_) return;
  initialised_ = true;
  std::string singlesHere;
  for (engine::Behaviour* b : gameObject().GetComponentsInChildren<engine::Behaviour>(false)) {
    _toInject.emplace_back(b);
    if (dynamic_cast<SingleMono*>(b))
      singlesHere += (singlesHere.empty() ? "" : ", ") + b->gameObject().path() + " (" + b->typeName() + ")";
  }
  if (!singlesHere.empty())
    engine::log::error(
        "{}: a SingleMono must not be put in the \"System\" object template; use a plain behaviour there instead: {}",
        gameObject().path(), singlesHere);
  for (SingleMono* s : Template::Scripts::Utils::SceneObjectUtils::Find<SingleMono>()) _toInject.emplace_back(s);
  bus_ = std::make_unique<Template::Scripts::Signal::SignalBus>();
  _toInject.emplace_back(bus_.get());
}

void MonoDI::FixDependencies(InjectedMono& injectedMono) {
  _generalInstaller.Inject(injectedMono, _toInject);
  if (phase_ == Phase::Collecting || phase_ == Phase::FirstPass) {
    _injectOnStart.emplace_back(&injectedMono);
    return;
  }
  StartNow(injectedMono);
}

void MonoDI::StartNow(InjectedMono& behaviour) {
  engine::BehaviourAccess::Guarded(behaviour, "OnSyncStart", [&] { behaviour.OnSyncStart(); });
  behaviour.OnSyncStartInternal();
}

void MonoDI::Start() {
  if (phase_ != Phase::Collecting) return;
  // Walked by index: pass 1 may append behaviours created from inside an OnSyncStart().
  phase_ = Phase::FirstPass;
  for (size_t i = 0; i < _injectOnStart.size(); ++i) {
    InjectedMono* b = _injectOnStart[i].get();
    if (b) engine::BehaviourAccess::Guarded(*b, "OnSyncStart", [b] { b->OnSyncStart(); });
  }
  phase_ = Phase::SecondPass;
  const size_t count = _injectOnStart.size();
  for (size_t i = 0; i < count; ++i)
    if (InjectedMono* b = _injectOnStart[i].get()) b->OnSyncStartInternal();
  phase_ = Phase::Started;
  _wasStart = true;
  _injectOnStart.clear();
}

}  // namespace Template::Scripts::DI
