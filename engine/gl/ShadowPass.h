#pragma once
// The directional light's shadow map: a depth texture fitted to the slice of the camera's view up
// to a distance, rendered from the light with an orthographic projection.
//
// The fit is a sphere around the slice's corners, so the map's size in the world does not change
// as the camera turns, and its centre is snapped to whole texels in light space, so shadow edges
// do not crawl as the camera moves. Casters between the light and the fitted box still cast:
// depth clamping flattens them onto the box's near side.
#include "engine/core/Math.h"

#include <vector>

namespace engine::gl {

struct DepthProgram;
struct DrawItem;
class MeshCache;

// The camera's view as the fit needs it: placement and perspective.
struct ViewVolume {
  Vector3 position{0.f};
  Quaternion rotation = math::Identity();
  float fieldOfView = 60.f;  // vertical, degrees
  float aspect = 1.f;
  float nearPlane = 0.3f;
  float farPlane = 1000.f;
};

// World to shadow-map clip space for a light travelling along `direction`, covering `view` up to
// `distance`, snapped to the texels of a map `mapSize` wide. `texelWorld` gets one texel's size in
// world units.
Matrix4x4 FitShadowMap(const ViewVolume& view, const Vector3& direction, float distance, int mapSize,
                       float& texelWorld);

class ShadowPass {
 public:
  explicit ShadowPass(int size);
  ~ShadowPass();
  ShadowPass(const ShadowPass&) = delete;
  ShadowPass& operator=(const ShadowPass&) = delete;

  // Renders the casters into the map; returns how many were drawn. Leaves the map's framebuffer
  // bound: the caller binds its own target again.
  int Render(const Matrix4x4& lightViewProjection, const std::vector<const DrawItem*>& casters, DepthProgram& program,
             MeshCache& meshes);

  unsigned texture() const { return texture_; }
  int size() const { return size_; }

 private:
  int size_;
  unsigned texture_ = 0;
  unsigned framebuffer_ = 0;
};

}  // namespace engine::gl
