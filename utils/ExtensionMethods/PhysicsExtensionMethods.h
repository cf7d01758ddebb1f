#pragma once
// Rigid-body and collider helpers: steering and jumping, replacing the constraints, rotating through
// the physics step, and the ground checks of capsule and sphere colliders.
#include "engine/core/Math.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace PellarUtils::ExtensionMethods {

class RigidbodyExtensionMethods {
 public:
  RigidbodyExtensionMethods() = delete;
  using Rigidbody = engine::Rigidbody;
  using Space = engine::Transform::Space;
  using Vector3 = engine::Vector3;

  // velocity = direction × the current speed; `direction` is used as it is, not normalised.
  static Rigidbody& ChangeDirection(Rigidbody& rigidbody, const Vector3& direction);
  // Adds the body's world up × jumpForce to its velocity at once, whatever its mass.
  static Rigidbody& Jump(Rigidbody& rigidbody, float jumpForce);

  // Replace the constraints (never combine): position frozen on x, y, z (bits 2, 4, 8: 14);
  // rotation frozen on x, y, z (bits 16, 32, 64: 112); both (126).
  static constexpr int FreezePositionBits = 2 | 4 | 8;
  static constexpr int FreezeRotationBits = 16 | 32 | 64;
  static constexpr int FreezeAllBits = FreezePositionBits | FreezeRotationBits;
  static Rigidbody& FreezePosition(Rigidbody& rigidbody);
  static Rigidbody& FreezeRotation(Rigidbody& rigidbody);
  static Rigidbody& FreezeAll(Rigidbody& rigidbody);

  // Rotate(rigidbody, (xAngle, yAngle, zAngle), relativeTo).
  static Rigidbody& Rotate(Rigidbody& rigidbody, float xAngle, float yAngle, float zAngle, Space relativeTo);
  // With relativeTo Self, `eulerAngles` is first turned from the body's local space into world space
  // as a direction; then the body is moved through the physics step (MoveRotation) to its current
  // rotation × the rotation of those Euler angles (degrees).
  static Rigidbody& Rotate(Rigidbody& rigidbody, const Vector3& eulerAngles, Space relativeTo);
  // The same with the rotation of `angle` degrees about `axis` (turned into world space first with
  // relativeTo Self).
  static Rigidbody& Rotate(Rigidbody& rigidbody, const Vector3& axis, float angle, Space relativeTo);
};

class ColliderExtensionMethods {
 public:
  ColliderExtensionMethods() = delete;

  // How far above the bottom point the ground ray starts, and the tolerance a hit may exceed the
  // slope-corrected distance by.
  static constexpr float RayLift = 0.01f;
  static constexpr float GroundTolerance = 0.02f;
  static constexpr float DegreesToRadians = 0.017453292f;

  // Whether the collider stands on ground no steeper than slopeLimit (degrees). The bottom point is
  // the local centre moved down the local up axis (0, 1, 0) by half of max(2 × radius, height), in
  // world space; r is the radius in world units (the local (radius, 0, 0) turned into a world
  // vector). A ray from bottom + world up × 0.01 goes down −world up, at most 5 × r, against the
  // default ray-cast layers. No hit: false. A hit at angle a (between its normal and world up) with
  // slopeLimit > a is ground when its distance < r / cos(a) − r + 0.02; steeper is not. On flat
  // ground that is a hit less than 0.02 from the ray's start.
  static bool IsGrounded(const engine::CapsuleCollider& collider, float slopeLimit);
  // The same with the bottom point = the local centre moved down by the radius.
  static bool IsGrounded(const engine::SphereCollider& collider, float slopeLimit);
};

}  // namespace PellarUtils::ExtensionMethods
