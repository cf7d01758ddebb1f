#include "engine/ui/Canvas.h"

#include "engine/content/FieldTable.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/ui/CanvasPass.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/ExactComponent.h"
#include "engine/ui/RectTransform.h"

#include <cmath>

template <>
struct engine::content::EnumNames<engine::ui::RenderMode> {
  static constexpr EnumName<engine::ui::RenderMode> values[] = {
      {engine::ui::RenderMode::ScreenSpaceOverlay, "ScreenSpaceOverlay"},
      {engine::ui::RenderMode::ScreenSpaceCamera, "ScreenSpaceCamera"},
      {engine::ui::RenderMode::WorldSpace, "WorldSpace"}};
};

namespace engine::ui {

const content::FieldTable& Canvas::Fields() {
  using namespace content;
  static const auto table = FieldTable::Of<Canvas>({
      Property("renderMode", &Canvas::renderMode, &Canvas::SetRenderMode),
      Field("worldCamera", &Canvas::worldCamera_),
      Property("planeDistance", &Canvas::planeDistance, &Canvas::SetPlaneDistance),
      Property("sortingOrder", &Canvas::sortingOrder, &Canvas::SetSortingOrder),
  });
  return table;
}

Canvas::Canvas() { RectTransform::StructureChanged(); }

Canvas::~Canvas() {
  CanvasPass::Forget(*this);
  RectTransform::StructureChanged();
}

void Canvas::OnEnable() {
  laidOut_ = false;
  drawDirty_ = true;
  CanvasPass::Remember(*this);
}

void Canvas::OnDisable() { CanvasPass::Forget(*this); }

void Canvas::SetRenderMode(RenderMode mode) {
  renderMode_ = mode;
  Changed();
}
void Canvas::SetWorldCamera(Camera* camera) {
  worldCamera_ = Ref<Camera>(camera);
  Changed();
}
void Canvas::SetPlaneDistance(float d) {
  planeDistance_ = d;
  Changed();
}
void Canvas::SetSortingOrder(int order) {
  sortingOrder_ = order;
  Changed();
}

Canvas& Canvas::rootCanvas() {
  Canvas* root = this;
  for (Transform* t = transform().parent(); t; t = t->parent())
    if (auto* c = ExactComponent<Canvas>(t->gameObject()); c && c->enabled()) root = c;
  return *root;
}

bool Canvas::isRootCanvas() const {
  for (Transform* t = transform().parent(); t; t = t->parent())
    if (auto* c = ExactComponent<Canvas>(t->gameObject()); c && c->enabled()) return false;
  return true;
}

UiSpace Canvas::space() const {
  switch (renderMode_) {
    case RenderMode::ScreenSpaceOverlay: return UiSpace::Overlay;
    case RenderMode::ScreenSpaceCamera: return worldCamera_ ? UiSpace::Camera : UiSpace::Overlay;
    case RenderMode::WorldSpace: return UiSpace::World;
  }
  return UiSpace::Overlay;
}

float Canvas::ComputeScaleFactor() const {
  if (renderMode_ == RenderMode::WorldSpace) return 1.f;
  if (auto* s = ExactComponent<CanvasScaler>(gameObject()); s && s->enabled())
    return s->ScaleFactorFor(Screen::width(), Screen::height());
  return 1.f;
}

Rect Canvas::rect() const {
  if (LayoutPassScope::Cached(rectStamp_)) return cachedRect_;
  cachedRect_ = ComputeRect();
  return cachedRect_;
}

float Canvas::scaleFactor() const {
  if (LayoutPassScope::Cached(scaleStamp_)) return cachedScale_;
  cachedScale_ = ComputeScaleFactor();
  return cachedScale_;
}

Rect Canvas::ComputeRect() const {
  if (renderMode_ == RenderMode::WorldSpace) {
    if (auto* rt = ExactComponent<RectTransform>(gameObject())) return rt->rect();
    return {-50.f, -50.f, 100.f, 100.f};
  }
  // The screen's safe area in canvas units, around the canvas's origin at the screen's centre:
  // anchors to the canvas's edges keep clear of a notch or rounded corners.
  const float s = scaleFactor();
  const PixelRect safe = Screen::safeArea();
  const float W = static_cast<float>(Screen::width()), H = static_cast<float>(Screen::height());
  return {(static_cast<float>(safe.x) - W * 0.5f) / s, (static_cast<float>(safe.y) - H * 0.5f) / s,
          static_cast<float>(safe.width) / s, static_cast<float>(safe.height) / s};
}

Camera* Canvas::eventCamera() const {
  switch (space()) {
    case UiSpace::Overlay: return nullptr;
    case UiSpace::Camera: return worldCamera_.get();
    case UiSpace::World: return worldCamera_ ? worldCamera_.get() : Camera::main();
  }
  return nullptr;
}

Vector2 Canvas::WorldToScreenPoint(const Vector3& world) const {
  if (Camera* cam = eventCamera()) return Vector2(cam->WorldToScreenPoint(world));
  return Vector2(world);
}

bool Canvas::ScreenPointToLocal(const Transform& local, Vector2 screen, Vector2& out) const {
  Vector3 origin(screen, -1.f), dir(0.f, 0.f, 1.f);
  if (Camera* cam = eventCamera()) {
    Ray ray = cam->ScreenPointToRay(screen);
    origin = ray.origin;
    dir = ray.direction;
  }
  const Matrix4x4 inv = local.worldToLocalMatrix();
  const Vector3 o = Vector3(inv * Vector4(origin, 1.f));
  const Vector3 d = Vector3(inv * Vector4(dir, 0.f));
  if (std::abs(d.z) < 1e-12f) return false;
  const float t = -o.z / d.z;
  if (eventCamera() && t < 0.f) return false;  // behind the camera
  out = Vector2(o) + t * Vector2(d);
  return std::isfinite(out.x) && std::isfinite(out.y);
}

namespace {
// Writes only what differs, so that an unchanged canvas leaves its transforms (and the layout
// signature that watches them) alone.
void SetWorldPlacement(Transform& t, const Vector3& position, const Quaternion& rotation, float scale) {
  const Vector3 s(scale);
  if (!t.parent()) {
    if (t.localPosition() != position) t.SetLocalPosition(position);
    if (t.localRotation() != rotation) t.SetLocalRotation(rotation);
  } else {
    if (glm::length(t.position() - position) > 1e-4f) t.SetPosition(position);
    if (std::abs(glm::dot(t.rotation(), rotation)) < 1.f - 1e-7f) t.SetRotation(rotation);
  }
  if (t.localScale() != s) t.SetLocalScale(s);
}
}  // namespace

void Canvas::PlaceRoot() const {
  Transform& t = transform();
  const float W = static_cast<float>(Screen::width()), H = static_cast<float>(Screen::height());
  switch (space()) {
    case UiSpace::World: return;
    case UiSpace::Overlay:
      SetWorldPlacement(t, Vector3(W * 0.5f, H * 0.5f, 0.f), math::Identity(), scaleFactor());
      return;
    case UiSpace::Camera: {
      const Camera& cam = *worldCamera_;
      const Transform& ct = cam.transform();
      const float d = planeDistance_;
      const float worldHeight = 2.f * d * std::tan(cam.fieldOfView() * 0.5f * math::Deg2Rad);
      const float canvasHeight = std::max(H / scaleFactor(), 1e-6f);
      SetWorldPlacement(t, ct.position() + ct.forward() * d, ct.rotation(), worldHeight / canvasHeight);
      return;
    }
  }
}

}  // namespace engine::ui
