#include "engine/render/Camera.h"

#include "engine/content/FieldTable.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cstdint>

namespace engine {

const content::FieldTable& Camera::Fields() {
  using namespace content;
  static const auto table = FieldTable::Of<Camera>({
      Property("fieldOfView", &Camera::fieldOfView, &Camera::SetFieldOfView),
      Property("nearClipPlane", &Camera::nearClipPlane, &Camera::SetNearClipPlane),
      Property("farClipPlane", &Camera::farClipPlane, &Camera::SetFarClipPlane),
      Property("backgroundColor", &Camera::backgroundColor, &Camera::SetBackgroundColor),
      Property("depth", &Camera::depth, &Camera::SetDepth),
      Property("pixelRect", &Camera::pixelRect, &Camera::IgnoreDumpedPixelRect),
      Property("viewProjection", &Camera::viewProjection, &Camera::IgnoreDumpedViewProjection),
  });
  return table;
}

namespace {
// Grows whenever a camera is made or destroyed, so that a kept answer never names a dead one.
std::uint64_t g_cameraLifetimes = 0;

struct MainCameraAnswer {
  const World* world = nullptr;
  const Scene* activeScene = nullptr;
  std::uint64_t edits = 0, tags = 0, lifetimes = 0;
  Camera* camera = nullptr;
  bool valid = false;
} g_main;

// The first enabled camera on an active object tagged "MainCamera" in a scene, in the order
// FindObjectsOfType gives (roots in order, each object's components before its children), walked
// without building lists.
Camera* FirstInChildren(const GameObject& go) {
  if (!go.activeInHierarchy()) return nullptr;
  if (go.CompareTag("MainCamera"))
    for (const auto& comp : go.components())
      if (auto* c = dynamic_cast<Camera*>(comp.get()); c && c->enabled()) return c;
  for (const Transform* child : go.transform().children())
    if (Camera* c = FirstInChildren(child->gameObject())) return c;
  return nullptr;
}

Camera* FirstMainCamera(const Scene& scene) {
  for (const Transform* root : scene.roots())
    if (Camera* c = FirstInChildren(root->gameObject())) return c;
  return nullptr;
}

}  // namespace

Camera::Camera() { ++g_cameraLifetimes; }

Camera::~Camera() { ++g_cameraLifetimes; }

Camera* Camera::main() {
  World* world = World::currentOrNull();
  if (!world) return nullptr;
  MainCameraAnswer key;
  key.world = world;
  key.activeScene = &world->activeScene();
  key.edits = world->editCount();
  key.tags = GameObject::tagEdits();
  key.lifetimes = g_cameraLifetimes;
  if (g_main.valid && g_main.world == key.world && g_main.activeScene == key.activeScene && g_main.edits == key.edits &&
      g_main.tags == key.tags && g_main.lifetimes == key.lifetimes)
    return g_main.camera;
  key.camera = FirstMainCamera(world->activeScene());
  if (!key.camera) key.camera = FirstMainCamera(world->persistentScene());
  key.valid = true;
  g_main = key;
  return key.camera;
}

std::vector<Camera*> Camera::allCameras() {
  World* world = World::currentOrNull();
  if (!world) return {};
  std::vector<Camera*> out;
  for (Camera* c : world->FindObjectsOfType<Camera>())
    if (c->enabled()) out.push_back(c);
  std::stable_sort(out.begin(), out.end(), [](Camera* a, Camera* b) { return a->depth() < b->depth(); });
  return out;
}

Vector4 Camera::pixelRect() const {
  return {0.f, 0.f, static_cast<float>(pixelWidth()), static_cast<float>(pixelHeight())};
}

std::vector<float> Camera::viewProjection() const {
  const Matrix4x4 vp = projectionMatrix() * worldToCameraMatrix();
  std::vector<float> out;
  out.reserve(16);
  for (int col = 0; col < 4; ++col)
    for (int row = 0; row < 4; ++row) out.push_back(vp[col][row]);
  return out;
}

int Camera::pixelWidth() const { return Screen::width(); }
int Camera::pixelHeight() const { return Screen::height(); }

float Camera::aspect() const {
  if (aspect_ > 0.f) return aspect_;
  return static_cast<float>(pixelWidth()) / static_cast<float>(std::max(pixelHeight(), 1));
}

Matrix4x4 Camera::projectionMatrix() const {
  return glm::perspectiveLH_NO(fieldOfView_ * math::Deg2Rad, aspect(), near_, far_);
}

Matrix4x4 Camera::cameraToWorldMatrix() const {
  const Transform& t = transform();
  return glm::translate(Matrix4x4(1.f), t.position()) * glm::mat4_cast(t.rotation());
}

Matrix4x4 Camera::worldToCameraMatrix() const {
  // The rigid inverse: transposed rotation, rotated negative position.
  const Transform& t = transform();
  glm::mat3 rt = glm::transpose(glm::mat3_cast(t.rotation()));
  Matrix4x4 m(rt);
  m[3] = Vector4(-(rt * t.position()), 1.f);
  return m;
}

Vector3 Camera::WorldToViewportPoint(const Vector3& world) const {
  Vector4 cam = worldToCameraMatrix() * Vector4(world, 1.f);
  Vector4 clip = projectionMatrix() * cam;
  // A point in the camera's own plane projects to infinity; keep it finite and on its side.
  float w = clip.w;
  if (std::abs(w) < 1e-7f) w = w < 0.f ? -1e-7f : 1e-7f;
  return {clip.x / w * 0.5f + 0.5f, clip.y / w * 0.5f + 0.5f, cam.z};
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
  return ViewportToScreenPoint(WorldToViewportPoint(world));
}

Vector3 Camera::ViewportToCamera(const Vector2& viewport, float z) const {
  float tanHalf = std::tan(0.5f * fieldOfView_ * math::Deg2Rad);
  Vector2 ndc = viewport * 2.f - 1.f;
  return {ndc.x * tanHalf * aspect() * z, ndc.y * tanHalf * z, z};
}

Vector3 Camera::ViewportToWorldPoint(const Vector3& viewport) const {
  return Vector3(cameraToWorldMatrix() * Vector4(ViewportToCamera(Vector2(viewport), viewport.z), 1.f));
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& screen) const {
  return ViewportToWorldPoint(ScreenToViewportPoint(screen));
}

Vector3 Camera::ScreenToViewportPoint(const Vector3& screen) const {
  return {screen.x / static_cast<float>(pixelWidth()), screen.y / static_cast<float>(pixelHeight()), screen.z};
}

Vector3 Camera::ViewportToScreenPoint(const Vector3& viewport) const {
  return {viewport.x * static_cast<float>(pixelWidth()), viewport.y * static_cast<float>(pixelHeight()), viewport.z};
}

Ray Camera::ViewportPointToRay(const Vector3& viewport) const {
  Vector2 v(viewport);
  Matrix4x4 toWorld = cameraToWorldMatrix();
  Vector3 origin(toWorld * Vector4(ViewportToCamera(v, near_), 1.f));
  Vector3 direction(toWorld * Vector4(ViewportToCamera(v, 1.f), 0.f));
  return Ray(origin, direction);
}

Ray Camera::ScreenPointToRay(const Vector3& screen) const { return ViewportPointToRay(ScreenToViewportPoint(screen)); }

}  // namespace engine
