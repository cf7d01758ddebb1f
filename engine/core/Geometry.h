#pragma once
// Rays, planes and axis-aligned boxes shared by rendering, physics and UI.
#include "engine/core/Math.h"

namespace engine {

struct Ray {
  Vector3 origin{0.f};
  Vector3 direction{0.f, 0.f, 1.f};  // unit length
  Ray() = default;
  Ray(const Vector3& o, const Vector3& d) : origin(o), direction(math::Normalized(d)) {}
  Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

// Points p with dot(normal, p) + distance == 0; the normal side is "in front".
struct Plane {
  Vector3 normal{0.f, 1.f, 0.f};
  float distance = 0.f;
  Plane() = default;
  Plane(const Vector3& n, float d) : normal(n), distance(d) {}
  Plane(const Vector3& n, const Vector3& point) : normal(math::Normalized(n)), distance(-glm::dot(normal, point)) {}
  float GetDistanceToPoint(const Vector3& p) const { return glm::dot(normal, p) + distance; }
  bool GetSide(const Vector3& p) const { return GetDistanceToPoint(p) > 0.f; }
  // Distance along the ray to the plane; false when parallel or behind the origin.
  bool Raycast(const Ray& ray, float& enter) const;
};

struct Bounds {
  Vector3 center{0.f};
  Vector3 extents{0.f};  // half the size
  Bounds() = default;
  Bounds(const Vector3& c, const Vector3& size) : center(c), extents(size * 0.5f) {}
  Vector3 size() const { return extents * 2.f; }
  Vector3 min() const { return center - extents; }
  Vector3 max() const { return center + extents; }
  void SetMinMax(const Vector3& mn, const Vector3& mx) {
    center = (mn + mx) * 0.5f;
    extents = (mx - mn) * 0.5f;
  }
  void Encapsulate(const Vector3& p) { SetMinMax(glm::min(min(), p), glm::max(max(), p)); }
  void Encapsulate(const Bounds& b) { SetMinMax(glm::min(min(), b.min()), glm::max(max(), b.max())); }
  bool Contains(const Vector3& p) const {
    return glm::all(glm::lessThanEqual(min(), p)) && glm::all(glm::lessThanEqual(p, max()));
  }
  bool Intersects(const Bounds& b) const {
    return glm::all(glm::lessThanEqual(min(), b.max())) && glm::all(glm::lessThanEqual(b.min(), max()));
  }
  // The axis-aligned box around this box transformed by `m`.
  Bounds Transformed(const Matrix4x4& m) const;
};

inline bool Plane::Raycast(const Ray& ray, float& enter) const {
  float denom = glm::dot(ray.direction, normal);
  float num = -glm::dot(ray.origin, normal) - distance;
  if (std::abs(denom) < 1e-8f) {
    enter = 0.f;
    return false;
  }
  enter = num / denom;
  return enter > 0.f;
}

inline Bounds Bounds::Transformed(const Matrix4x4& m) const {
  Vector3 c = Vector3(m * Vector4(center, 1.f));
  Vector3 e{0.f};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) e[i] += std::abs(m[j][i]) * extents[j];
  Bounds out;
  out.center = c;
  out.extents = e;
  return out;
}

}  // namespace engine
