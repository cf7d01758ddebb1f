// The stretcher's companions: the lose trigger, the character's slow-motion handler, the colliders
// switched on at a win.
#include "engine/core/GameObject.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Rigidbody.h"
#include "framework/di/Markers.h"
#include "framework/runtime/WaitSystem.h"
#include "framework/signals/SignalBus.h"
#include "framework/ui/FinishLevelHandler.h"
#include "game/camera/OnStartSlowMo.h"
#include "game/stretcher/CharacterHandler.h"
#include "game/stretcher/Colliders.h"
#include "game/stretcher/LoseTrigger.h"
#include "game/system/LevelHelper.h"

namespace Project::Scripts::Stretcher {

using Template::Scripts::DI::In;

const engine::content::FieldTable& LoseTrigger::Fields() {
  static const auto table = engine::content::FieldTable::Of<LoseTrigger>(
      &InjectedMono::Fields(), {HELI_FIELD(LoseTrigger, _levelHelper, In)});
  return table;
}

void LoseTrigger::OnTriggerEnter(engine::Collider& other) {
  if (_levelHelper && other.gameObject().GetComponent<engine::Joint>()) _levelHelper->AddEnterTriggerCollider(other);
}

void LoseTrigger::OnTriggerExit(engine::Collider& other) {
  if (_levelHelper && other.gameObject().GetComponent<engine::Joint>()) _levelHelper->AddExitTriggerCollider(other);
}

const engine::content::FieldTable& Colliders::Fields() {
  static const auto table = engine::content::FieldTable::Of<Colliders>(
      &InjectedMono::Fields(), {HELI_FIELD(Colliders, Collider)});
  return table;
}

void Colliders::OnSyncStart() {
  for (auto& c : Collider)
    if (c) c->SetEnabled(false);
  if (SignalBus)
    SignalBus->Sub<Template::Scripts::UI::WinLose::FinishLevelHandler::FinishSignal>(
        this, [this](Template::Scripts::UI::WinLose::FinishLevelHandler::FinishSignal s) {
          if (!s.IsWin) return;
          for (auto& c : Collider)
            if (c) c->SetEnabled(true);
        });
}

}  // namespace Project::Scripts::Stretcher

namespace Project::Scripts::General {

const engine::content::FieldTable& CharacterHandler::Fields() {
  static const auto table = engine::content::FieldTable::Of<CharacterHandler>(&InjectedMono::Fields(), {});
  return table;
}

void CharacterHandler::OnSyncStart() {
  if (SignalBus) SignalBus->Sub<&CharacterHandler::OnStartSlowMo>(this);
}

void CharacterHandler::OnStartSlowMo(Cam::OnStartSlowMo) {
  for (engine::Rigidbody* body : gameObject().GetComponentsInChildren<engine::Rigidbody>()) {
    body->SetDrag(1);
    body->SetAngularDrag(1);
    if (!WaitSystem) continue;
    engine::Ref<engine::Rigidbody> ref(body);
    WaitSystem->WaitRoutine(kFreezeDelay, {this, [ref] {
                                             if (ref) ref->SetIsKinematic(true);
                                           }});
  }
}

}  // namespace Project::Scripts::General
