#pragma once
// Position, rotation and scale of a game object, and the object hierarchy (parent, ordered children).
// Transform is the one owner of the hierarchy: only it links a child to a parent (or a scene root
// list) and unlinks it.
// World placement (matrix, rotation, lossy scale) is cached and recomputed lazily after any change
// above it. A change marks the subtree below dirty and stops at nodes already dirty (a dirty node's
// whole subtree is dirty), so setting every node of a chain costs its length, not its square.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace engine {

class Transform final : public Component {
 public:
  Transform() = default;
  ~Transform() override;

  // Local placement, relative to the parent.
  const Vector3& localPosition() const { return localPosition_; }
  void SetLocalPosition(const Vector3& p);
  const Quaternion& localRotation() const { return localRotation_; }
  void SetLocalRotation(const Quaternion& q);
  Vector3 localEulerAngles() const { return math::EulerAngles(localRotation_); }
  void SetLocalEulerAngles(const Vector3& e) { SetLocalRotation(math::Euler(e)); }
  const Vector3& localScale() const { return localScale_; }
  void SetLocalScale(const Vector3& s);

  // World placement.
  Vector3 position() const;
  void SetPosition(const Vector3& p);
  Quaternion rotation() const;
  void SetRotation(const Quaternion& q);
  Vector3 eulerAngles() const { return math::EulerAngles(rotation()); }
  void SetEulerAngles(const Vector3& e) { SetRotation(math::Euler(e)); }
  void SetPositionAndRotation(const Vector3& p, const Quaternion& q);
  // Approximate world scale (exact without rotated non-uniform scales above).
  Vector3 lossyScale() const;

  const Matrix4x4& localToWorldMatrix() const;
  Matrix4x4 worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

  Vector3 right() const { return rotation() * Vector3(1, 0, 0); }
  Vector3 up() const { return rotation() * Vector3(0, 1, 0); }
  Vector3 forward() const { return rotation() * Vector3(0, 0, 1); }
  void SetForward(const Vector3& f) { SetRotation(math::LookRotation(f)); }

  Vector3 TransformPoint(const Vector3& p) const;
  Vector3 InverseTransformPoint(const Vector3& p) const;
  // Directions: rotation only. Vectors: rotation and scale.
  Vector3 TransformDirection(const Vector3& d) const { return rotation() * d; }
  Vector3 InverseTransformDirection(const Vector3& d) const { return glm::inverse(rotation()) * d; }
  Vector3 TransformVector(const Vector3& v) const;
  Vector3 InverseTransformVector(const Vector3& v) const;

  // The space of a translation or rotation, with the content and script values world 0, self 1.
  enum class Space : int { World = 0, Self = 1 };
  void Translate(const Vector3& delta, Space relativeTo = Space::Self);
  void Rotate(const Vector3& eulerDegrees, Space relativeTo = Space::Self);
  void RotateAround(const Vector3& point, const Vector3& axis, float degrees);
  void LookAt(const Vector3& worldPoint, const Vector3& worldUp = Vector3(0, 1, 0));
  void LookAt(const Transform& target, const Vector3& worldUp = Vector3(0, 1, 0)) {
    LookAt(target.position(), worldUp);
  }

  // Hierarchy.
  Transform* parent() const { return parent_; }
  // Moves this transform under `parent` (nullptr: scene root), as the last child. With
  // worldPositionStays the world placement is kept; otherwise the local values are.
  // A parent that is this transform or one of its descendants is refused with an error.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int index) const;
  const std::vector<Transform*>& children() const { return children_; }
  Transform& root();
  // A direct child by name, or a path of names "Arm/Hand"; nullptr when absent.
  Transform* Find(std::string_view path) const;
  bool IsChildOf(const Transform& other) const;  // true for itself too
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsLastSibling() { SetSiblingIndex(1 << 30); }
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void DetachChildren();

  // Differs from the value read before whenever the world placement of this transform may have
  // changed since (its own or an ancestor's): lets physics notice that a kinematic body was moved.
  // It grows each time the cached placement is recomputed after a change.
  std::uint32_t worldVersion() const;

 private:
  friend class GameObject;
  friend class World;
  friend class Scene;
  void Invalidate();
  void Recompute() const;
  // Appends this transform to `parent`'s children (nullptr: to its scene's roots) and sets parent().
  void Link(Transform* parent);
  // Takes this transform out of its parent's children (or its scene's roots); parent() still reads
  // the old parent until Link or until the object is freed.
  void Unlink();

  Vector3 localPosition_{0.f};
  Quaternion localRotation_ = math::Identity();
  Vector3 localScale_{1.f};
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  mutable Matrix4x4 world_{1.f};
  mutable Quaternion worldRotation_ = math::Identity();
  mutable Vector3 worldScale_{1.f};
  mutable bool dirty_ = true;
  mutable std::uint32_t version_ = 0;
};

}  // namespace engine
