#pragma once
// The physics layer's entry points: registration, installation, and the script-facing queries.
//
//   engine::physics::RegisterPhysicsTypes();   // once per process (RegisterEngineTypes does it)
//   engine::physics::Install(world);           // once per world (App::Start does it)
//
//   engine::RaycastHit hit;
//   if (engine::Physics::SphereCast(ray, 1.f, hit, 100.f, engine::LayerMask::GetMask({"RopeHead"})))
//     hit.collider->gameObject() …
//
// Queries act on the current world (World::current()), over every loaded scene, and see the
// colliders as they are now (pending changes and moved transforms are synced first). A ray or
// sphere starting inside a collider does not hit that collider. Triggers are hit unless the query
// says otherwise (QueryTriggerInteraction::Ignore) or queriesHitTriggers is off.
#include "engine/core/Geometry.h"
#include "engine/core/Math.h"

#include <limits>
#include <vector>

namespace engine {

class World;
class Collider;
class Rigidbody;
class Transform;

enum class QueryTriggerInteraction { UseGlobal, Ignore, Collide };

struct RaycastHit {
  Vector3 point{0.f};
  Vector3 normal{0.f};
  float distance = 0.f;
  // Valid for the duration of the caller's frame (raw pointers: do not keep them in fields).
  Collider* collider = nullptr;
  Rigidbody* rigidbody = nullptr;   // the collider's attached body, or nullptr when static
  Transform* transform = nullptr;   // the body's transform, else the collider's
};

struct Physics {
  static constexpr int IgnoreRaycastLayer = 1 << 2;
  static constexpr int DefaultRaycastLayers = ~IgnoreRaycastLayer;
  static constexpr int AllLayers = ~0;
  static constexpr float Infinity = std::numeric_limits<float>::infinity();

  // The current world's gravity (from project.json's physics.gravity); changing it wakes every body.
  static Vector3 gravity();
  static void SetGravity(const Vector3& g);
  // Whether queries with QueryTriggerInteraction::UseGlobal hit triggers (default true).
  static bool queriesHitTriggers();
  static void SetQueriesHitTriggers(bool on);

  // The first collider along the ray within maxDistance on the mask's layers.
  static bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance = Infinity,
                      int layerMask = DefaultRaycastLayers, QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  static bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance = Infinity,
                      int layerMask = DefaultRaycastLayers, QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  static bool Raycast(const Ray& ray, float maxDistance = Infinity, int layerMask = DefaultRaycastLayers,
                      QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = Infinity, int layerMask = DefaultRaycastLayers,
                      QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  // Every collider along the ray, nearest first.
  static std::vector<RaycastHit> RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance = Infinity,
                                            int layerMask = DefaultRaycastLayers,
                                            QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  static std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance = Infinity, int layerMask = DefaultRaycastLayers,
                                            QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  // A sphere swept along the ray: the first collider it touches; distance is how far the sphere's
  // centre travelled, point the contact on that collider's surface.
  static bool SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit,
                         float maxDistance = Infinity, int layerMask = DefaultRaycastLayers,
                         QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  static bool SphereCast(const Ray& ray, float radius, RaycastHit& hit, float maxDistance = Infinity,
                         int layerMask = DefaultRaycastLayers, QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  static bool SphereCast(const Ray& ray, float radius, float maxDistance = Infinity, int layerMask = DefaultRaycastLayers,
                         QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  // Colliders overlapping the sphere, in registration order.
  static std::vector<Collider*> OverlapSphere(const Vector3& center, float radius, int layerMask = AllLayers,
                                              QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  // The same into `results` (cleared first): a caller that keeps its list allocates nothing.
  static void OverlapSphere(const Vector3& center, float radius, std::vector<Collider*>& results,
                            int layerMask = AllLayers, QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);

  // The layer collision matrix (starting from project.json's ignoreCollisions pairs).
  static void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
  static bool GetIgnoreLayerCollision(int layer1, int layer2);
  // Pushes moved transforms and pending collider changes into the simulation now.
  static void SyncTransforms();
};

}  // namespace engine

namespace engine::physics {

// Registers Rigidbody, the colliders, the joints and the PhysicsMaterial asset. Idempotent.
void RegisterPhysicsTypes();
// Adds the physics subsystem (PhysicsWorld) to the world; later calls do nothing.
void Install(World& world);

}  // namespace engine::physics
