#pragma once
// The rope solver: extended position-based dynamics (XPBD) on particle chains, with substeps.
//
// It knows nothing of scenes or components. Each fixed step the rope system hands it the chains,
// their anchors (particles pinned to a moving point, or bound to a point of a rigid body) and one
// proxy per rigid body those anchors touch; the solver advances everything by `dt` in `substeps`
// equal substeps. Per substep:
//   1. every body proxy predicts its motion (velocity, gravity);
//   2. every chain predicts its free particles (gravity, damping), moves pinned particles along
//      their pin path and puts body-bound particles on their body point, then solves all of its
//      stretch constraints at once: one linearised XPBD step, exact for the chain (a tridiagonal
//      system solved directly), with
//        - tension only: a slack segment pushes nothing (an active set of a few passes);
//        - stretch damping (XPBD's damping term): the pull grows with the rate of stretch;
//        - geometric stiffness: each free particle is given the sideways inertia of its segments'
//          tension, without which a linearised step is unstable under high tension;
//   3. a body-bound particle's correction goes to its body proxy as a positional impulse, weighted
//      by the body's mass and inertia at that point; the proxy sums the matching impulses, which the
//      rope system hands to the physics engine for the step together with the proxy's end pose
//      (BodyProxy::MissedPose), so the body ends the step where the rope left it.
// Each segment pulls along its direction at the substep's start (see MeasureSegments): an
// undamped pendulum keeps its amplitude. In code the phases are PredictParticles,
// PlaceAnchoredParticles, MeasureSegments, SolveStretch (SoftenAcross, BuildRows, SolveRows,
// UpdateActiveSet) and ApplyCorrections, between BeginStep and EndStep, which move the particles
// into flat per-component lists for the step and back.
// A direct solve per substep means the rope's stretch matches its compliance whatever the particle
// count, the particle mass or the load: a 0.03-mass particle holding a 100-mass body converges in
// one step, where Gauss-Seidel sweeps would need hundreds.
#include "engine/core/Math.h"

#include <glm/mat3x3.hpp>

#include <cstdint>
#include <span>
#include <vector>

namespace engine::rope {

// What a rigid body looks like to the rope during one fixed step: its predicted motion, corrected
// by the ropes bound to it. Filled from the physics body before the step, read back after it.
struct BodyProxy {
  Vector3 comStart{0.f};       // centre of mass at the start of the step
  Vector3 com{0.f};            // predicted and corrected centre of mass
  Quaternion turn{1, 0, 0, 0};  // rotation since the start of the step
  Vector3 velocity{0.f};
  Vector3 angularVelocity{0.f};  // radians per second, world space
  float invMass = 0.f;           // 0: the body does not move for the rope (kinematic, static)
  glm::mat3 invInertia{0.f};     // world space, at the start of the step
  Vector3 gravity{0.f};          // the acceleration the physics engine will add (zero without gravity)
  float drag = 0.f, angularDrag = 0.f;  // v ← v·max(0, 1 − drag·dt), as the physics engine does

  Vector3 velocityStart{0.f}, angularVelocityStart{0.f};  // as handed in by Begin

  // What the ropes gave the body this step: linear impulse, and angular impulse about comStart.
  Vector3 linearImpulse{0.f};
  Vector3 angularImpulse{0.f};

  // What a body misses of the proxy's end pose when the physics engine integrates it with the
  // ropes' impulses as a constant force and torque over the step, in `integratorSubsteps`
  // semi-implicit Euler substeps (v += a·h, then x += v·h): its end velocities are the proxy's, but
  // the pull came at other moments than in the rope's substeps, so its pose is off by `move` and
  // by the rotation vector `turn` (about the centre of mass; to first order in the step's turn).
  struct PoseError {
    Vector3 move{0.f}, turn{0.f};
  };
  PoseError MissedPose(float dt, int integratorSubsteps) const;

  // Sets the start-of-step state; clears the recorded impulses.
  void Begin(const Vector3& centre, const Vector3& linear, const Vector3& angular, float inverseMass,
             const glm::mat3& inverseInertia, const Vector3& gravityAcceleration, float linearDrag,
             float angularDragValue);
  bool movable() const { return invMass > 0.f; }
  // The current world position of a body point given by its arm from the centre at the step's start.
  Vector3 Point(const Vector3& arm0) const { return com + turn * arm0; }
  Vector3 Arm(const Vector3& arm0) const { return turn * arm0; }
  // Displacement of the point at `arm` under positional impulse `p` (mass and inertia).
  Vector3 Mobility(const Vector3& arm, const Vector3& p) const;
  // Advances one substep of length h without the ropes.
  void Predict(float h);
  // Applies positional impulse `p` (impulse × h) at `arm`: moves and turns the body, changes its
  // velocities, and records the impulse p / h.
  void ApplyPositional(const Vector3& arm, const Vector3& p, float h);
};

// A particle chain: particle i and i + 1 are joined by segment i of rest length rest[i].
struct Chain {
  std::vector<Vector3> x;      // positions, world space
  std::vector<Vector3> v;      // velocities
  std::vector<float> rest;     // size count − 1
  std::vector<float> tension;  // per segment: the last substep's pull, as a positional impulse (−λ)
  float particleInvMass = 1.f;  // every particle has the same mass
  float compliance = 0.f;       // strain per unit of tension: a segment of rest l stretches by compliance·l·T
  float stretchDamping = 0.f;   // extra pull per unit of strain rate (force × seconds)
  float damping = 0.f;          // velocity damping per second

  int count() const { return static_cast<int>(x.size()); }
  int segments() const { return static_cast<int>(rest.size()); }
  float restLength() const;
  // Sum of the segment lengths of the simulated shape.
  float currentLength() const;
  // Particles evenly on the straight line from a to b, at rest, `segmentCount` segments of equal rest
  // length restLength / segmentCount (restLength may differ from the distance: slack or stretched).
  void Layout(const Vector3& a, const Vector3& b, float restLength, int segmentCount);
  bool finite() const;

  // Inserts a particle inside segment s, splitting its rest length into `nearRest` (on the side of
  // particle s) and the remainder; the new particle sits on the segment's current line at the same
  // fraction, with the interpolated velocity. Nothing else moves. Returns the new particle's index.
  int Split(int s, float nearRest);
  // Removes particle p (not an end): segments p − 1 and p become one whose rest is their sum. Nothing
  // else moves.
  void Remove(int p);

  // Per-step working memory, one flat list per quantity so that the solver's loops run over
  // plain arrays.
  struct Scratch {
    // The particles during a step, laid out flat (x and v hold them again at its end): positions
    // and velocities, and the positions at the substep's start.
    std::vector<float> px, py, pz, vx, vy, vz;
    std::vector<float> x0, y0, z0;
    // Per segment: direction, C, the tension guess and its sideways stiffness, the rows and their
    // solution, the rate of stretch; active: 1 while the segment pulls.
    std::vector<float> nx, ny, nz;
    std::vector<float> C, guess, across, rate;
    std::vector<float> diag, cprime, off, lambda;
    std::vector<float> ownDot, nextDot, sharedDot;  // the rows' terms n·M n by particle
    std::vector<std::uint8_t> active;
    // Per particle: how it moves under an impulse (see Motion in the solver), the six entries of
    // its symmetric mobility (m + sideways tension stiffness)⁻¹ while it is stiff, and its anchor.
    std::vector<std::int32_t> motion, held;  // held: an anchored particle's motion, −2 for a free one
    std::vector<float> m00, m11, m22, m01, m02, m12;
    std::vector<std::uint8_t> kind;
    std::vector<int> anchor;
    std::vector<int> bound;  // the particles bound to a movable body, in order
    std::vector<Vector3> boundArm;  // their arms this substep
  } scratch;
};

// What holds a particle during a step.
struct Anchor {
  enum class Kind { Pin, Body };
  int particle = 0;
  Kind kind = Kind::Pin;
  // Pin: the particle moves from `from` to `to` over the step, linearly across the substeps.
  Vector3 from{0.f}, to{0.f};
  // Body: the particle is the body point at arm0 (from the centre at the step's start).
  BodyProxy* body = nullptr;
  Vector3 arm0{0.f};
};

struct ChainStep {
  Chain* chain = nullptr;
  std::vector<Anchor> anchors;
};

struct StepSettings {
  float dt = 0.02f;
  int substeps = 8;
  Vector3 gravity{0.f, -9.81f, 0.f};
};

// Advances chains and body proxies together by settings.dt.
void Step(std::span<ChainStep> chains, std::span<BodyProxy* const> bodies, const StepSettings& settings);

}  // namespace engine::rope
