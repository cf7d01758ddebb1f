#pragma once
// The physics subsystem of a World: one Bullet world per loaded scene (made when the scene's first
// physics component enables, destroyed when the scene unloads), stepped in the World's fixed step.
//
// One fixed step of dt (PhysicsWorld::FixedStep, after every behaviour's FixedUpdate):
//   1. sync, per scene: pending structure changes (bodies, compound shapes, joints), then moved
//      transforms (kinematic targets, teleports of dynamic bodies, moved static colliders);
//   2. drag on every dynamic body: v ← v·max(0, 1 − drag·dt), ω likewise with angularDrag;
//   3. step listeners of phase BeforeBodies — the rope solver's: bodies are where the last step left
//      them, drag is applied; forces and impulses given here act in this step's integration;
//   4. integration: `substeps()` Bullet steps of dt/substeps (kinematic bodies interpolated toward
//      their targets, accumulated forces applied in each);
//   5. dynamic bodies' poses written to their transforms (hierarchy order; non-finite states are
//      frozen and reported instead), kinematic MovePosition targets written;
//   6. step listeners of phase AfterBodies: bodies are integrated and their transforms current;
//      impulses given here (Rigidbody::ApplyImpulseAtPoint) change the velocities that the next
//      step integrates;
//   7. broken joints removed; trigger overlaps recomputed and exits, then enters, reported.
// Listeners run once per fixed step (not per scene), in the order they were added within a
// phase, also while no scene has physics. An exception from a listener is logged and the step goes
// on. Adding or removing listeners inside a listener takes effect from the next step.
#include "engine/core/Math.h"
#include "engine/core/World.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {
class Collider;
class GameObject;
struct RaycastHit;
enum class QueryTriggerInteraction;
}  // namespace engine

namespace engine::physics {

class PhysicsScene;
struct ColliderRecord;

enum class StepPhase { BeforeBodies, AfterBodies };

class PhysicsWorld final : public Subsystem {
 public:
  explicit PhysicsWorld(World& world);
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // The world's physics subsystem, or nullptr when none is installed.
  static PhysicsWorld* Find(World& world);
  // The world's physics subsystem, installed on first use.
  static PhysicsWorld& Of(World& world);

  // --- step hooks ---
  using StepListener = std::function<void(float dt)>;
  using ListenerId = std::uint64_t;
  // See the header comment for where each phase runs. Returns an id for RemoveStepListener (never 0).
  ListenerId AddStepListener(StepListener listener, StepPhase phase = StepPhase::AfterBodies);
  void RemoveStepListener(ListenerId id);

  // --- settings ---
  // Bullet steps per fixed step (default 2; clamped to 1..16).
  int substeps() const { return substeps_; }
  void SetSubsteps(int n);
  // Constraint solver iterations per Bullet step (default 20).
  int solverIterations() const { return solverIterations_; }
  void SetSolverIterations(int n);
  const Vector3& gravity() const { return gravity_; }
  void SetGravity(const Vector3& g);
  bool queriesHitTriggers() const { return queriesHitTriggers_; }
  void SetQueriesHitTriggers(bool on) { queriesHitTriggers_ = on; }
  void IgnoreLayerCollision(int layer1, int layer2, bool ignore);
  bool GetIgnoreLayerCollision(int layer1, int layer2) const;
  bool LayersCollide(int layer1, int layer2) const;

  // --- queries (Physics:: forwards here) ---
  void SyncTransforms();
  bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit* hit, float maxDistance, int layerMask,
               QueryTriggerInteraction q);
  std::vector<RaycastHit> RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance,
                                     int layerMask, QueryTriggerInteraction q);
  bool SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit* hit, float maxDistance,
                  int layerMask, QueryTriggerInteraction q);
  std::vector<Collider*> OverlapSphere(const Vector3& center, float radius, int layerMask, QueryTriggerInteraction q);
  void OverlapSphere(const Vector3& center, float radius, int layerMask, QueryTriggerInteraction q,
                     std::vector<Collider*>& out);
  bool HitsTriggers(QueryTriggerInteraction q) const;

  // --- Subsystem ---
  void FixedStep(float dt) override;
  void SceneUnloading(Scene& scene) override;

  // --- introspection (tests, benchmarks) ---
  World& world() const { return world_; }
  // Scenes that have a Bullet world now.
  int sceneWorldCount() const { return static_cast<int>(scenes_.size()); }
  std::uint64_t stepCount() const { return steps_; }

  // The physics scene of the object's scene, made on first use (engine-internal).
  PhysicsScene& SceneOf(GameObject& go);
  // Serial numbers for deterministic ordering of registrations (engine-internal).
  std::uint64_t NextSerial() { return ++serial_; }

 private:
  struct Listener {
    ListenerId id;
    StepPhase phase;
    std::shared_ptr<const StepListener> fn;  // shared: a step's snapshot keeps it without copying it
  };
  void RunListeners(StepPhase phase, float dt);
  void PruneScenes();

  World& world_;
  std::vector<std::unique_ptr<PhysicsScene>> scenes_;
  std::vector<std::unique_ptr<PhysicsScene>> retired_;  // unloaded, freed at the next step
  std::vector<Listener> listeners_;
  // The listeners a step runs, taken before the first runs (reused: steps allocate nothing).
  std::vector<std::shared_ptr<const StepListener>> running_;
  // The queries' working lists (reused: a query allocates nothing once they have grown).
  std::vector<ColliderRecord*> queryHits_;
  std::vector<std::pair<float, RaycastHit>> castHits_;
  int runDepth_ = 0;
  ListenerId nextListener_ = 0;
  int substeps_ = 2;
  int solverIterations_ = 20;
  Vector3 gravity_{0.f, -9.81f, 0.f};
  bool queriesHitTriggers_ = true;
  std::array<std::uint32_t, 32> ignore_{};  // bit j of ignore_[i]: layers i and j never collide
  std::uint64_t steps_ = 0;
  std::uint64_t serial_ = 0;
};

}  // namespace engine::physics
