// Ray, sphere and overlap queries against one scene's Bullet world.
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

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <cmath>

namespace engine::physics {

using namespace detail;

// ---------------------------------------------------------------- queries

ColliderRecord* PhysicsScene::LeafCollider(const btCollisionObject* obj, const btCollisionShape* shape, int childIndex) {
  // A hit is traced back through the shape's user pointer, which PlaceCollider sets to the
  // ColliderRecord; the object's own user pointer holds an ObjectInfo and can't tell a body's
  // colliders apart.
  if (!obj || !shape) return nullptr;
  if (shape->isCompound()) {
    auto* compound = static_cast<const btCompoundShape*>(shape);
    // The compound has no record of its own, so only a valid child index names a collider. A body
    // with three colliders accepts 0 to 2; the -1 that the callbacks pass without shape info ends
    // as null, which PassesFilter rejects.
    if (childIndex < 0 || childIndex >= compound->getNumChildShapes()) return nullptr;
    return static_cast<ColliderRecord*>(compound->getChildShape(childIndex)->getUserPointer());
  }
  return static_cast<ColliderRecord*>(shape->getUserPointer());
}

RaycastHit PhysicsScene::MakeHit(ColliderRecord& rec, const btVector3& point, const btVector3& normal, float distance) const {
  RaycastHit hit;
  hit.point = ToGlm(point);
  // A zero normal is passed on as it is, since normalizing it would divide by zero.
  hit.normal = ToGlm(normal.length2() > 0 ? normal.normalized() : normal);
  hit.distance = distance;
  hit.collider = rec.collider;
  // The owner is set for a body's triggers too, not only for its solid members, so a hit on either
  // reports the body and the body's transform.
  hit.rigidbody = rec.owner ? rec.owner->rb : nullptr;
  hit.transform = hit.rigidbody ? &hit.rigidbody->transform() : &rec.collider->transform();
  return hit;
}

namespace {

// The exact test, made per collider once a hit is known. ObjectWanted runs earlier, per Bullet
// object, and can only rule out whole objects.
bool PassesFilter(const ColliderRecord* rec, const PhysicsScene::QueryFilter& f) {
  if (!rec || !rec->collider) return false;
  if (f.only && rec != f.only) return false;
  // The layer is cut to 0..31 to keep the shift defined, and the unsigned cast makes it a logical
  // one. Layer 3 against mask 8 gives 8 >> 3 = 1 and passes.
  if (!((static_cast<unsigned>(f.layerMask) >> static_cast<unsigned>(rec->layer & 31)) & 1u)) return false;
  if (rec->trigger && !f.triggers) return false;
  return true;
}

// Coarse test before the narrow phase. The layer is left to PassesFilter because one body can hold
// colliders on different layers.
bool ObjectWanted(const btBroadphaseProxy* p, const PhysicsScene::QueryFilter& f) {
  auto* o = static_cast<const btCollisionObject*>(p->m_clientObject);
  const ObjectInfo* info = InfoOf(o);
  if (!info) return false;
  if (info->kind == ObjectKind::Trigger && !f.triggers) return false;
  if (f.only && f.only->queryObject() != o) return false;
  return true;
}

}  // namespace

// Appends to `out` without clearing or sorting it. With closestOnly each accepted hit shortens the
// ray, so several entries may still be added, and the last one is the nearest.
void PhysicsScene::RayHits(const btVector3& from, const btVector3& to, const QueryFilter& f, bool closestOnly,
                           std::vector<std::pair<float, RaycastHit>>& out) {
  struct Cb final : btCollisionWorld::RayResultCallback {
    PhysicsScene* scene;
    const QueryFilter* f;
    bool closest;
    btVector3 from, to;
    std::vector<std::pair<float, RaycastHit>>* out;
    bool needsCollision(btBroadphaseProxy* p) const override { return ObjectWanted(p, *f); }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
      int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
      // With a single wanted collider the ray is cast at that collider's own shape, so no child
      // index arrives; looking it up through the body's compound would find nothing.
      ColliderRecord* rec = f->only ? const_cast<ColliderRecord*>(f->only)
                                    : LeafCollider(r.m_collisionObject, r.m_collisionObject->getCollisionShape(), child);
      // Returning the unchanged fraction lets the ray go on past a rejected collider to whatever
      // lies behind it.
      if (!PassesFilter(rec, *f)) return m_closestHitFraction;
      if (r.m_hitFraction <= 0.f) return m_closestHitFraction;  // starts inside it
      btVector3 n = normalInWorld ? r.m_hitNormalLocal : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
      btVector3 point = from.lerp(to, r.m_hitFraction);
      out->emplace_back(r.m_hitFraction, scene->MakeHit(*rec, point, n, r.m_hitFraction * (to - from).length()));
      // Without this narrowing the fraction stays at 1 and Bullet keeps reporting hits along the
      // whole ray.
      if (closest) {
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
      }
      return m_closestHitFraction;
    }
  } cb;
  cb.scene = this;
  cb.f = &f;
  cb.closest = closestOnly;
  cb.from = from;
  cb.to = to;
  cb.out = &out;
  cb.m_flags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
  // Skips the broadphase and casts at one shape, placed where its transform is now rather than
  // where the Bullet object stands. needsCollision isn't asked on this path, so PassesFilter alone
  // applies the layer and trigger rules.
  if (f.only) {
    btCollisionObject* o = f.only->queryObject();
    // A collider with a degenerate size has no shape and so gives no hits.
    if (!o || !f.only->shape) return;
    btTransform a(btQuaternion::getIdentity(), from), b(btQuaternion::getIdentity(), to);
    btCollisionWorld::rayTestSingle(a, b, o, f.only->shape.get(), ColliderPose(*f.only), cb);
    return;
  }
  world_->rayTest(from, to, cb);
}

// Sweeps the whole world even when f.only is set; the two filters then drop the other objects and
// the other colliders of the same body.
void PhysicsScene::SphereHits(const btVector3& from, const btVector3& to, float radius, const QueryFilter& f,
                              std::vector<std::pair<float, RaycastHit>>& out) {
  struct Cb final : btCollisionWorld::ConvexResultCallback {
    PhysicsScene* scene;
    const QueryFilter* f;
    float length;
    std::vector<std::pair<float, RaycastHit>>* out;
    bool needsCollision(btBroadphaseProxy* p) const override { return ObjectWanted(p, *f); }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
      int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
      ColliderRecord* rec = LeafCollider(r.m_hitCollisionObject, r.m_hitCollisionObject->getCollisionShape(), child);
      if (!PassesFilter(rec, *f)) return m_closestHitFraction;
      if (r.m_hitFraction <= 0.f) return m_closestHitFraction;  // overlapping at the start
      btVector3 n = normalInWorld ? r.m_hitNormalLocal
                                  : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
      // Bullet's m_hitPointLocal is a world position here despite its name, so it goes to MakeHit
      // without a transform. A sweep of 20 units hit at fraction 0.25 gives a distance of 5.
      out->emplace_back(r.m_hitFraction, scene->MakeHit(*rec, r.m_hitPointLocal, n, r.m_hitFraction * length));
      // Shortens the sweep, so a later entry in `out` is nearer than the ones before it.
      m_closestHitFraction = r.m_hitFraction;
      return m_closestHitFraction;
    }
  } cb;
  cb.scene = this;
  cb.f = &f;
  cb.length = (to - from).length();
  cb.out = &out;
  btSphereShape sphere(radius);
  btTransform a(btQuaternion::getIdentity(), from), b(btQuaternion::getIdentity(), to);
  world_->convexSweepTest(&sphere, a, b, cb);
}

// Bullet reports contact points, not pairs, so a collider that touches the probe at four points is
// appended four times.
void PhysicsScene::Overlaps(const btCollisionObject& probe, const QueryFilter& f, std::vector<ColliderRecord*>& out) {
  struct Cb final : btCollisionWorld::ContactResultCallback {
    const QueryFilter* f;
    const btCollisionObject* self;
    std::vector<ColliderRecord*>* out;
    bool needsCollision(btBroadphaseProxy* p) const override {
      // The probe may itself be in the world and must not find itself.
      return p->m_clientObject != self && ObjectWanted(p, *f);
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper* w1, int, int) override {
      // Bullet also reports points that are close but still apart; only real penetration counts as
      // an overlap.
      if (cp.getDistance() >= 0.f) return 0;
      // Bullet may hand over the two objects in either order.
      const btCollisionObjectWrapper* other = w0->getCollisionObject() == self ? w1 : w0;
      // For a compound the wrapper already refers to the child shape that was touched, so
      // LeafCollider isn't needed here.
      auto* rec = static_cast<ColliderRecord*>(other->getCollisionShape()->getUserPointer());
      if (PassesFilter(rec, *f)) out->push_back(rec);
      return 0;
    }
  } cb;
  cb.f = &f;
  cb.self = &probe;
  cb.out = &out;
  world_->contactTest(const_cast<btCollisionObject*>(&probe), cb);
}

}  // namespace engine::physics
