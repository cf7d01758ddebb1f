#pragma once
// Frustum planes and the box-against-frustum test used for culling.
#include "engine/core/Geometry.h"

#include <array>

namespace engine {

class Camera;

struct GeometryUtility {
  // The six planes of the view volume — left, right, bottom, top, near, far — with their normals
  // pointing into it, so a point inside has a positive distance to every plane.
  static std::array<Plane, 6> CalculateFrustumPlanes(const Camera& camera);
  // The same from a world-to-clip matrix (projection × world-to-camera), clip depth −1..1. Float
  // matrices lose the far plane's precision when far/near is large; prefer the camera overload.
  static std::array<Plane, 6> CalculateFrustumPlanes(const Matrix4x4& worldToProjection);
  // True when the box is at least partly on the inner side of every plane. Conservative: a box
  // near a frustum corner may pass while lying just outside.
  static bool TestPlanesAABB(const std::array<Plane, 6>& planes, const Bounds& bounds);
};

}  // namespace engine
