#include "engine/render/GeometryUtility.h"

#include "engine/core/Transform.h"
#include "engine/render/Camera.h"

#include <cmath>

namespace engine {

std::array<Plane, 6> GeometryUtility::CalculateFrustumPlanes(const Camera& camera) {
  // From the camera's geometry rather than its matrix: the far plane pulled out of a float matrix
  // with a near/far ratio of 1:3000 lands a tenth of a unit off.
  const float tanV = std::tan(0.5f * camera.fieldOfView() * math::Deg2Rad);
  const float tanH = tanV * camera.aspect();
  const Plane local[6] = {
      {math::Normalized({1, 0, tanH}), 0.f},  {math::Normalized({-1, 0, tanH}), 0.f},
      {math::Normalized({0, 1, tanV}), 0.f},  {math::Normalized({0, -1, tanV}), 0.f},
      {{0, 0, 1}, -camera.nearClipPlane()}, {{0, 0, -1}, camera.farClipPlane()},
  };
  const Transform& t = camera.transform();
  const Quaternion rotation = t.rotation();
  const Vector3 position = t.position();
  std::array<Plane, 6> planes;
  for (size_t i = 0; i < 6; ++i) {
    Vector3 n = rotation * local[i].normal;
    planes[i] = Plane(n, local[i].distance - glm::dot(n, position));
  }
  return planes;
}

std::array<Plane, 6> GeometryUtility::CalculateFrustumPlanes(const Matrix4x4& m) {
  // Each plane is a sum or difference of the matrix's rows (clip-space −w ≤ x, y, z ≤ w).
  auto row = [&](int r) { return Vector4(m[0][r], m[1][r], m[2][r], m[3][r]); };
  const Vector4 w = row(3);
  const Vector4 rows[6] = {w + row(0), w - row(0), w + row(1), w - row(1), w + row(2), w - row(2)};
  std::array<Plane, 6> planes;
  for (int i = 0; i < 6; ++i) {
    Vector3 n(rows[i]);
    float len = glm::length(n);
    if (len < 1e-12f) len = 1.f;
    planes[static_cast<size_t>(i)] = Plane(n / len, rows[i].w / len);
  }
  return planes;
}

bool GeometryUtility::TestPlanesAABB(const std::array<Plane, 6>& planes, const Bounds& bounds) {
  for (const Plane& p : planes) {
    // The box's corner farthest along the normal; if even it is behind the plane, all are.
    float reach = glm::dot(glm::abs(p.normal), bounds.extents);
    if (p.GetDistanceToPoint(bounds.center) + reach < 0.f) return false;
  }
  return true;
}

}  // namespace engine
