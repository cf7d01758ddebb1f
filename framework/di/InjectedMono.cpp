#include "framework/di/InjectedMono.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "framework/di/Markers.h"
#include "framework/di/MonoDI.h"
#include "framework/di/SceneConfigs.h"
#include "framework/levels/SceneProgression.h"
#include "framework/runtime/WaitSystem.h"
#include "framework/signals/SignalBus.h"

namespace Template::Scripts::DI {

const engine::content::FieldTable& InjectedMono::Fields() {
  using engine::content::Field;
  static const auto table = engine::content::FieldTable::Of<InjectedMono>({
      HELI_FIELD(InjectedMono, SignalBus, In),
      HELI_FIELD(InjectedMono, SceneProgression, In),
      HELI_FIELD(InjectedMono, WaitSystem, In),
      HELI_FIELD(InjectedMono, SystemConfigs, In),
  });
  return table;
}

engine::Routine InjectedMono::OnSyncLastCallRoutine() { co_await engine::WaitFrame{}; }

void InjectedMono::OnSyncStartInternal() {
  engine::BehaviourAccess::Guarded(*this, "OnSyncAfterStart", [this] { OnSyncAfterStart(); });
  engine::BehaviourAccess::Guarded(*this, "OnSyncLastCallRoutine", [this] { StartRoutine(OnSyncLastCallRoutine()); });
}

void InjectedMono::Awake() {
  MonoDI* container = MonoDI::Instance();
  if (!container) {
    engine::log::error("{}: {}: no injection container (MonoDI) is active in the loaded scenes; it stays uninjected",
                       gameObject().path(), typeName());
    return;
  }
  container->FixDependencies(*this);
}

}  // namespace Template::Scripts::DI
