#pragma once
// A rigid body: puts its object under the physics simulation.
//
// The body's shape is the compound of the enabled colliders on its object and on its descendants
// down to (not including) objects with a Rigidbody of their own; triggers among them stay separate
// volumes that move with the body. The centre of mass and the inertia come from those colliders
// (uniform density), the mass from `mass`. A body without colliders has its centre of mass at the
// object's origin and the inertia of a unit cube.
//
// Dynamic bodies write their pose to their transform after each fixed step; moving such a
// transform from code teleports the body (its velocity is kept). Kinematic bodies follow their
// transform (moved by code, tweens or a moving parent) and push dynamic bodies on their way; their
// velocity is the one they moved with during the last step. MovePosition/MoveRotation move a
// kinematic body smoothly through the next step (and set its transform after it); on a dynamic
// body they teleport.
//
// Drag is applied once per fixed step as v ← v·max(0, 1 − drag·dt) (angular drag likewise on the
// angular velocity), not through the solver's damping.
//
// Every call works before the body joins the simulation (values are kept and handed over) and on a
// disabled body (values are kept; forces are dropped). Invalid values (a non-positive mass, a
// negative drag) are refused with a warning naming the object. A body whose state becomes
// non-finite — from its inputs or from the solver — is reported once (error) and frozen where it
// last was: it stays as an obstacle, ignores further calls, and no NaN reaches its transform.
// Disabling and enabling it again gives a fresh body.
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"

#include <glm/mat3x3.hpp>

#include <cstdint>

namespace engine::content {
class FieldTable;
}
namespace engine::physics {
class PhysicsScene;
struct BodyRecord;
}  // namespace engine::physics

namespace engine {

// How AddForce and its relatives apply their vector.
enum class ForceMode {
  Force,           // continuous force over the next fixed step (N): Δv = F/m·dt
  Acceleration,    // continuous acceleration over the next step, mass ignored: Δv = a·dt
  Impulse,         // at once (N·s): Δv = J/m
  VelocityChange,  // at once, mass ignored: Δv = v
};

// Degrees of freedom locked in world axes; combine with |. Content gives the integer value.
enum class RigidbodyConstraints : int {
  None = 0,
  FreezePositionX = 2,
  FreezePositionY = 4,
  FreezePositionZ = 8,
  FreezeRotationX = 16,
  FreezeRotationY = 32,
  FreezeRotationZ = 64,
  FreezePosition = 14,
  FreezeRotation = 112,
  FreezeAll = 126,
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
  return RigidbodyConstraints(int(a) | int(b));
}
constexpr RigidbodyConstraints operator&(RigidbodyConstraints a, RigidbodyConstraints b) {
  return RigidbodyConstraints(int(a) & int(b));
}
constexpr RigidbodyConstraints operator~(RigidbodyConstraints a) { return RigidbodyConstraints(~int(a) & 126); }
constexpr bool HasAny(RigidbodyConstraints set, RigidbodyConstraints bits) { return (int(set) & int(bits)) != 0; }

class Rigidbody : public Behaviour {
 public:
  Rigidbody();
  ~Rigidbody() override;
  // Content: mass [1], drag [0], angularDrag [0.05], useGravity [true], isKinematic [false],
  // constraints [0], maxAngularVelocity [50].
  static const content::FieldTable& Fields();

  // --- properties ---
  float mass() const { return mass_; }
  // Refused (warning, mass kept) when not positive and finite.
  void SetMass(float mass);
  float drag() const { return drag_; }
  void SetDrag(float drag);
  float angularDrag() const { return angularDrag_; }
  void SetAngularDrag(float drag);
  bool useGravity() const { return useGravity_; }
  void SetUseGravity(bool on);
  // Switchable both ways at run time, taking effect at once. A body that becomes dynamic starts at
  // rest; one that becomes kinematic stays where it is.
  bool isKinematic() const { return isKinematic_; }
  void SetIsKinematic(bool kinematic);
  RigidbodyConstraints constraints() const { return constraints_; }
  // Replaces the locked degrees of freedom (the velocity along locked axes becomes zero).
  void SetConstraints(RigidbodyConstraints c);
  void SetConstraints(int bits) { SetConstraints(RigidbodyConstraints(bits & 126)); }
  bool freezeRotation() const { return (int(constraints_) & 112) == 112; }
  void SetFreezeRotation(bool on);
  // Angular speed limit in radians per second.
  float maxAngularVelocity() const { return maxAngularVelocity_; }
  void SetMaxAngularVelocity(float v);

  // --- state ---
  // World velocity of the centre of mass, in units per second.
  Vector3 velocity() const;
  void SetVelocity(const Vector3& v);
  // World angular velocity in radians per second.
  Vector3 angularVelocity() const;
  void SetAngularVelocity(const Vector3& w);
  // Pose of the object's origin as the simulation has it (the transform's before the body joins).
  Vector3 position() const;
  Quaternion rotation() const;
  // Teleports the body and its transform at once.
  void SetPosition(const Vector3& p);
  void SetRotation(const Quaternion& q);
  void MovePosition(const Vector3& p);
  void MoveRotation(const Quaternion& q);
  Vector3 worldCenterOfMass() const;
  // Centre of mass relative to the object's origin, in the object's (unscaled) frame.
  Vector3 centerOfMass() const;

  // --- forces ---
  void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
  void AddRelativeForce(const Vector3& force, ForceMode mode = ForceMode::Force);
  void AddForceAtPosition(const Vector3& force, const Vector3& worldPosition, ForceMode mode = ForceMode::Force);
  // Force: torque (N·m); Acceleration: angular acceleration (rad/s²); Impulse: angular impulse;
  // VelocityChange: Δω (rad/s).
  void AddTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);
  void AddRelativeTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);

  // --- coupling (rope solver, constraints written outside the physics layer) ---
  // Velocity of the body's material point now at `worldPoint`: v + ω × (p − centre of mass).
  Vector3 GetPointVelocity(const Vector3& worldPoint) const;
  // Changes the velocity at once, as AddForceAtPosition(impulse, worldPoint, Impulse); does nothing
  // on kinematic, frozen or disabled bodies.
  void ApplyImpulseAtPoint(const Vector3& impulse, const Vector3& worldPoint);
  // Moves the body by `move` and turns it by the rotation vector `turn` (radians, about its centre
  // of mass) at the end of the next fixed step's integration, after contacts and joints, keeping its
  // velocities. For a solver that steps the body alongside the physics engine and hands it where it
  // ended; does nothing on kinematic, frozen or disabled bodies. Locked axes stay locked.
  void ShiftAfterStep(const Vector3& move, const Vector3& turn);
  // 1/mass; 0 when kinematic, frozen or not simulated. Locked axes are not reflected here.
  float inverseMass() const;
  // World inverse inertia tensor with locked rotation axes zeroed (what an angular impulse does);
  // zero when kinematic, frozen or not simulated.
  glm::mat3 inverseInertiaWorld() const;

  // --- sleeping ---
  // A sleeping body rests until something touches it, a force or velocity is given, or WakeUp.
  void Sleep();
  void WakeUp();
  bool IsSleeping() const;

  // True once the body was frozen because its state became non-finite.
  bool isFrozenByError() const;
  // True while the body takes part in the simulation (enabled, active, registered).
  bool isSimulated() const;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class physics::PhysicsScene;
  // Builds pending changes of this body's scene so that `record_` is current.
  physics::BodyRecord* Ensure() const;
  bool CheckFinite(const Vector3& v, const char* what);
  bool Off() const;

  float mass_ = 1.f;
  float drag_ = 0.f;
  float angularDrag_ = 0.05f;
  bool useGravity_ = true;
  bool isKinematic_ = false;
  RigidbodyConstraints constraints_ = RigidbodyConstraints::None;
  float maxAngularVelocity_ = 50.f;

  // Kept while the body is not simulated; handed over when it joins and taken back when it leaves.
  Vector3 velocity_{0.f};
  Vector3 angularVelocity_{0.f};
  Vector3 force_{0.f};   // accumulated for the next step (world)
  Vector3 torque_{0.f};
  Vector3 shiftMove_{0.f};  // pose correction at the end of the next step (world)
  Vector3 shiftTurn_{0.f};
  bool frozen_ = false;

  physics::BodyRecord* record_ = nullptr;
  physics::PhysicsScene* scene_ = nullptr;
};

}  // namespace engine
