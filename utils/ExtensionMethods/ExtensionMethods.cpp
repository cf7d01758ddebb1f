#include "utils/ExtensionMethods/ExtensionMethods.h"

#include "engine/core/ProjectSettings.h"

namespace PellarUtils::ExtensionMethods {

namespace {

using engine::Transform;
using engine::Vector3;

template <typename F>
Transform& ChangePosition(Transform& t, F&& change) {
  Vector3 p = t.position();
  change(p);
  t.SetPosition(p);
  return t;
}
template <typename F>
Transform& ChangeLocalPosition(Transform& t, F&& change) {
  Vector3 p = t.localPosition();
  change(p);
  t.SetLocalPosition(p);
  return t;
}
template <typename F>
Transform& ChangeScale(Transform& t, F&& change) {
  Vector3 s = t.localScale();
  change(s);
  t.SetLocalScale(s);
  return t;
}
template <typename F>
Transform& ChangeEulerAngles(Transform& t, F&& change) {
  Vector3 e = t.eulerAngles();
  change(e);
  t.SetEulerAngles(e);
  return t;
}

void SetLayers(Transform& t, int layer, bool recursive) {
  for (Transform* child : t.children()) {
    child->gameObject().SetLayer(layer);
    if (recursive) SetLayers(*child, layer, true);
  }
}

}  // namespace

float ExtensionMethods::GetDistanceTo(const Transform& transform, const Transform& toTransform) {
  return engine::math::Distance(transform.position(), toTransform.position());
}

Vector3 ExtensionMethods::GetDirectionTo(const Transform& transform, const Vector3& target) {
  const Vector3 d = target - transform.position();
  return d / glm::length(d);
}

Vector3 ExtensionMethods::GetDirectionTo(const Transform& transform, const Transform& toTransform) {
  return GetDirectionTo(transform, toTransform.position());
}

Transform& ExtensionMethods::AddChildren(Transform& transform, std::span<engine::GameObject* const> children) {
  for (engine::GameObject* child : children)
    if (child) child->transform().SetParent(&transform, true);
  return transform;
}

Transform& ExtensionMethods::AddChildren(Transform& transform, std::span<engine::Component* const> children) {
  for (engine::Component* child : children)
    if (child) child->transform().SetParent(&transform, true);
  return transform;
}

Transform& ExtensionMethods::ResetChildPositions(Transform& transform, bool recursive) {
  for (Transform* child : transform.children()) {
    child->SetPosition(Vector3(0.f));
    if (recursive) ResetChildPositions(*child, true);
  }
  return transform;
}

Transform& ExtensionMethods::SetChildLayers(Transform& transform, std::string_view layerName, bool recursive) {
  const int layer = engine::LayerMask::NameToLayer(layerName);
  if (layer < 0) return transform;
  SetLayers(transform, layer, recursive);
  return transform;
}

Transform& ExtensionMethods::AddX(Transform& t, float v) { return ChangePosition(t, [v](Vector3& p) { p.x += v; }); }
Transform& ExtensionMethods::AddY(Transform& t, float v) { return ChangePosition(t, [v](Vector3& p) { p.y += v; }); }
Transform& ExtensionMethods::AddZ(Transform& t, float v) { return ChangePosition(t, [v](Vector3& p) { p.z += v; }); }
Transform& ExtensionMethods::SetPositionX(Transform& t, float v) { return ChangePosition(t, [v](Vector3& p) { p.x = v; }); }
Transform& ExtensionMethods::SetPositionY(Transform& t, float v) { return ChangePosition(t, [v](Vector3& p) { p.y = v; }); }
Transform& ExtensionMethods::SetPositionZ(Transform& t, float v) { return ChangePosition(t, [v](Vector3& p) { p.z = v; }); }
Transform& ExtensionMethods::SetScaleX(Transform& t, float v) { return ChangeScale(t, [v](Vector3& s) { s.x = v; }); }
Transform& ExtensionMethods::SetScaleY(Transform& t, float v) { return ChangeScale(t, [v](Vector3& s) { s.y = v; }); }
Transform& ExtensionMethods::SetScaleZ(Transform& t, float v) { return ChangeScale(t, [v](Vector3& s) { s.z = v; }); }
Transform& ExtensionMethods::SetLocalPositionX(Transform& t, float v) {
  return ChangeLocalPosition(t, [v](Vector3& p) { p.x = v; });
}
Transform& ExtensionMethods::SetLocalPositionY(Transform& t, float v) {
  return ChangeLocalPosition(t, [v](Vector3& p) { p.y = v; });
}
Transform& ExtensionMethods::SetLocalPositionZ(Transform& t, float v) {
  return ChangeLocalPosition(t, [v](Vector3& p) { p.z = v; });
}
Transform& ExtensionMethods::SetEulerAnglesX(Transform& t, float v) {
  return ChangeEulerAngles(t, [v](Vector3& e) { e.x = v; });
}
Transform& ExtensionMethods::SetEulerAnglesY(Transform& t, float v) {
  return ChangeEulerAngles(t, [v](Vector3& e) { e.y = v; });
}
Transform& ExtensionMethods::SetEulerAnglesZ(Transform& t, float v) {
  return ChangeEulerAngles(t, [v](Vector3& e) { e.z = v; });
}

Transform& ExtensionMethods::ResetPos(Transform& transform) {
  transform.SetPosition(Vector3(0.f));
  return transform;
}

Transform& ExtensionMethods::ResetRot(Transform& transform) {
  transform.SetRotation(engine::math::Identity());
  return transform;
}

Transform& ExtensionMethods::ResetScale(Transform& transform) {
  transform.SetLocalScale(Vector3(1.f));
  return transform;
}

Transform& ExtensionMethods::Reset(Transform& transform) { return ResetScale(ResetRot(ResetPos(transform))); }

Transform& ExtensionMethods::ResetPosRot(Transform& transform) { return ResetRot(ResetPos(transform)); }

}  // namespace PellarUtils::ExtensionMethods
