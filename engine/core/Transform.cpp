#include "engine/core/Transform.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"

#include <algorithm>
#include <iterator>

namespace engine {

Transform::~Transform() = default;

namespace {

template <typename List>
int IndexIn(const List& list, const Transform* t) {
  auto it = std::find(list.begin(), list.end(), t);
  return it == list.end() ? 0 : static_cast<int>(it - list.begin());
}

template <typename List>
void MoveWithin(List& list, Transform* t, int index) {
  auto it = std::find(list.begin(), list.end(), t);
  if (it == list.end()) return;
  list.erase(it);
  auto at = static_cast<std::ptrdiff_t>(std::clamp(index, 0, static_cast<int>(list.size())));
  list.insert(list.begin() + at, t);
}

}  // namespace

// A dirty node's subtree is already dirty (a node is recomputed only after its parent), so the walk
// stops there.
void Transform::Invalidate() {
  if (dirty_) return;
  dirty_ = true;
  for (Transform* c : children_) c->Invalidate();
}

void Transform::Recompute() const {
  Matrix4x4 local = glm::translate(Matrix4x4(1.f), localPosition_) * glm::mat4_cast(localRotation_) *
                    glm::scale(Matrix4x4(1.f), localScale_);
  if (parent_) {
    if (parent_->dirty_) parent_->Recompute();
    world_ = parent_->world_ * local;
    worldRotation_ = parent_->worldRotation_ * localRotation_;
    worldScale_ = parent_->worldScale_ * localScale_;
  } else {
    world_ = local;
    worldRotation_ = localRotation_;
    worldScale_ = localScale_;
  }
  dirty_ = false;
  ++version_;
}

std::uint32_t Transform::worldVersion() const {
  if (dirty_) Recompute();
  return version_;
}

void Transform::Link(Transform* parent) {
  ++gameObject().world().hierarchyEdits_;
  parent_ = parent;
  if (parent)
    parent->children_.push_back(this);
  else
    gameObject().scene().AddRoot(*this);
}

void Transform::Unlink() {
  ++gameObject().world().hierarchyEdits_;
  if (parent_) {
    auto& sib = parent_->children_;
    // From the back: a subtree is usually destroyed or moved soon after it was made.
    auto it = std::find(sib.rbegin(), sib.rend(), this);
    if (it != sib.rend()) sib.erase(std::next(it).base());
  } else {
    gameObject().scene().RemoveRoot(*this);
  }
}

void Transform::SetLocalPosition(const Vector3& p) {
  localPosition_ = p;
  Invalidate();
}

void Transform::SetLocalRotation(const Quaternion& q) {
  localRotation_ = glm::normalize(q);
  Invalidate();
}

void Transform::SetLocalScale(const Vector3& s) {
  localScale_ = s;
  Invalidate();
}

const Matrix4x4& Transform::localToWorldMatrix() const {
  if (dirty_) Recompute();
  return world_;
}

Vector3 Transform::position() const { return Vector3(localToWorldMatrix()[3]); }

void Transform::SetPosition(const Vector3& p) {
  SetLocalPosition(parent_ ? Vector3(glm::inverse(parent_->localToWorldMatrix()) * Vector4(p, 1.f)) : p);
}

Quaternion Transform::rotation() const {
  if (dirty_) Recompute();
  return worldRotation_;
}

void Transform::SetRotation(const Quaternion& q) {
  SetLocalRotation(parent_ ? glm::inverse(parent_->rotation()) * q : q);
}

void Transform::SetPositionAndRotation(const Vector3& p, const Quaternion& q) {
  SetRotation(q);
  SetPosition(p);
}

Vector3 Transform::lossyScale() const {
  if (dirty_) Recompute();
  return worldScale_;
}

Vector3 Transform::TransformPoint(const Vector3& p) const { return Vector3(localToWorldMatrix() * Vector4(p, 1.f)); }

Vector3 Transform::InverseTransformPoint(const Vector3& p) const {
  return Vector3(glm::inverse(localToWorldMatrix()) * Vector4(p, 1.f));
}

Vector3 Transform::TransformVector(const Vector3& v) const { return Vector3(localToWorldMatrix() * Vector4(v, 0.f)); }

Vector3 Transform::InverseTransformVector(const Vector3& v) const {
  return Vector3(glm::inverse(localToWorldMatrix()) * Vector4(v, 0.f));
}

void Transform::Translate(const Vector3& delta, Space relativeTo) {
  SetPosition(position() + (relativeTo == Space::Self ? TransformDirection(delta) : delta));
}

void Transform::Rotate(const Vector3& euler, Space relativeTo) {
  Quaternion r = math::Euler(euler);
  if (relativeTo == Space::Self)
    SetLocalRotation(localRotation_ * r);
  else
    SetRotation(r * rotation());
}

void Transform::RotateAround(const Vector3& point, const Vector3& axis, float degrees) {
  Quaternion q = math::AngleAxis(degrees, axis);
  SetPosition(point + q * (position() - point));
  SetRotation(q * rotation());
}

void Transform::LookAt(const Vector3& worldPoint, const Vector3& worldUp) {
  Vector3 d = worldPoint - position();
  if (glm::length(d) < 1e-6f) return;
  SetRotation(math::LookRotation(d, worldUp));
}

Transform* Transform::GetChild(int index) const {
  if (index < 0 || index >= childCount()) return nullptr;
  return children_[static_cast<size_t>(index)];
}

Transform& Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return *t;
}

Transform* Transform::Find(std::string_view path) const {
  const Transform* cur = this;
  while (!path.empty() && cur) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    const Transform* next = nullptr;
    for (Transform* c : cur->children_)
      if (c->gameObject().name() == part) {
        next = c;
        break;
      }
    cur = next;
  }
  return const_cast<Transform*>(cur == this ? nullptr : cur);
}

bool Transform::IsChildOf(const Transform& other) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == &other) return true;
  return false;
}

int Transform::GetSiblingIndex() const {
  return parent_ ? IndexIn(parent_->children_, this) : IndexIn(gameObject().scene().roots_, this);
}

void Transform::SetSiblingIndex(int index) {
  ++gameObject().world().hierarchyEdits_;
  if (parent_)
    MoveWithin(parent_->children_, this, index);
  else
    MoveWithin(gameObject().scene().roots_, this, index);
}

void Transform::DetachChildren() {
  auto copy = children_;
  for (Transform* c : copy) c->SetParent(nullptr, true);
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
  if (newParent == parent_) return;
  if (newParent && newParent->IsChildOf(*this)) {
    log::error("{}: cannot become a child of itself or of its own descendant {}", gameObject().path(),
               newParent->gameObject().path());
    return;
  }
  Vector3 worldPos = position();
  Quaternion worldRot = rotation();
  Vector3 worldScale = lossyScale();

  GameObject& go = gameObject();
  Unlink();
  Scene& targetScene = newParent ? newParent->gameObject().scene() : go.scene();
  if (&targetScene != &go.scene()) go.world().MoveToScene(go, targetScene);
  Link(newParent);

  if (worldPositionStays) {
    if (newParent) {
      localRotation_ = glm::normalize(glm::inverse(newParent->rotation()) * worldRot);
      Vector3 ps = newParent->lossyScale();
      auto safeDiv = [](float a, float b) { return std::abs(b) > 1e-12f ? a / b : a; };
      localScale_ = {safeDiv(worldScale.x, ps.x), safeDiv(worldScale.y, ps.y), safeDiv(worldScale.z, ps.z)};
      localPosition_ = Vector3(glm::inverse(newParent->localToWorldMatrix()) * Vector4(worldPos, 1.f));
    } else {
      localRotation_ = worldRot;
      localScale_ = worldScale;
      localPosition_ = worldPos;
    }
  }
  Invalidate();
  go.world().HierarchyChanged(go);
}

}  // namespace engine
