#pragma once
// A perspective camera. Space conventions: camera space is left-handed like the world (+X right,
// +Y up, +Z forward), the projection is GLM's left-handed one with clip depth −1..1; screen points
// are pixels with (0, 0) at the bottom-left, viewport points run 0..1 across the screen. The z of a
// screen or viewport point is the distance in world units in front of the camera (along its forward
// axis), both coming out of WorldTo… and going into …ToWorld.
#include "engine/core/Behaviour.h"
#include "engine/core/Geometry.h"
#include "engine/core/Math.h"

#include <vector>

namespace engine::content {
class FieldTable;
}

namespace engine {

class Camera : public Behaviour {
 public:
  Camera();
  ~Camera() override;
  static const content::FieldTable& Fields();

  // The first enabled camera on an active object tagged "MainCamera" in the current world's loaded
  // scenes (active scene first, hierarchy order); nullptr when there is none. The answer is kept
  // until a camera is made or destroyed, a behaviour or object is enabled or disabled, the
  // hierarchy is edited, a tag is set or another world or scene becomes current.
  static Camera* main();
  // Enabled cameras on active objects of the current world, by ascending depth (stable).
  static std::vector<Camera*> allCameras();

  float fieldOfView() const { return fieldOfView_; }  // vertical, degrees
  void SetFieldOfView(float degrees) { fieldOfView_ = degrees; }
  float nearClipPlane() const { return near_; }
  void SetNearClipPlane(float d) { near_ = d; }
  float farClipPlane() const { return far_; }
  void SetFarClipPlane(float d) { far_ = d; }
  const Color& backgroundColor() const { return background_; }
  void SetBackgroundColor(const Color& c) { background_ = c; }
  float depth() const { return depth_; }
  void SetDepth(float d) { depth_ = d; }

  // Width over height: the screen's unless set; ResetAspect goes back to the screen's.
  float aspect() const;
  void SetAspect(float aspect) { aspect_ = aspect; }
  void ResetAspect() { aspect_ = 0.f; }
  bool hasAspectOverride() const { return aspect_ > 0.f; }

  // The camera renders to the whole screen.
  int pixelWidth() const;
  int pixelHeight() const;

  Matrix4x4 projectionMatrix() const;
  // World to camera space: the inverse of the camera's position and rotation (scale ignored).
  Matrix4x4 worldToCameraMatrix() const;
  Matrix4x4 cameraToWorldMatrix() const;

  Vector3 WorldToScreenPoint(const Vector3& world) const;
  Vector3 WorldToViewportPoint(const Vector3& world) const;
  Vector3 ScreenToWorldPoint(const Vector3& screen) const;
  Vector3 ViewportToWorldPoint(const Vector3& viewport) const;
  Vector3 ScreenToViewportPoint(const Vector3& screen) const;
  Vector3 ViewportToScreenPoint(const Vector3& viewport) const;
  // Dumped for tools, derived from the screen and the placement: the pixel rect it renders to
  // [x, y, width, height] and its world → clip matrix (projection × world-to-camera), whose
  // column-major numbers give the screen point WorldToScreenPoint gives. Content may carry them
  // (a dump loads back as a scene); values read from content are ignored.
  Vector4 pixelRect() const;
  std::vector<float> viewProjection() const;

  // Rays from the near plane, away from the camera through the point (its z is ignored).
  Ray ScreenPointToRay(const Vector3& screen) const;
  Ray ScreenPointToRay(const Vector2& screen) const { return ScreenPointToRay(Vector3(screen, 0.f)); }
  Ray ViewportPointToRay(const Vector3& viewport) const;
  Ray ViewportPointToRay(const Vector2& viewport) const { return ViewportPointToRay(Vector3(viewport, 0.f)); }

 private:
  void IgnoreDumpedPixelRect(Vector4) {}
  void IgnoreDumpedViewProjection(std::vector<float>) {}
  // Camera-space point at depth z seen at the viewport point.
  Vector3 ViewportToCamera(const Vector2& viewport, float z) const;

  float fieldOfView_ = 60.f;
  float near_ = 0.3f;
  float far_ = 1000.f;
  Color background_{0.19215687f, 0.3019608f, 0.4745098f, 0.f};
  float depth_ = 0.f;
  float aspect_ = 0.f;  // ≤ 0: the screen's
};

}  // namespace engine
