#include "utils/ExtensionMethods/PhysicsExtensionMethods.h"

#include "engine/physics/Physics.h"

#include <algorithm>
#include <cmath>

namespace PellarUtils::ExtensionMethods {

using engine::Rigidbody;
using engine::Vector3;

Rigidbody& RigidbodyExtensionMethods::ChangeDirection(Rigidbody& rigidbody, const Vector3& direction) {
  rigidbody.SetVelocity(direction * glm::length(rigidbody.velocity()));
  return rigidbody;
}

Rigidbody& RigidbodyExtensionMethods::Jump(Rigidbody& rigidbody, float jumpForce) {
  rigidbody.AddForce(rigidbody.transform().up() * jumpForce, engine::ForceMode::VelocityChange);
  return rigidbody;
}

Rigidbody& RigidbodyExtensionMethods::FreezePosition(Rigidbody& rigidbody) {
  rigidbody.SetConstraints(FreezePositionBits);
  return rigidbody;
}

Rigidbody& RigidbodyExtensionMethods::FreezeRotation(Rigidbody& rigidbody) {
  rigidbody.SetConstraints(FreezeRotationBits);
  return rigidbody;
}

Rigidbody& RigidbodyExtensionMethods::FreezeAll(Rigidbody& rigidbody) {
  rigidbody.SetConstraints(FreezeAllBits);
  return rigidbody;
}

Rigidbody& RigidbodyExtensionMethods::Rotate(Rigidbody& rigidbody, float xAngle, float yAngle, float zAngle,
                                             Space relativeTo) {
  return Rotate(rigidbody, Vector3(xAngle, yAngle, zAngle), relativeTo);
}

Rigidbody& RigidbodyExtensionMethods::Rotate(Rigidbody& rigidbody, const Vector3& eulerAngles, Space relativeTo) {
  const Vector3 euler = relativeTo == Space::Self ? rigidbody.transform().TransformDirection(eulerAngles) : eulerAngles;
  rigidbody.MoveRotation(rigidbody.rotation() * engine::math::Euler(euler));
  return rigidbody;
}

Rigidbody& RigidbodyExtensionMethods::Rotate(Rigidbody& rigidbody, const Vector3& axis, float angle, Space relativeTo) {
  const Vector3 worldAxis = relativeTo == Space::Self ? rigidbody.transform().TransformDirection(axis) : axis;
  rigidbody.MoveRotation(rigidbody.rotation() * engine::math::AngleAxis(angle, worldAxis));
  return rigidbody;
}

namespace {

bool Grounded(const engine::Transform& t, const Vector3& bottomLocal, float localRadius, float slopeLimit) {
  const Vector3 bottom = t.TransformPoint(bottomLocal);
  const float r = glm::length(t.TransformVector(Vector3(localRadius, 0.f, 0.f)));
  const Vector3 up = t.up();
  engine::RaycastHit hit;
  if (!engine::Physics::Raycast(bottom + up * ColliderExtensionMethods::RayLift, -up, hit, 5.f * r,
                                engine::Physics::DefaultRaycastLayers))
    return false;
  const float a = engine::math::Angle(hit.normal, up);
  if (!(slopeLimit > a)) return false;
  return hit.distance < r / std::cos(a * ColliderExtensionMethods::DegreesToRadians) - r +
                            ColliderExtensionMethods::GroundTolerance;
}

}  // namespace

bool ColliderExtensionMethods::IsGrounded(const engine::CapsuleCollider& collider, float slopeLimit) {
  const float h = std::max(2.f * collider.radius(), collider.height());
  return Grounded(collider.transform(), collider.center() - Vector3(0.f, 1.f, 0.f) * (h * 0.5f), collider.radius(),
                  slopeLimit);
}

bool ColliderExtensionMethods::IsGrounded(const engine::SphereCollider& collider, float slopeLimit) {
  return Grounded(collider.transform(), collider.center() - Vector3(0.f, 1.f, 0.f) * collider.radius(),
                  collider.radius(), slopeLimit);
}

}  // namespace PellarUtils::ExtensionMethods
