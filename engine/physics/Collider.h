#pragma once
// Colliders: the shapes of the physics world.
//
// A collider belongs to the nearest enabled Rigidbody on its object or above it (attachedRigidbody),
// whose compound body it is part of; without one it is static. Sizes are in the object's local
// units and scale with the transform's lossy scale (a box per axis; a sphere by the largest axis; a
// capsule's height by its axis and its radius by the larger of the other two). A collider with a
// zero or negative size takes no part (a warning names the object) until its size is fixed.
//
// Triggers take part in no contact; they report OnTriggerEnter/OnTriggerExit (once per pair and
// overlap) to the behaviours of both objects, and also of each side's rigid-body object when that is
// another object, provided at least one side belongs to a Rigidbody (kinematic ones count) and the
// two layers may collide. Disabling, deactivating or destroying a collider of an overlapping pair
// reports the exit at once. Callbacks may destroy or deactivate objects.
//
// Layers: a collider is tested in queries and triggers by its own object's layer; a compound body
// collides with other bodies by its rigid body object's layer.
#include "engine/core/Behaviour.h"
#include "engine/core/Geometry.h"
#include "engine/core/Math.h"
#include "engine/physics/PhysicsMaterial.h"

#include <cstdint>
#include <memory>

namespace engine::content {
class FieldTable;
}
namespace engine::physics {
class PhysicsScene;
struct ColliderRecord;
}  // namespace engine::physics

namespace engine {

class Rigidbody;
struct RaycastHit;

enum class ColliderShape { Box, Sphere, Capsule };

class Collider : public Behaviour {
 public:
  ~Collider() override;
  // Content: isTrigger [false], material [none: the default material].
  static const content::FieldTable& Fields();

  virtual ColliderShape shapeType() const = 0;

  bool isTrigger() const { return isTrigger_; }
  void SetIsTrigger(bool trigger);

  // The material as named (shared with every collider naming it), or nullptr for the default.
  PhysicsMaterial* sharedMaterial() const { return sharedMaterial_.get(); }
  void SetSharedMaterial(PhysicsMaterial* material);
  // Same as SetSharedMaterial (drops this collider's own instance).
  void SetMaterial(PhysicsMaterial* material) { SetSharedMaterial(material); }
  // This collider's own material, copied from the shared one (or the default) on first access;
  // changing it changes no other collider.
  PhysicsMaterial& material();
  // What contacts use: the instance, else the shared material, else the default.
  const PhysicsMaterial& effectiveMaterial() const;

  // World axis-aligned box around the shape under the current transform.
  virtual Bounds bounds() const = 0;
  // The enabled Rigidbody this collider is part of, or nullptr when static.
  Rigidbody* attachedRigidbody() const;
  // A ray against this collider alone (whatever its layer; triggers too).
  bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const;

 protected:
  Collider() = default;
  void OnEnable() override;
  void OnDisable() override;
  // A size or placement field changed: the shape is rebuilt at the next physics sync.
  void ShapeChanged();

 private:
  friend class physics::PhysicsScene;
  bool isTrigger_ = false;
  Ref<PhysicsMaterial> sharedMaterial_;
  std::unique_ptr<PhysicsMaterial> instance_;
  physics::ColliderRecord* record_ = nullptr;
  physics::PhysicsScene* scene_ = nullptr;
};

class BoxCollider : public Collider {
 public:
  BoxCollider() = default;
  // Content: center [0,0,0], size [1,1,1].
  static const content::FieldTable& Fields();
  ColliderShape shapeType() const override { return ColliderShape::Box; }
  const Vector3& center() const { return center_; }
  void SetCenter(const Vector3& c);
  const Vector3& size() const { return size_; }
  void SetSize(const Vector3& s);
  Bounds bounds() const override;

 private:
  Vector3 center_{0.f};
  Vector3 size_{1.f};
};

class SphereCollider : public Collider {
 public:
  SphereCollider() = default;
  // Content: center [0,0,0], radius [0.5].
  static const content::FieldTable& Fields();
  ColliderShape shapeType() const override { return ColliderShape::Sphere; }
  const Vector3& center() const { return center_; }
  void SetCenter(const Vector3& c);
  float radius() const { return radius_; }
  void SetRadius(float r);
  Bounds bounds() const override;

 private:
  Vector3 center_{0.f};
  float radius_ = 0.5f;
};

class CapsuleCollider : public Collider {
 public:
  CapsuleCollider() = default;
  // Content: center [0,0,0], radius [0.5], height [2] (end to end, caps included),
  // direction [1]: the local axis of the height, 0 = X, 1 = Y, 2 = Z.
  static const content::FieldTable& Fields();
  ColliderShape shapeType() const override { return ColliderShape::Capsule; }
  const Vector3& center() const { return center_; }
  void SetCenter(const Vector3& c);
  float radius() const { return radius_; }
  void SetRadius(float r);
  float height() const { return height_; }
  void SetHeight(float h);
  int direction() const { return direction_; }
  // Values outside 0..2 are refused with a warning.
  void SetDirection(int axis);
  Bounds bounds() const override;

 private:
  Vector3 center_{0.f};
  float radius_ = 0.5f;
  float height_ = 2.f;
  int direction_ = 1;
};

}  // namespace engine
