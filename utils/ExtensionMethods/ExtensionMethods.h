#pragma once
// Transform helpers: distances and directions, re-parenting, resets, and setting or adding one
// component of the world position, local position, scale or world Euler angles. Position means the
// world position, scale the local scale, Euler angles the world rotation in degrees. Changing one
// component reads the whole value, replaces that component and writes the whole value back.
// Mutators return the transform for chaining.
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Transform.h"

#include <span>
#include <string_view>

namespace PellarUtils::ExtensionMethods {

class ExtensionMethods {
 public:
  ExtensionMethods() = delete;
  using Transform = engine::Transform;
  using Vector3 = engine::Vector3;

  static float GetDistanceTo(const Transform& transform, const Transform& toTransform);
  // (target − position) / |target − position|; the target must lie apart from the position.
  static Vector3 GetDirectionTo(const Transform& transform, const Vector3& target);
  static Vector3 GetDirectionTo(const Transform& transform, const Transform& toTransform);

  // Makes each child's transform a child of `transform`, keeping its world placement, in array
  // order. Null entries are skipped.
  static Transform& AddChildren(Transform& transform, std::span<engine::GameObject* const> children);
  static Transform& AddChildren(Transform& transform, std::span<engine::Component* const> children);

  // Every direct child to the world origin; with `recursive`, every descendant.
  static Transform& ResetChildPositions(Transform& transform, bool recursive);
  // Gives the named layer to the object of every direct child (with `recursive`, of every
  // descendant); `transform`'s own object keeps its layer. An unknown layer name changes nothing.
  static Transform& SetChildLayers(Transform& transform, std::string_view layerName, bool recursive);

  static Transform& AddX(Transform& transform, float value);
  static Transform& AddY(Transform& transform, float value);
  static Transform& AddZ(Transform& transform, float value);
  static Transform& SetPositionX(Transform& transform, float value);
  static Transform& SetPositionY(Transform& transform, float value);
  static Transform& SetPositionZ(Transform& transform, float value);
  static Transform& SetScaleX(Transform& trans, float value);
  static Transform& SetScaleY(Transform& trans, float value);
  static Transform& SetScaleZ(Transform& trans, float value);
  static Transform& SetLocalPositionX(Transform& trans, float value);
  static Transform& SetLocalPositionY(Transform& trans, float value);
  static Transform& SetLocalPositionZ(Transform& trans, float value);
  static Transform& SetEulerAnglesX(Transform& trans, float value);
  static Transform& SetEulerAnglesY(Transform& trans, float value);
  static Transform& SetEulerAnglesZ(Transform& trans, float value);

  // Position (0, 0, 0); world rotation identity; scale (1, 1, 1).
  static Transform& ResetPos(Transform& transform);
  static Transform& ResetRot(Transform& transform);
  static Transform& ResetScale(Transform& transform);
  // ResetPos, ResetRot, ResetScale.
  static Transform& Reset(Transform& transform);
  // ResetPos, ResetRot.
  static Transform& ResetPosRot(Transform& transform);
};

}  // namespace PellarUtils::ExtensionMethods
