// Trigger overlaps after each step and the OnTriggerEnter/OnTriggerExit calls they make.
#include "engine/physics/PhysicsScene.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsSceneDetail.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

#include <algorithm>
#include <cmath>

namespace engine::physics {

using namespace detail;

// ---------------------------------------------------------------- triggers

void PhysicsScene::ComputeTriggerPairs(std::map<PairKey, std::pair<ColliderRecord*, ColliderRecord*>>& out) {
  struct Probe final : btCollisionWorld::ContactResultCallback {
    const btCollisionObject* self = nullptr;
    std::vector<ColliderRecord*> hits;
    bool needsCollision(btBroadphaseProxy* p) const override {
      auto* o = static_cast<const btCollisionObject*>(p->m_clientObject);
      return o != self && InfoOf(o) != nullptr;
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper* w1, int, int) override {
      if (cp.getDistance() >= 0.f) return 0;
      const btCollisionObjectWrapper* other = w0->getCollisionObject() == self ? w1 : w0;
      if (auto* rec = static_cast<ColliderRecord*>(other->getCollisionShape()->getUserPointer())) hits.push_back(rec);
      return 0;
    }
  };
  for (auto& cp : colliders_) {
    ColliderRecord& c = *cp;
    if (!c.trigger || !c.object) continue;
    Probe probe;
    probe.self = c.object.get();
    world_->contactTest(c.object.get(), probe);
    for (ColliderRecord* h : probe.hits) {
      if (h == &c || !h->collider) continue;
      if (!h->owner && !c.owner) continue;             // two static colliders never report
      if (h->owner && h->owner == c.owner) continue;   // parts of one body
      if (!owner_.LayersCollide(c.layer, h->layer)) continue;
      ColliderRecord* a = c.serial < h->serial ? &c : h;
      ColliderRecord* b = c.serial < h->serial ? h : &c;
      out[PairKey{a->serial, b->serial}] = {a, b};
    }
  }
}

void PhysicsScene::Dispatch(const std::vector<TriggerEvent>& events) {
  for (const TriggerEvent& e : events) {
    if (e.enter && !PairLive(e.key)) continue;
    Send(e);
  }
}

void PhysicsScene::Send(const TriggerEvent& e) {
  Collider* a = e.a.get();
  Collider* b = e.b.get();
  if (!a || !b) return;
  // `this` may be detached by a callback (a scene unloaded inside it); Refs keep the rest safe.
  SendTo(*a, *b, e.enter);
  if (e.enter && (detached_ || !PairLive(e.key))) return;
  a = e.a.get();
  b = e.b.get();
  if (!a || !b) return;
  SendTo(*b, *a, e.enter);
}

void PhysicsScene::SendTo(Collider& self, Collider& other, bool enter) {
  std::vector<Ref<Behaviour>> targets;
  auto collect = [&](GameObject& go) {
    if (!go.activeInHierarchy() || go.isBeingDestroyed()) return;
    for (auto& comp : go.components())
      if (auto* b = dynamic_cast<Behaviour*>(comp.get()); b && b->isActiveAndEnabled()) targets.emplace_back(b);
  };
  collect(self.gameObject());
  if (Rigidbody* rb = self.attachedRigidbody(); rb && &rb->gameObject() != &self.gameObject()) collect(rb->gameObject());
  Ref<Collider> otherRef(&other);
  for (auto& t : targets) {
    Behaviour* b = t.get();
    if (!b || !b->isActiveAndEnabled() || !b->gameObject().activeInHierarchy()) continue;
    Collider* o = otherRef.get();
    if (!o) return;
    if (enter)
      BehaviourAccess::TriggerEnter(*b, *o);
    else
      BehaviourAccess::TriggerExit(*b, *o);
  }
}

}  // namespace engine::physics
