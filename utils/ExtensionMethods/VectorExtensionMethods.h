#pragma once
// Vector helpers: nearest point, midpoint, the missing negated directions of a transform, 2D/3D
// conversions, and vectors with one component replaced or added to (the argument is not changed).
#include "engine/core/Math.h"
#include "engine/core/Transform.h"

#include <span>

namespace PellarUtils::ExtensionMethods {

class VectorExtensionMethods {
 public:
  VectorExtensionMethods() = delete;
  using Vector2 = engine::Vector2;
  using Vector3 = engine::Vector3;

  // The point nearest to `position` by squared distance; the first of equally near points wins;
  // the zero vector for an empty sequence.
  static Vector3 GetClosest(const Vector3& position, std::span<const Vector3> otherPositions);
  static Vector3 GetMidPoint(const Vector3& first, const Vector3& second) { return (first + second) * 0.5f; }

  // The negated world up, right and forward directions of `t`.
  static Vector3 down(const engine::Transform& t) { return -t.up(); }
  static Vector3 left(const engine::Transform& t) { return -t.right(); }
  static Vector3 backward(const engine::Transform& t) { return -t.forward(); }

  static float GetDistanceTo(const Vector3& first, const Vector3& second) { return glm::length(first - second); }
  static Vector2 ToVector2(const Vector3& v) { return {v.x, v.y}; }
  static Vector3 ToVector3(const Vector2& v, float z) { return {v.x, v.y, z}; }

  static Vector3 SetX(Vector3 v, float value) {
    v.x = value;
    return v;
  }
  static Vector3 SetY(Vector3 v, float value) {
    v.y = value;
    return v;
  }
  static Vector3 SetZ(Vector3 v, float value) {
    v.z = value;
    return v;
  }
  static Vector2 SetX(Vector2 v, float value) {
    v.x = value;
    return v;
  }
  static Vector2 SetY(Vector2 v, float value) {
    v.y = value;
    return v;
  }
  // (v.x, v.y, z)
  static Vector3 SetZ(const Vector2& v, float z) { return {v.x, v.y, z}; }

  static Vector3 AddX(Vector3 v, float value) {
    v.x += value;
    return v;
  }
  static Vector3 AddY(Vector3 v, float value) {
    v.y += value;
    return v;
  }
  static Vector3 AddZ(Vector3 v, float value) {
    v.z += value;
    return v;
  }
  static Vector2 AddX(Vector2 v, float value) {
    v.x += value;
    return v;
  }
  static Vector2 AddY(Vector2 v, float value) {
    v.y += value;
    return v;
  }
};

}  // namespace PellarUtils::ExtensionMethods
