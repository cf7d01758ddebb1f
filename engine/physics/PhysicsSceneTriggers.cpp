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
#include <deque>

namespace engine::physics {

using namespace detail;

// ---------------------------------------------------------------- triggers

// Whether an overlap of `trigger` with `other` is reported: two static colliders never report,
// nor parts of one body, nor layers that do not collide.
bool PhysicsScene::CanReport(const ColliderRecord& trigger, const ColliderRecord& other) const {
  if (&other == &trigger || !other.collider) return false;
  if (!other.owner && !trigger.owner) return false;
  if (other.owner && other.owner == trigger.owner) return false;
  return owner_.LayersCollide(trigger.layer, other.layer);
}

// Whether any collider that `other` carries could be reported with `trigger`. Objects that cannot are
// left out before the narrow phase, which is most of what a trigger pass costs (a connector volume
// overlaps the whole ragdoll, whose layer it ignores).
bool PhysicsScene::CanReport(const ColliderRecord& trigger, const btCollisionObject& other) const {
  const ObjectInfo* info = InfoOf(&other);
  if (!info) return false;
  if (info->kind != ObjectKind::Body) return !info->collider || CanReport(trigger, *info->collider);
  if (!info->body) return true;
  // A body's shape is its member colliders' shapes (or none).
  for (const ColliderRecord* m : info->body->members)
    if (CanReport(trigger, *m)) return true;
  return false;
}

namespace {
enum class Side { Inside, Outside, Unknown };

// Where a shape's bounds lie against a box trigger, in the box's frame: wholly inside its inner box
// (the box less its margin), so the shape certainly overlaps it; clear of its outer box by more than
// the narrow phase's tolerance, so it certainly does not; or neither, which only the narrow phase
// can tell.
Side SideOf(const btCollisionShape& shape, const btTransform& poseInBox, const btVector3& inner, const btVector3& outer) {
  btVector3 mn, mx;
  shape.getAabb(poseInBox, mn, mx);
  if (shape.isConvex() && mn.x() >= -inner.x() && mn.y() >= -inner.y() && mn.z() >= -inner.z() &&
      mx.x() <= inner.x() && mx.y() <= inner.y() && mx.z() <= inner.z())
    return Side::Inside;
  // A primitive whose centre lies well inside the inner box overlaps it deeply (a rope head resting
  // in its connector's volume).
  const int type = shape.getShapeType();
  if (type == SPHERE_SHAPE_PROXYTYPE || type == BOX_SHAPE_PROXYTYPE || type == CAPSULE_SHAPE_PROXYTYPE ||
      type == CYLINDER_SHAPE_PROXYTYPE) {
    const btVector3& c = poseInBox.getOrigin();
    constexpr btScalar kDeep = 0.005f;
    if (std::abs(c.x()) < inner.x() - kDeep && std::abs(c.y()) < inner.y() - kDeep && std::abs(c.z()) < inner.z() - kDeep)
      return Side::Inside;
  }
  // A clear gap well above float rounding at the scene's sizes: the narrow phase's distance is never
  // below the true one by that much.
  constexpr btScalar kClear = 0.005f;
  if (mn.x() > outer.x() + kClear || mn.y() > outer.y() + kClear || mn.z() > outer.z() + kClear ||
      mx.x() < -outer.x() - kClear || mx.y() < -outer.y() - kClear || mx.z() < -outer.z() - kClear)
    return Side::Outside;
  return Side::Unknown;
}
}  // namespace

// Whether every shape of `other` lies either wholly inside a box trigger's inner box or clearly
// outside it, so that the narrow phase would only confirm what the bounds say, at the cost of a
// penetration depth for each overlap (a ragdoll lying in the stretcher's lose volume is eleven of
// them every step, and limbs near its sides more); the colliders inside go into `hits`.
bool PhysicsScene::SettledByBounds(const ColliderRecord& trigger, const btCollisionObject& other,
                                   std::vector<ColliderRecord*>& hits) {
  if (!trigger.shape || trigger.shape->getShapeType() != BOX_SHAPE_PROXYTYPE) return false;
  const auto& box = static_cast<const btBoxShape&>(*trigger.shape);
  const btVector3 inner = box.getHalfExtentsWithoutMargin();
  const btVector3 outer = box.getHalfExtentsWithMargin();
  const btTransform toBox = trigger.object->getWorldTransform().inverse() * other.getWorldTransform();
  const btCollisionShape& shape = *other.getCollisionShape();
  if (shape.isCompound()) {
    const auto& compound = static_cast<const btCompoundShape&>(shape);
    const int n = compound.getNumChildShapes();
    if (n == 0) return false;
    std::uint64_t inside = 0;  // a bit per child (bodies have far fewer than 64 colliders)
    if (n > 64) return false;
    for (int i = 0; i < n; ++i) {
      const Side side = SideOf(*compound.getChildShape(i), toBox * compound.getChildTransform(i), inner, outer);
      if (side == Side::Unknown) return false;
      if (side == Side::Inside) inside |= std::uint64_t{1} << i;
    }
    for (int i = 0; i < n; ++i)
      if (inside & (std::uint64_t{1} << i))
        if (auto* rec = static_cast<ColliderRecord*>(compound.getChildShape(i)->getUserPointer())) hits.push_back(rec);
    return true;
  }
  const Side side = SideOf(shape, toBox, inner, outer);
  if (side == Side::Unknown) return false;
  if (side == Side::Inside)
    if (auto* rec = static_cast<ColliderRecord*>(shape.getUserPointer())) hits.push_back(rec);
  return true;
}

void PhysicsScene::ComputeTriggerPairs(std::vector<TriggerPair>& out) {
  struct Probe final : btCollisionWorld::ContactResultCallback {
    const PhysicsScene* scene = nullptr;
    const ColliderRecord* trigger = nullptr;
    std::vector<ColliderRecord*>* hits = nullptr;
    bool needsCollision(btBroadphaseProxy* p) const override {
      auto* o = static_cast<const btCollisionObject*>(p->m_clientObject);
      if (o == trigger->object.get() || !scene->CanReport(*trigger, *o)) return false;
      return !SettledByBounds(*trigger, *o, *hits);  // an object settled by its bounds needs no narrow phase
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper* w1, int, int) override {
      if (cp.getDistance() >= 0.f) return 0;
      const btCollisionObjectWrapper* other = w0->getCollisionObject() == trigger->object.get() ? w1 : w0;
      if (auto* rec = static_cast<ColliderRecord*>(other->getCollisionShape()->getUserPointer())) hits->push_back(rec);
      return 0;
    }
  };
  out.clear();
  // Room made at the first step for more pairs than a scene has at once, so a new pair later on
  // does not grow the lists in a steady frame.
  if (out.capacity() < 64) out.reserve(64);
  if (triggerHits_.capacity() < 64) triggerHits_.reserve(64);
  for (auto& cp : colliders_) {
    ColliderRecord& c = *cp;
    if (!c.trigger || !c.object) continue;
    triggerHits_.clear();
    Probe probe;
    probe.scene = this;
    probe.trigger = &c;
    probe.hits = &triggerHits_;
    world_->contactTest(c.object.get(), probe);
    for (ColliderRecord* h : triggerHits_) {
      if (!CanReport(c, *h)) continue;
      ColliderRecord* a = c.serial < h->serial ? &c : h;
      ColliderRecord* b = c.serial < h->serial ? h : &c;
      out.push_back({PairKey{a->serial, b->serial}, a, b});
    }
  }
  std::sort(out.begin(), out.end(), [](const TriggerPair& x, const TriggerPair& y) { return x.key < y.key; });
  out.erase(std::unique(out.begin(), out.end(), [](const TriggerPair& x, const TriggerPair& y) { return x.key == y.key; }),
            out.end());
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

namespace {
// The behaviours an event goes to, one list per nested dispatch (a handler may cause another),
// kept between events so that sending one allocates nothing once the lists have grown.
std::deque<std::vector<Ref<Behaviour>>> g_sendLists;
size_t g_sendDepth = 0;
}  // namespace

void PhysicsScene::SendTo(Collider& self, Collider& other, bool enter) {
  if (g_sendLists.size() <= g_sendDepth) g_sendLists.emplace_back();
  std::vector<Ref<Behaviour>>& targets = g_sendLists[g_sendDepth];
  targets.clear();
  struct Depth {
    std::vector<Ref<Behaviour>>& list;
    explicit Depth(std::vector<Ref<Behaviour>>& l) : list(l) { ++g_sendDepth; }
    ~Depth() {
      list.clear();  // holds no references past the event
      --g_sendDepth;
    }
  } depth(targets);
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
