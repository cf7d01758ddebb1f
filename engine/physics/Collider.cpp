#include "engine/physics/Collider.h"

#include "engine/content/FieldTable.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsScene.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

#include <algorithm>
#include <cmath>

namespace engine {

// ---------------------------------------------------------------- Collider

const content::FieldTable& Collider::Fields() {
  using namespace content;
  static const auto table = FieldTable::Of<Collider>({
      Property("isTrigger", &Collider::isTrigger, &Collider::SetIsTrigger),
      Field("material", &Collider::sharedMaterial_),
  });
  return table;
}

Collider::~Collider() {
  if (scene_) scene_->RemoveCollider(*this, false);
}

void Collider::OnEnable() { physics::PhysicsWorld::Of(gameObject().world()).SceneOf(gameObject()).AddCollider(*this); }

void Collider::OnDisable() {
  if (scene_) scene_->RemoveCollider(*this);
}

void Collider::ShapeChanged() {
  if (scene_ && record_) scene_->ColliderChanged(*record_);
}

void Collider::SetIsTrigger(bool trigger) {
  if (trigger == isTrigger_) return;
  isTrigger_ = trigger;
  ShapeChanged();
}

void Collider::SetSharedMaterial(PhysicsMaterial* material) {
  sharedMaterial_ = material;
  instance_.reset();
}

PhysicsMaterial& Collider::material() {
  if (!instance_) {
    const PhysicsMaterial& src = sharedMaterial_ ? *sharedMaterial_ : PhysicsMaterial::Default();
    instance_ = std::make_unique<PhysicsMaterial>(src.dynamicFriction(), src.staticFriction(), src.bounciness());
    instance_->SetFrictionCombine(src.frictionCombine());
    instance_->SetBounceCombine(src.bounceCombine());
    instance_->SetName(src.name() + " (Instance)");
  }
  return *instance_;
}

const PhysicsMaterial& Collider::effectiveMaterial() const {
  if (instance_) return *instance_;
  if (PhysicsMaterial* m = sharedMaterial_.get()) return *m;
  return PhysicsMaterial::Default();
}

Rigidbody* Collider::attachedRigidbody() const {
  for (Transform* t = &transform(); t; t = t->parent())
    for (auto& c : t->gameObject().components())
      if (auto* rb = dynamic_cast<Rigidbody*>(c.get()); rb && rb->isActiveAndEnabled()) return rb;
  return nullptr;
}

bool Collider::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const {
  if (!scene_ || !record_) return false;
  scene_->SyncTransforms();
  if (!record_ || !record_->shape) return false;
  float len = std::min(maxDistance, 1e5f);
  if (!(len > 0.f)) return false;
  physics::PhysicsScene::QueryFilter f{~0, true, record_};
  std::vector<std::pair<float, RaycastHit>> hits;
  scene_->RayHits(physics::ToBt(ray.origin), physics::ToBt(ray.origin + ray.direction * len), f, true, hits);
  if (hits.empty()) return false;
  hit = std::min_element(hits.begin(), hits.end(), [](auto& a, auto& b) { return a.first < b.first; })->second;
  return true;
}

// ---------------------------------------------------------------- shapes

// Content shape sizes the collision code can work with, in metres: a box side or a radius above 0
// (a zero one has no volume) and at most 10^5; a capsule's height may be 0 (a sphere).
constexpr content::Range kExtentRange{0.0, 1e5, true};
constexpr content::Range kLengthRange{0.0, 1e5};

const content::FieldTable& BoxCollider::Fields() {
  using namespace content;
  static const auto table = FieldTable::Of<BoxCollider>(&Collider::Fields(), {
      Property("center", &BoxCollider::center, &BoxCollider::SetCenter),
      Property<InRange<Vector3, kExtentRange>>("size", &BoxCollider::size, &BoxCollider::SetSize),
  });
  return table;
}

void BoxCollider::SetCenter(const Vector3& c) {
  center_ = c;
  ShapeChanged();
}

void BoxCollider::SetSize(const Vector3& s) {
  size_ = s;
  ShapeChanged();
}

Bounds BoxCollider::bounds() const { return Bounds(center_, size_).Transformed(transform().localToWorldMatrix()); }

const content::FieldTable& SphereCollider::Fields() {
  using namespace content;
  static const auto table = FieldTable::Of<SphereCollider>(&Collider::Fields(), {
      Property("center", &SphereCollider::center, &SphereCollider::SetCenter),
      Property<InRange<float, kExtentRange>>("radius", &SphereCollider::radius, &SphereCollider::SetRadius),
  });
  return table;
}

void SphereCollider::SetCenter(const Vector3& c) {
  center_ = c;
  ShapeChanged();
}

void SphereCollider::SetRadius(float r) {
  radius_ = r;
  ShapeChanged();
}

Bounds SphereCollider::bounds() const {
  Vector3 s = glm::abs(transform().lossyScale());
  float r = radius_ * std::max({s.x, s.y, s.z});
  Bounds b;
  b.center = transform().TransformPoint(center_);
  b.extents = Vector3(std::abs(r));
  return b;
}

const content::FieldTable& CapsuleCollider::Fields() {
  using namespace content;
  static const auto table = FieldTable::Of<CapsuleCollider>(&Collider::Fields(), {
      Property("center", &CapsuleCollider::center, &CapsuleCollider::SetCenter),
      Property<InRange<float, kExtentRange>>("radius", &CapsuleCollider::radius, &CapsuleCollider::SetRadius),
      Property<InRange<float, kLengthRange>>("height", &CapsuleCollider::height, &CapsuleCollider::SetHeight),
      Property("direction", &CapsuleCollider::direction, &CapsuleCollider::SetDirection),
  });
  return table;
}

void CapsuleCollider::SetCenter(const Vector3& c) {
  center_ = c;
  ShapeChanged();
}

void CapsuleCollider::SetRadius(float r) {
  radius_ = r;
  ShapeChanged();
}

void CapsuleCollider::SetHeight(float h) {
  height_ = h;
  ShapeChanged();
}

void CapsuleCollider::SetDirection(int axis) {
  if (axis < 0 || axis > 2) {
    log::warning("{}: CapsuleCollider direction {} is not 0, 1 or 2 (X, Y, Z); keeping {}", gameObject().path(), axis,
                 direction_);
    return;
  }
  direction_ = axis;
  ShapeChanged();
}

Bounds CapsuleCollider::bounds() const {
  const Transform& t = transform();
  Vector3 s = glm::abs(t.lossyScale());
  int a = direction_;
  float r = std::abs(radius_) * std::max(s[(a + 1) % 3], s[(a + 2) % 3]);
  float h = std::max(std::abs(height_) * s[a], 2.f * r);
  Vector3 axis(0.f);
  axis[a] = 1.f;
  Vector3 half = (t.rotation() * axis) * (h * 0.5f - r);
  Bounds b;
  b.center = t.TransformPoint(center_);
  b.extents = glm::abs(half) + Vector3(r);
  return b;
}

}  // namespace engine
