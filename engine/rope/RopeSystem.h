#pragma once
// The rope package's entry points and its per-world solver.
//
//   engine::rope::RegisterRopeTypes();   // once per process (RegisterEngineTypes does it)
//   engine::rope::Install(world);        // once per world (App::Start does it)
//
// The solver runs inside the physics step, as a step listener of phase BeforeBodies: behaviours'
// FixedUpdate has moved kinematic targets, the physics layer has applied drag, and the bodies are
// where the last step left them. The ropes then advance one fixed step in `substeps()` substeps,
// each dynamic attachment's body taking part through a proxy that predicts the body's motion over
// the step (its velocity and gravity) and takes the ropes' corrections with the body's mass and
// inertia. The impulse those corrections amount to is given to each body as a force and a torque
// over the step (Rigidbody::AddForce/AddTorque), before the physics layer integrates it, and what
// that integration misses of the proxy's end pose as a shift after it (Rigidbody::ShiftAfterStep):
// bodies end the step where the ropes left them, at the proxies' velocities, with contacts and
// joints acting on top.
#include "engine/core/World.h"
#include "engine/rope/RopeSolver.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

namespace engine {
class Rope;
class Rigidbody;
}  // namespace engine

namespace engine::rope {

// Registers Rope, RopeCursor, ParticleAttachment and the rig's behaviour. Idempotent.
void RegisterRopeTypes();
// Adds the rope solver to the world (and the physics subsystem if it is not there yet); later calls
// do nothing.
void Install(World& world);

class RopeSystem final : public Subsystem {
 public:
  explicit RopeSystem(World& world);
  ~RopeSystem() override;
  RopeSystem(const RopeSystem&) = delete;
  RopeSystem& operator=(const RopeSystem&) = delete;

  static RopeSystem* Find(World& world);
  // Installed on first use.
  static RopeSystem& Of(World& world);

  // Substeps per fixed step (default 8; clamped to 1..64).
  int substeps() const { return substeps_; }
  void SetSubsteps(int n);

  // Ropes that are enabled, in the order they were enabled.
  const std::vector<Rope*>& ropes() const { return ropes_; }
  void Add(Rope& rope);
  void Remove(Rope& rope);

  // One fixed step of every rope (the physics step calls it; tests may call it directly).
  void Step(float dt);
  std::uint64_t stepCount() const { return steps_; }

  // The step's proxy of a rigid body, made from the body's state on first use in a step.
  BodyProxy* ProxyFor(Rigidbody& body);

  void BeforeUpdate() override;
  void AfterRoutines(float dt) override;


 private:
  World& world_;
  int substeps_ = 8;
  std::vector<Rope*> ropes_;
  std::vector<ChainStep> chains_;
  std::deque<BodyProxy> proxies_;
  std::vector<Rigidbody*> proxyBodies_;
  std::vector<BodyProxy*> proxyList_;
  size_t proxiesUsed_ = 0;
  Vector3 gravity_{0.f, -9.81f, 0.f};
  std::uint64_t steps_ = 0;
  std::shared_ptr<RopeSystem*> self_;  // the physics listener's way back; empty once this is gone
};

}  // namespace engine::rope
