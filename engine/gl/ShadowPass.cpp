#include "engine/gl/ShadowPass.h"

#include "engine/gl/GlHeaders.h"
#include "engine/gl/MeshCache.h"
#include "engine/gl/Renderer.h"
#include "engine/gl/Shaders.h"
#include "engine/gl/Textures.h"
#include "engine/render/GeometryUtility.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <array>
#include <stdexcept>

namespace engine::gl {

Matrix4x4 FitShadowMap(const ViewVolume& view, const Vector3& direction, float distance, int mapSize,
                       float& texelWorld) {
  const float nearZ = view.nearPlane;
  const float farZ = std::max(nearZ + 0.01f, std::min(view.farPlane, distance));
  const float tanHalf = std::tan(0.5f * view.fieldOfView * math::Deg2Rad);

  std::array<Vector3, 8> corners;
  int k = 0;
  for (float z : {nearZ, farZ})
    for (float sy : {-1.f, 1.f})
      for (float sx : {-1.f, 1.f})
        corners[static_cast<std::size_t>(k++)] =
            view.position + view.rotation * Vector3(sx * tanHalf * view.aspect * z, sy * tanHalf * z, z);

  // The sphere through the slice: its centre on the view axis, where the near and far corners are
  // equally far away (clamped into the slice).
  const float h2 = tanHalf * tanHalf * (1.f + view.aspect * view.aspect);  // squared corner spread per unit depth
  float c = 0.5f * (nearZ + farZ) * (1.f + h2);
  c = std::clamp(c, nearZ, farZ);
  const Vector3 centre = view.position + view.rotation * Vector3(0, 0, c);
  float radius = 0.f;
  for (const Vector3& p : corners) radius = std::max(radius, glm::length(p - centre));
  radius = std::ceil(radius * 16.f) / 16.f;  // steady under float noise

  const Vector3 dir = math::Normalized(direction);
  const Vector3 up = std::abs(dir.y) > 0.99f ? Vector3(0, 0, 1) : Vector3(0, 1, 0);
  const Matrix4x4 lightView = glm::lookAtLH(Vector3(0.f), dir, up);
  Vector3 lc = Vector3(lightView * Vector4(centre, 1.f));
  texelWorld = 2.f * radius / static_cast<float>(mapSize);
  lc.x = std::floor(lc.x / texelWorld) * texelWorld;
  lc.y = std::floor(lc.y / texelWorld) * texelWorld;
  const Matrix4x4 projection =
      glm::orthoLH_NO(lc.x - radius, lc.x + radius, lc.y - radius, lc.y + radius, lc.z - radius, lc.z + radius);
  return projection * lightView;
}

ShadowPass::ShadowPass(int size) : size_(size) {
  texture_ = NewSmoothTexture();
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glBindTexture(GL_TEXTURE_2D, 0);

  glGenFramebuffers(1, &framebuffer_);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, texture_, 0);
  glDrawBuffer(GL_NONE);
  glReadBuffer(GL_NONE);
  const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (status != GL_FRAMEBUFFER_COMPLETE) throw std::runtime_error("the shadow map's framebuffer is incomplete");
}

ShadowPass::~ShadowPass() {
  glDeleteFramebuffers(1, &framebuffer_);
  glDeleteTextures(1, &texture_);
}

int ShadowPass::Render(const Matrix4x4& lightViewProjection, const std::vector<const DrawItem*>& casters,
                       DepthProgram& program, MeshCache& meshes) {
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  glViewport(0, 0, size_, size_);
  glDepthMask(GL_TRUE);
  glClear(GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_DEPTH_CLAMP);
  // Both faces, pushed back by the slope: thin and single-sided casters (planes) still cast.
  glDisable(GL_CULL_FACE);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(2.f, 2.f);

  // The box's sides and far face bound what can shadow the view; its near face does not.
  auto planes = GeometryUtility::CalculateFrustumPlanes(lightViewProjection);
  planes[4] = Plane(Vector3(0, 1, 0), 1e30f);

  program.program.Use();
  glUniformMatrix4fv(program.lightViewProjection, 1, GL_FALSE, glm::value_ptr(lightViewProjection));
  int drawn = 0;
  for (const DrawItem* item : casters) {
    if (!GeometryUtility::TestPlanesAABB(planes, item->bounds)) continue;
    const GpuMesh* gpu = meshes.Get(*item->mesh, item->dynamicMesh);
    if (!gpu) continue;
    glUniformMatrix4fv(program.model, 1, GL_FALSE, glm::value_ptr(item->model));
    glBindVertexArray(gpu->vertexArray);
    glDrawElements(GL_TRIANGLES, gpu->indexCount, GL_UNSIGNED_INT, nullptr);
    ++drawn;
  }
  glBindVertexArray(0);
  glDisable(GL_POLYGON_OFFSET_FILL);
  glDisable(GL_DEPTH_CLAMP);
  glEnable(GL_CULL_FACE);
  return drawn;
}

}  // namespace engine::gl
