#include "engine/physics/Physics.h"

#include "engine/content/Registry.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/PhysicsMaterial.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

namespace {
physics::PhysicsWorld& Current() { return physics::PhysicsWorld::Of(World::current()); }
}  // namespace

Vector3 Physics::gravity() { return Current().gravity(); }
void Physics::SetGravity(const Vector3& g) { Current().SetGravity(g); }
bool Physics::queriesHitTriggers() { return Current().queriesHitTriggers(); }
void Physics::SetQueriesHitTriggers(bool on) { Current().SetQueriesHitTriggers(on); }

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, int layerMask,
                      QueryTriggerInteraction q) {
  return Current().Raycast(origin, direction, nullptr, maxDistance, layerMask, q);
}
bool Physics::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance, int layerMask,
                      QueryTriggerInteraction q) {
  return Current().Raycast(origin, direction, &hit, maxDistance, layerMask, q);
}
bool Physics::Raycast(const Ray& ray, float maxDistance, int layerMask, QueryTriggerInteraction q) {
  return Current().Raycast(ray.origin, ray.direction, nullptr, maxDistance, layerMask, q);
}
bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask, QueryTriggerInteraction q) {
  return Current().Raycast(ray.origin, ray.direction, &hit, maxDistance, layerMask, q);
}

std::vector<RaycastHit> Physics::RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance,
                                            int layerMask, QueryTriggerInteraction q) {
  return Current().RaycastAll(origin, direction, maxDistance, layerMask, q);
}
std::vector<RaycastHit> Physics::RaycastAll(const Ray& ray, float maxDistance, int layerMask, QueryTriggerInteraction q) {
  return Current().RaycastAll(ray.origin, ray.direction, maxDistance, layerMask, q);
}

bool Physics::SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit,
                         float maxDistance, int layerMask, QueryTriggerInteraction q) {
  return Current().SphereCast(origin, radius, direction, &hit, maxDistance, layerMask, q);
}
bool Physics::SphereCast(const Ray& ray, float radius, RaycastHit& hit, float maxDistance, int layerMask,
                         QueryTriggerInteraction q) {
  return Current().SphereCast(ray.origin, radius, ray.direction, &hit, maxDistance, layerMask, q);
}
bool Physics::SphereCast(const Ray& ray, float radius, float maxDistance, int layerMask, QueryTriggerInteraction q) {
  return Current().SphereCast(ray.origin, radius, ray.direction, nullptr, maxDistance, layerMask, q);
}

std::vector<Collider*> Physics::OverlapSphere(const Vector3& center, float radius, int layerMask,
                                              QueryTriggerInteraction q) {
  return Current().OverlapSphere(center, radius, layerMask, q);
}

void Physics::OverlapSphere(const Vector3& center, float radius, std::vector<Collider*>& results, int layerMask,
                            QueryTriggerInteraction q) {
  Current().OverlapSphere(center, radius, layerMask, q, results);
}

void Physics::IgnoreLayerCollision(int layer1, int layer2, bool ignore) { Current().IgnoreLayerCollision(layer1, layer2, ignore); }
bool Physics::GetIgnoreLayerCollision(int layer1, int layer2) { return Current().GetIgnoreLayerCollision(layer1, layer2); }
void Physics::SyncTransforms() { Current().SyncTransforms(); }

}  // namespace engine

namespace engine::physics {

void RegisterPhysicsTypes() {
  auto& r = content::ComponentRegistry::Instance();
  r.Register<Rigidbody>();
  r.Register<Collider>();
  r.Register<BoxCollider>();
  r.Register<SphereCollider>();
  r.Register<CapsuleCollider>();
  r.Register<Joint>();
  r.Register<FixedJoint>();
  r.Register<HingeJoint>();
  r.Register<CharacterJoint>();
  r.RegisterAsset<PhysicsMaterial>();
}

void Install(World& world) { PhysicsWorld::Of(world); }

}  // namespace engine::physics
