/*
 * Gives the scene's files a shared bridge between engine values and Bullet ones: user pointers
 * back to object info, poses, and constraint flags as per-axis factors. The functions keep no
 * state, so they can be called in any order.
 */
#pragma once
// Engine-internal: small helpers that the physics scene's files share (building, the step, triggers,
// queries).
#include "engine/content/Registry.h"
#include "engine/physics/PhysicsScene.h"
#include "engine/physics/Rigidbody.h"

#include <string>

namespace engine::physics::detail {

inline const ObjectInfo* InfoOf(const btCollisionObject* o) { return o ? static_cast<const ObjectInfo*>(o->getUserPointer()) : nullptr; }

inline std::string ShortName(const Object& o) { return content::ShortTypeName(typeid(o)); }

// Exact, with no tolerance: one float step of difference counts as a move.
inline bool SameTransform(const btTransform& a, const btTransform& b) {
  return a.getOrigin() == b.getOrigin() && a.getBasis()[0] == b.getBasis()[0] && a.getBasis()[1] == b.getBasis()[1] &&
         a.getBasis()[2] == b.getBasis()[2];
}

inline btTransform Pose(const Vector3& p, const Quaternion& q) { return btTransform(ToBt(glm::normalize(q)), ToBt(p)); }

// Bullet multiplies forces and impulses by these factors, so 0 locks an axis; FreezePositionY
// alone gives (1, 0, 1).
inline btVector3 LinearFactor(RigidbodyConstraints c) {
  return btVector3(HasAny(c, RigidbodyConstraints::FreezePositionX) ? 0.f : 1.f,
                   HasAny(c, RigidbodyConstraints::FreezePositionY) ? 0.f : 1.f,
                   HasAny(c, RigidbodyConstraints::FreezePositionZ) ? 0.f : 1.f);
}
inline btVector3 AngularFactor(RigidbodyConstraints c) {
  return btVector3(HasAny(c, RigidbodyConstraints::FreezeRotationX) ? 0.f : 1.f,
                   HasAny(c, RigidbodyConstraints::FreezeRotationY) ? 0.f : 1.f,
                   HasAny(c, RigidbodyConstraints::FreezeRotationZ) ? 0.f : 1.f);
}

}  // namespace engine::physics::detail
