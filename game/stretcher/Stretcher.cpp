#include "game/stretcher/Stretcher.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "framework/di/Markers.h"
#include "framework/signals/SignalBus.h"
#include "game/camera/OnStartSlowMo.h"
#include "game/rope/Connector.h"
#include "game/rope/RopeHandler.h"
#include "game/rope/RopeHead.h"
#include "game/system/SystemConfigs.h"
#include "game/ui/OnClickFlyButton.h"

#include <algorithm>

namespace Project::Scripts::Stretcher {

using Template::Scripts::DI::Get;
using Template::Scripts::DI::GetChild;

const engine::content::FieldTable& Stretcher::Fields() {
  using engine::content::Field;
  static const auto table = engine::content::FieldTable::Of<Stretcher>(
      &InjectedMono::Fields(), {
                                   HELI_FIELD(Stretcher, AttachPoints, GetChild),
                                   HELI_FIELD(Stretcher, _rigidbody, Get),
                                   HELI_FIELD(Stretcher, _timeDir),
                                   HELI_FIELD(Stretcher, _randomOffset),
                                   HELI_FIELD(Stretcher, _force),
                               });
  return table;
}

engine::Collider* Stretcher::OwnCollider() const {
  for (engine::Collider* c : gameObject().GetComponents<engine::Collider>())
    if (!c->isTrigger()) return c;
  return gameObject().GetComponent<engine::Collider>();
}

void Stretcher::OnSyncStart() {
  if (SignalBus) {
    SignalBus->Sub<OnClickFlyButton>(this, [this](OnClickFlyButton) { OnStartFly(); });
    SignalBus->Sub<Cam::OnStartSlowMo>(this, [this](Cam::OnStartSlowMo) {
      if (!_rigidbody) return;
      _rigidbody->SetDrag(10);
      _rigidbody->SetAngularDrag(10);
    });
  }
  if (!_rigidbody)
    engine::log::error("{}: Stretcher: needs a Rigidbody on its own object; it cannot be lifted", gameObject().path());
  if (engine::Collider* c = OwnCollider()) c->SetSharedMaterial(System::GeneralOf(*this).AttachMaterial.get());
}

void Stretcher::OnStartFly() {
  const auto& g = System::GeneralOf(*this);
  if (engine::Rigidbody* body = _rigidbody.get()) {
    body->SetDrag(g.RigidbodyDrag);
    body->SetAngularDrag(g.RigidbodyAngularDrag);
    body->SetMass(g.RigidbodyMass);
  }
  if (engine::Collider* c = OwnCollider()) c->SetSharedMaterial(g.FlyMaterial.get());
  FastenRopes();
}

void Stretcher::FastenRopes() {
  engine::Transform* self = &transform();
  std::vector<engine::ParticleAttachment*> toFasten = gameObject().GetComponentsInChildren<engine::ParticleAttachment>();
  // The ropes whose heads sit on this stretcher's connectors.
  for (Rope::RopeHead* head : engine::World::current().FindObjectsOfType<Rope::RopeHead>()) {
    Connector* c = head->attachedConnector();
    if (!c || !c->transform().IsChildOf(*self)) continue;
    for (engine::ParticleAttachment* a : engine::World::current().FindObjectsOfType<engine::ParticleAttachment>())
      if (a->target() == &head->transform()) toFasten.push_back(a);
    // The head rides on its connector; the rope end is the stretcher's now.
    if (head->transform().parent() != &c->transform()) head->transform().SetParent(&c->transform(), true);
  }
  for (engine::ParticleAttachment* a : toFasten) {
    if (a->target() != self) a->SetTarget(self);
    engine::Ref<engine::ParticleAttachment> ref(a);
    if (std::find(_fastened.begin(), _fastened.end(), ref) == _fastened.end()) _fastened.push_back(ref);
  }
}

void Stretcher::StartShake() {
  StopShake();
  _routine = StartRoutine(Shake());
}

void Stretcher::StopShake() {
  StopRoutine(_routine);
  _pushRemaining = 0;  // the push under way ends with the swing
}

engine::Routine Stretcher::Shake() {
  const engine::Vector3 right = transform().right();
  co_await AddForce(right * _force);
  const engine::Vector3 left = -transform().right();
  co_await AddForce(left * _force);
}

engine::Routine Stretcher::AddForce(engine::Vector3 force) {
  // The impulses go out in the fixed steps (FixedUpdate), one of `force` a physics step for the
  // push's time, so a push moves the load the same at any frame rate; this routine lasts as long.
  _push = force;
  _pushRemaining = _timeDir + engine::Random::Range(-_randomOffset, _randomOffset);
  while (_pushRemaining > 0.f) co_await engine::WaitFrame{};
}

void Stretcher::FixedUpdate() {
  if (!(_pushRemaining > 0.f)) return;
  if (_rigidbody) _rigidbody->AddForce(_push, engine::ForceMode::Impulse);
  _pushRemaining -= engine::Time::deltaTime();  // the fixed step here
}

void Stretcher::OnDisable() { _pushRemaining = 0; }

const engine::content::FieldTable& HeliAttachPoints::Fields() {
  static const auto table = engine::content::FieldTable::Of<HeliAttachPoints>(&InjectedMono::Fields(), {});
  return table;
}

void HeliAttachPoints::OnSyncStart() {
  _points.clear();
  for (RopeAttachPoint* p : gameObject().GetComponentsInChildren<RopeAttachPoint>()) _points.emplace_back(p);
}

}  // namespace Project::Scripts::Stretcher
