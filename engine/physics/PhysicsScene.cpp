#include "engine/physics/PhysicsScene.h"

#include "engine/content/Registry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

#include <BulletDynamics/ConstraintSolver/btFixedConstraint.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>

#include <algorithm>
#include <cmath>

namespace engine::physics {

namespace {

// Below this sliding speed at a contact, static friction applies.
constexpr float kStaticFrictionSpeed = 0.05f;
constexpr float kPi = 3.14159265358979f;

const ObjectInfo* InfoOf(const btCollisionObject* o) { return o ? static_cast<const ObjectInfo*>(o->getUserPointer()) : nullptr; }

std::string ShortName(const Object& o) { return content::ShortTypeName(typeid(o)); }

// Bodies of two non-simulated kinds, triggers, and ignored layer pairs never meet in the broadphase
// (triggers find their overlaps with their own queries after the step).
struct LayerFilter final : btOverlapFilterCallback {
  explicit LayerFilter(const PhysicsWorld& w) : world(w) {}
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    const ObjectInfo* a = InfoOf(static_cast<const btCollisionObject*>(p0->m_clientObject));
    const ObjectInfo* b = InfoOf(static_cast<const btCollisionObject*>(p1->m_clientObject));
    if (!a || !b) return false;
    if (a->kind == ObjectKind::Trigger || b->kind == ObjectKind::Trigger) return false;
    if (!a->dynamic && !b->dynamic) return false;
    return world.LayersCollide(a->layer, b->layer);
  }
  const PhysicsWorld& world;
};

btVector3 VelocityAt(const btCollisionObject* o, const btVector3& p) {
  if (const btRigidBody* rb = btRigidBody::upcast(o)) return rb->getVelocityInLocalPoint(p - rb->getCenterOfMassPosition());
  return btVector3(0, 0, 0);
}

const PhysicsMaterial& MaterialOf(const btCollisionObjectWrapper* w) {
  auto* rec = static_cast<const ColliderRecord*>(w->getCollisionShape()->getUserPointer());
  return rec && rec->collider ? rec->collider->effectiveMaterial() : PhysicsMaterial::Default();
}

// Friction and bounciness of each contact from the two colliders' materials (compound members
// reach here as their own shapes).
bool CombineMaterials(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int, const btCollisionObjectWrapper* w1,
                      int, int) {
  const PhysicsMaterial& m0 = MaterialOf(w0);
  const PhysicsMaterial& m1 = MaterialOf(w1);
  btVector3 rel = VelocityAt(w0->getCollisionObject(), cp.getPositionWorldOnA()) -
                  VelocityAt(w1->getCollisionObject(), cp.getPositionWorldOnB());
  rel -= cp.m_normalWorldOnB * rel.dot(cp.m_normalWorldOnB);
  bool sliding = rel.length2() > kStaticFrictionSpeed * kStaticFrictionSpeed;
  cp.m_combinedFriction = PhysicsMaterial::Combine(sliding ? m0.dynamicFriction() : m0.staticFriction(), m0.frictionCombine(),
                                                   sliding ? m1.dynamicFriction() : m1.staticFriction(), m1.frictionCombine());
  cp.m_combinedRestitution = PhysicsMaterial::Combine(m0.bounciness(), m0.bounceCombine(), m1.bounciness(), m1.bounceCombine());
  return true;
}

bool NearPose(const btTransform& a, const btTransform& b) {
  if ((a.getOrigin() - b.getOrigin()).length2() > 1e-8f) return false;
  return std::abs(a.getRotation().dot(b.getRotation())) > 1.f - 1e-7f;
}

bool SameTransform(const btTransform& a, const btTransform& b) {
  return a.getOrigin() == b.getOrigin() && a.getBasis()[0] == b.getBasis()[0] && a.getBasis()[1] == b.getBasis()[1] &&
         a.getBasis()[2] == b.getBasis()[2];
}

bool NearValue(float a, float b) { return std::abs(a - b) <= 1e-5f * std::max({1.f, std::abs(a), std::abs(b)}); }

float Volume(const ShapeSize& s) {
  switch (s.type) {
    case ColliderShape::Box: return 8.f * s.half.x * s.half.y * s.half.z;
    case ColliderShape::Sphere: return 4.f / 3.f * kPi * s.radius * s.radius * s.radius;
    case ColliderShape::Capsule: {
      float cyl = std::max(0.f, s.height - 2.f * s.radius);
      return kPi * s.radius * s.radius * cyl + 4.f / 3.f * kPi * s.radius * s.radius * s.radius;
    }
  }
  return 0.f;
}

Vector3 CenterOf(const Collider& c) {
  switch (c.shapeType()) {
    case ColliderShape::Box: return static_cast<const BoxCollider&>(c).center();
    case ColliderShape::Sphere: return static_cast<const SphereCollider&>(c).center();
    case ColliderShape::Capsule: return static_cast<const CapsuleCollider&>(c).center();
  }
  return Vector3(0.f);
}

bool FiniteV(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The world size of a collider's shape; false (with a reason) when it is degenerate.
bool ComputeSize(const Collider& c, ShapeSize& out, std::string& why) {
  Vector3 s = glm::abs(c.transform().lossyScale());
  out = {};
  out.type = c.shapeType();
  auto positive = [](float v) { return v > 0.f && std::isfinite(v); };
  switch (c.shapeType()) {
    case ColliderShape::Box: {
      Vector3 size = static_cast<const BoxCollider&>(c).size();
      out.half = size * s * 0.5f;
      if (!positive(size.x) || !positive(size.y) || !positive(size.z)) {
        why = fmt::format("size ({}, {}, {})", size.x, size.y, size.z);
        return false;
      }
      if (!positive(out.half.x) || !positive(out.half.y) || !positive(out.half.z)) {
        why = fmt::format("scale ({}, {}, {})", s.x, s.y, s.z);
        return false;
      }
      return true;
    }
    case ColliderShape::Sphere: {
      float r = static_cast<const SphereCollider&>(c).radius();
      out.radius = r * std::max({s.x, s.y, s.z});
      if (!positive(r)) {
        why = fmt::format("radius {}", r);
        return false;
      }
      if (!positive(out.radius)) {
        why = fmt::format("scale ({}, {}, {})", s.x, s.y, s.z);
        return false;
      }
      return true;
    }
    case ColliderShape::Capsule: {
      const auto& cap = static_cast<const CapsuleCollider&>(c);
      int a = cap.direction();
      out.axis = a;
      out.radius = cap.radius() * std::max(s[(a + 1) % 3], s[(a + 2) % 3]);
      out.height = cap.height() * s[a];
      if (!positive(cap.radius()) || !(cap.height() >= 0.f) || !std::isfinite(cap.height())) {
        why = fmt::format("radius {} and height {}", cap.radius(), cap.height());
        return false;
      }
      if (!positive(out.radius) || !(out.height >= 0.f)) {
        why = fmt::format("scale ({}, {}, {})", s.x, s.y, s.z);
        return false;
      }
      return true;
    }
  }
  return false;
}

std::unique_ptr<btCollisionShape> MakeShape(const ShapeSize& s) {
  switch (s.type) {
    case ColliderShape::Box: {
      auto box = std::make_unique<btBoxShape>(ToBt(s.half));
      float m = std::min(0.04f, 0.2f * std::min({s.half.x, s.half.y, s.half.z}));
      box->setMargin(m);
      return box;
    }
    case ColliderShape::Sphere: return std::make_unique<btSphereShape>(s.radius);
    case ColliderShape::Capsule: {
      float cyl = std::max(0.f, s.height - 2.f * s.radius);
      if (s.axis == 0) return std::make_unique<btCapsuleShapeX>(s.radius, cyl);
      if (s.axis == 2) return std::make_unique<btCapsuleShapeZ>(s.radius, cyl);
      return std::make_unique<btCapsuleShape>(s.radius, cyl);
    }
  }
  return nullptr;
}

btTransform Pose(const Vector3& p, const Quaternion& q) { return btTransform(ToBt(glm::normalize(q)), ToBt(p)); }

// A unit vector perpendicular to `a`.
Vector3 AnyPerpendicular(const Vector3& a) {
  Vector3 helper = std::abs(a.y) < 0.9f ? Vector3(0, 1, 0) : Vector3(1, 0, 0);
  return glm::normalize(glm::cross(helper, a));
}

btMatrix3x3 Columns(const Vector3& c0, const Vector3& c1, const Vector3& c2) {
  return btMatrix3x3(c0.x, c1.x, c2.x, c0.y, c1.y, c2.y, c0.z, c1.z, c2.z);
}

btVector3 LinearFactor(RigidbodyConstraints c) {
  return btVector3(HasAny(c, RigidbodyConstraints::FreezePositionX) ? 0.f : 1.f,
                   HasAny(c, RigidbodyConstraints::FreezePositionY) ? 0.f : 1.f,
                   HasAny(c, RigidbodyConstraints::FreezePositionZ) ? 0.f : 1.f);
}
btVector3 AngularFactor(RigidbodyConstraints c) {
  return btVector3(HasAny(c, RigidbodyConstraints::FreezeRotationX) ? 0.f : 1.f,
                   HasAny(c, RigidbodyConstraints::FreezeRotationY) ? 0.f : 1.f,
                   HasAny(c, RigidbodyConstraints::FreezeRotationZ) ? 0.f : 1.f);
}

}  // namespace

bool Finite(const btVector3& v) { return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z()); }
bool Finite(const btTransform& t) {
  const btMatrix3x3& b = t.getBasis();
  return Finite(t.getOrigin()) && Finite(b[0]) && Finite(b[1]) && Finite(b[2]);
}

bool ShapeSize::Near(const ShapeSize& o) const {
  return type == o.type && axis == o.axis && NearValue(half.x, o.half.x) && NearValue(half.y, o.half.y) &&
         NearValue(half.z, o.half.z) && NearValue(radius, o.radius) && NearValue(height, o.height);
}

btCollisionObject* ColliderRecord::queryObject() const {
  if (object) return object.get();
  if (member && owner && owner->body) return owner->body.get();
  return nullptr;
}

bool BodyRecord::kinematicLike() const { return rb->isKinematic() || rb->isFrozenByError(); }

// ---------------------------------------------------------------- life

PhysicsScene::PhysicsScene(PhysicsWorld& owner, Scene& scene) : owner_(owner), scene_(&scene) {
  config_ = std::make_unique<btDefaultCollisionConfiguration>();
  dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
  broadphase_ = std::make_unique<btDbvtBroadphase>();
  solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
  world_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(), config_.get());
  filter_ = std::make_unique<LayerFilter>(owner_);
  world_->getPairCache()->setOverlapFilterCallback(filter_.get());
  world_->setGravity(btVector3(0, 0, 0));  // each body gets its own (useGravity)
  world_->getSolverInfo().m_numIterations = owner_.solverIterations();
  gContactAddedCallback = &CombineMaterials;
}

PhysicsScene::~PhysicsScene() {
  Detach();
  for (auto& j : joints_)
    if (j->constraint) world_->removeConstraint(j->constraint.get());
  for (auto& b : bodies_)
    if (b->inWorld) world_->removeRigidBody(b->body.get());
  for (auto& c : colliders_)
    if (c->object) world_->removeCollisionObject(c->object.get());
  joints_.clear();
  bodies_.clear();
  colliders_.clear();
}

void PhysicsScene::Detach() {
  detached_ = true;
  pairs_.clear();
  for (auto& b : bodies_)
    if (b->rb) {
      b->rb->record_ = nullptr;
      b->rb->scene_ = nullptr;
      b->rb = nullptr;
    }
  for (auto& c : colliders_)
    if (c->collider) {
      c->collider->record_ = nullptr;
      c->collider->scene_ = nullptr;
      c->collider = nullptr;
    }
  for (auto& j : joints_)
    if (j->joint) {
      j->joint->record_ = nullptr;
      j->joint->scene_ = nullptr;
      j->joint = nullptr;
    }
}

// ---------------------------------------------------------------- registration

void PhysicsScene::AddBody(Rigidbody& rb) {
  if (detached_) return;
  GameObject& go = rb.gameObject();
  for (auto& b : bodies_)
    if (&b->rb->gameObject() == &go) {
      log::warning("{}: a second Rigidbody on the object is ignored; one object has one body", go.path());
      return;
    }
  auto rec = std::make_unique<BodyRecord>();
  rec->rb = &rb;
  rec->scene = this;
  rec->serial = owner_.NextSerial();
  rec->info.kind = ObjectKind::Body;
  rec->info.body = rec.get();
  rb.record_ = rec.get();
  rb.scene_ = this;
  bodies_.push_back(std::move(rec));
  for (auto& c : colliders_) c->dirty = true;  // some may belong to this body now
  for (auto& j : joints_) j->dirty = true;     // some may have waited for it
  structureDirty_ = writeOrderDirty_ = true;
}

void PhysicsScene::RemoveBody(Rigidbody& rb) {
  BodyRecord* rec = rb.record_;
  if (!rec) return;
  if (rec->body && !rb.frozen_ && !rec->kinematicLike()) {
    rb.velocity_ = ToGlm(rec->body->getLinearVelocity());
    rb.angularVelocity_ = ToGlm(rec->body->getAngularVelocity());
  }
  DirtyJointsOf(rec);
  for (auto& j : joints_) {
    if (j->own == rec) j->own = nullptr;
    if (j->connected == rec) j->connected = nullptr;
  }
  for (auto& c : colliders_)
    if (c->owner == rec) {
      Unplace(*c);
      c->owner = nullptr;
      c->fresh = true;
    }
  for (auto& c : colliders_) c->dirty = true;  // they may belong to a body above now
  if (rec->inWorld) world_->removeRigidBody(rec->body.get());
  rec->inWorld = false;
  rb.record_ = nullptr;
  rb.scene_ = nullptr;
  auto it = std::find_if(bodies_.begin(), bodies_.end(), [&](auto& p) { return p.get() == rec; });
  if (it != bodies_.end()) bodies_.erase(it);
  writeOrder_.clear();
  structureDirty_ = writeOrderDirty_ = true;
}

void PhysicsScene::AddCollider(Collider& c) {
  if (detached_) return;
  auto rec = std::make_unique<ColliderRecord>();
  rec->collider = &c;
  rec->scene = this;
  rec->serial = owner_.NextSerial();
  rec->info.collider = rec.get();
  c.record_ = rec.get();
  c.scene_ = this;
  colliders_.push_back(std::move(rec));
  structureDirty_ = true;
}

void PhysicsScene::RemoveCollider(Collider& c, bool reportExits) {
  ColliderRecord* rec = c.record_;
  if (!rec) return;
  std::vector<TriggerEvent> exits;
  for (auto it = pairs_.begin(); it != pairs_.end();) {
    if (it->first.a == rec->serial || it->first.b == rec->serial) {
      exits.push_back({it->first, it->second.a, it->second.b, false});
      it = pairs_.erase(it);
    } else {
      ++it;
    }
  }
  Unplace(*rec);
  c.record_ = nullptr;
  c.scene_ = nullptr;
  auto it = std::find_if(colliders_.begin(), colliders_.end(), [&](auto& p) { return p.get() == rec; });
  if (it != colliders_.end()) colliders_.erase(it);
  structureDirty_ = true;
  if (!detached_ && reportExits) Dispatch(exits);
}

void PhysicsScene::AddJoint(Joint& j) {
  if (detached_) return;
  auto rec = std::make_unique<JointRecord>();
  rec->joint = &j;
  rec->scene = this;
  rec->serial = owner_.NextSerial();
  j.record_ = rec.get();
  j.scene_ = this;
  joints_.push_back(std::move(rec));
  structureDirty_ = true;
}

void PhysicsScene::RemoveJoint(Joint& j) {
  JointRecord* rec = j.record_;
  if (!rec) return;
  DropConstraint(*rec);
  j.record_ = nullptr;
  j.scene_ = nullptr;
  auto it = std::find_if(joints_.begin(), joints_.end(), [&](auto& p) { return p.get() == rec; });
  if (it != joints_.end()) joints_.erase(it);
}

// Objects moved to another scene (DontDestroyOnLoad) move to that scene's physics.
void PhysicsScene::MigrateStrays() {
  std::vector<Rigidbody*> bodies;
  std::vector<Collider*> colliders;
  std::vector<Joint*> joints;
  for (auto& b : bodies_)
    if (&b->rb->gameObject().scene() != scene_) bodies.push_back(b->rb);
  for (auto& c : colliders_)
    if (&c->collider->gameObject().scene() != scene_) colliders.push_back(c->collider);
  for (auto& j : joints_)
    if (&j->joint->gameObject().scene() != scene_) joints.push_back(j->joint);
  for (Joint* j : joints) RemoveJoint(*j);
  for (Collider* c : colliders) RemoveCollider(*c);
  for (Rigidbody* b : bodies) RemoveBody(*b);
  for (Rigidbody* b : bodies) owner_.SceneOf(b->gameObject()).AddBody(*b);
  for (Collider* c : colliders) owner_.SceneOf(c->gameObject()).AddCollider(*c);
  for (Joint* j : joints) owner_.SceneOf(j->gameObject()).AddJoint(*j);
}

// ---------------------------------------------------------------- changes

void PhysicsScene::ColliderChanged(ColliderRecord& rec) {
  rec.dirty = true;
  structureDirty_ = true;
}

void PhysicsScene::JointChanged(JointRecord& rec) {
  DropConstraint(rec);
  rec.framesValid = false;
  structureDirty_ = true;
}

void PhysicsScene::JointLimitsChanged(JointRecord& rec) {
  // Limits are set when the constraint is made: re-make it, keeping its frames.
  DropConstraint(rec);
  structureDirty_ = true;
}

void PhysicsScene::ApplyBodyProperties(BodyRecord& rec, bool kinematicChanged) {
  if (!rec.body) return;
  Rigidbody& rb = *rec.rb;
  btRigidBody& b = *rec.body;
  bool kin = rec.kinematicLike();
  bool wasIn = rec.inWorld;
  if (kinematicChanged && wasIn) world_->removeRigidBody(&b);
  if (kin) {
    b.setCollisionFlags(b.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    b.setMassProps(0.f, btVector3(0, 0, 0));
    b.setLinearVelocity(btVector3(0, 0, 0));
    b.setAngularVelocity(btVector3(0, 0, 0));
    b.forceActivationState(DISABLE_DEACTIVATION);
  } else {
    b.setCollisionFlags(b.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
    b.setMassProps(rb.mass_, rec.inertiaPerMass * rb.mass_);
    if (kinematicChanged) {
      b.setLinearVelocity(btVector3(0, 0, 0));
      b.setAngularVelocity(btVector3(0, 0, 0));
    }
    if (b.getActivationState() == DISABLE_DEACTIVATION || kinematicChanged) b.forceActivationState(ACTIVE_TAG);
    b.setDeactivationTime(0.f);
  }
  b.updateInertiaTensor();
  b.setLinearFactor(LinearFactor(rb.constraints_));
  b.setAngularFactor(AngularFactor(rb.constraints_));
  b.setLinearVelocity(b.getLinearVelocity() * LinearFactor(rb.constraints_));
  b.setAngularVelocity(b.getAngularVelocity() * AngularFactor(rb.constraints_));
  b.setGravity(rb.useGravity_ && !kin ? ToBt(owner_.gravity()) : btVector3(0, 0, 0));
  rec.info.dynamic = !kin;
  if (kinematicChanged) {
    b.setInterpolationWorldTransform(b.getWorldTransform());
    b.setInterpolationLinearVelocity(b.getLinearVelocity());
    b.setInterpolationAngularVelocity(b.getAngularVelocity());
    rec.moving = false;
    if (wasIn) world_->addRigidBody(&b);
  }
  if (!kin) b.activate(true);
}

void PhysicsScene::Teleport(BodyRecord& rec, const Vector3& pos, const Quaternion& rot) {
  Transform& t = rec.rb->transform();
  t.SetPositionAndRotation(pos, rot);
  rec.version = t.worldVersion();
  if (!rec.body) return;
  btTransform B = ObjectPose(t) * rec.principal;
  rec.body->setWorldTransform(B);
  rec.body->setInterpolationWorldTransform(B);
  rec.body->updateInertiaTensor();
  rec.lastGood = B;
  rec.moving = false;
  if (rec.inWorld) world_->updateSingleAabb(rec.body.get());
  if (!rec.kinematicLike()) rec.body->activate(true);
}

void PhysicsScene::Freeze(BodyRecord& rec, const char* reason) {
  Rigidbody& rb = *rec.rb;
  if (rb.frozen_) return;
  rb.frozen_ = true;
  log::error("{}: Rigidbody: {}; the body is frozen where it last was", rb.gameObject().path(), reason);
  rb.velocity_ = rb.angularVelocity_ = rb.force_ = rb.torque_ = Vector3(0.f);
  if (!rec.body) return;
  btTransform good = rec.lastGood;
  if (!Finite(good)) good = btTransform::getIdentity();
  rec.body->clearForces();
  rec.body->setWorldTransform(good);
  ApplyBodyProperties(rec, true);
  btTransform O = good * rec.principal.inverse();
  Transform& t = rb.transform();
  t.SetPositionAndRotation(ToGlm(O.getOrigin()), ToGlm(O.getRotation()));
  rec.version = t.worldVersion();
}

// ---------------------------------------------------------------- structure

BodyRecord* PhysicsScene::FindOwner(Collider& c) const {
  for (Transform* t = &c.transform(); t; t = t->parent())
    for (auto& comp : t->gameObject().components())
      if (auto* rb = dynamic_cast<Rigidbody*>(comp.get()); rb && rb->record_ && rb->scene_ == this) return rb->record_;
  return nullptr;
}

btTransform PhysicsScene::ObjectPose(const Transform& t) { return Pose(t.position(), t.rotation()); }

btTransform PhysicsScene::ColliderPose(const ColliderRecord& rec) const {
  const Transform& t = rec.collider->transform();
  return Pose(t.TransformPoint(CenterOf(*rec.collider)), t.rotation());
}

void PhysicsScene::Invalidate(BodyRecord& rec) {
  DirtyJointsOf(&rec);
  if (rec.inWorld) WakeAround(*rec.body);
  if (rec.inWorld) world_->removeRigidBody(rec.body.get());
  rec.inWorld = false;
  if (rec.body) rec.body->setCollisionShape(&emptyShape_);
  rec.compound.reset();
  rec.shapeDirty = true;
  structureDirty_ = true;
}

void PhysicsScene::Unplace(ColliderRecord& rec) {
  if (rec.member && rec.owner) {
    auto& m = rec.owner->members;
    m.erase(std::remove(m.begin(), m.end(), &rec), m.end());
    Invalidate(*rec.owner);
  }
  rec.member = false;
  if (rec.object) {
    WakeAround(*rec.object);
    world_->removeCollisionObject(rec.object.get());
    rec.object.reset();
  }
}

void PhysicsScene::UpdateStandalonePose(ColliderRecord& rec) {
  if (!rec.object) return;
  btTransform pose = ColliderPose(rec);
  if (!Finite(pose)) return;
  if (SameTransform(pose, rec.object->getWorldTransform())) return;
  if (!rec.trigger) WakeAround(*rec.object);  // before: what rested on it
  rec.object->setWorldTransform(pose);
  world_->updateSingleAabb(rec.object.get());
  if (!rec.trigger) WakeAround(*rec.object);  // after: what it now touches
}

// Sleeping bodies touching `obj` wake up: something they rest on or against goes or moves.
void PhysicsScene::WakeAround(const btCollisionObject& obj) {
  btVector3 mn, mx;
  obj.getCollisionShape()->getAabb(obj.getWorldTransform(), mn, mx);
  const btVector3 pad(0.05f, 0.05f, 0.05f);
  mn -= pad;
  mx += pad;
  for (auto& b : bodies_) {
    if (!b->body || !b->inWorld || b->body.get() == &obj || !b->info.dynamic) continue;
    if (b->body->getActivationState() != ISLAND_SLEEPING && b->body->getActivationState() != WANTS_DEACTIVATION) continue;
    btVector3 bmn, bmx;
    b->body->getAabb(bmn, bmx);
    if (TestAabbAgainstAabb2(mn, mx, bmn, bmx)) b->body->activate(true);
  }
}

void PhysicsScene::PlaceCollider(ColliderRecord& rec) {
  Collider& c = *rec.collider;
  BodyRecord* owner = FindOwner(c);
  bool trigger = c.isTrigger();
  ShapeSize size;
  std::string why;
  bool ok = ComputeSize(c, size, why);
  if (!ok && !rec.degenerateWarned) {
    log::warning("{}: {} has a zero or negative {}; it takes no part in physics until that is fixed", c.gameObject().path(),
                 ShortName(c), why);
    rec.degenerateWarned = true;
  }
  if (ok) rec.degenerateWarned = false;
  bool shapeChange = ok != (rec.shape != nullptr) || (ok && !size.Near(rec.size));
  bool member = owner && !trigger && ok;
  btTransform local = btTransform::getIdentity();
  if (member) local = ObjectPose(owner->rb->transform()).inverse() * ColliderPose(rec);
  int layer = c.gameObject().layer();
  bool change = rec.fresh || owner != rec.owner || trigger != rec.trigger || member != rec.member || shapeChange ||
                (member && !NearPose(local, rec.local));
  if (!change) {
    if (rec.object) {
      UpdateStandalonePose(rec);
      if (layer != rec.layer) {
        rec.info.layer = layer;
        world_->refreshBroadphaseProxy(rec.object.get());
      }
    }
    rec.layer = layer;
    return;
  }
  Unplace(rec);  // the old shape may go now: nothing uses it
  if (shapeChange) {
    rec.shape.reset();
    if (ok) {
      rec.shape = MakeShape(size);
      rec.shape->setUserPointer(&rec);
    }
    rec.size = size;
  }
  rec.owner = owner;
  rec.trigger = trigger;
  rec.member = member;
  rec.local = local;
  rec.layer = layer;
  rec.info.layer = layer;
  rec.fresh = false;
  if (member) {
    auto& m = owner->members;
    m.insert(std::upper_bound(m.begin(), m.end(), &rec, [](auto* a, auto* b) { return a->serial < b->serial; }), &rec);
    Invalidate(*owner);
  } else if (rec.shape) {
    rec.object = std::make_unique<btCollisionObject>();
    rec.object->setCollisionShape(rec.shape.get());
    rec.info.kind = trigger ? ObjectKind::Trigger : ObjectKind::Static;
    rec.info.dynamic = false;
    rec.object->setUserPointer(&rec.info);
    int flags = btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    if (trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    rec.object->setCollisionFlags(flags);
    btTransform pose = ColliderPose(rec);
    rec.object->setWorldTransform(Finite(pose) ? pose : btTransform::getIdentity());
    world_->addCollisionObject(rec.object.get());
  }
}

void PhysicsScene::BuildBody(BodyRecord& rec) {
  Rigidbody& rb = *rec.rb;
  Transform& t = rb.transform();
  btTransform O = ObjectPose(t);
  if (!Finite(O)) O = btTransform::getIdentity();
  bool had = rec.body != nullptr;
  btVector3 v = ToBt(rb.velocity_), w = ToBt(rb.angularVelocity_), oldCom(0, 0, 0);
  if (had) {
    v = rec.body->getLinearVelocity();
    w = rec.body->getAngularVelocity();
    oldCom = rec.body->getWorldTransform().getOrigin();
  }

  btCollisionShape* shape = &emptyShape_;
  auto& m = rec.members;
  rec.compound.reset();
  if (m.empty()) {
    rec.principal = btTransform::getIdentity();
    rec.inertiaPerMass = btVector3(1.f, 1.f, 1.f) / 6.f;
  } else if (m.size() == 1) {
    shape = m[0]->shape.get();
    rec.principal = m[0]->local;
    shape->calculateLocalInertia(1.f, rec.inertiaPerMass);
  } else {
    btCompoundShape gather(false);
    std::vector<btScalar> masses;
    float total = 0.f;
    for (ColliderRecord* c : m) {
      gather.addChildShape(c->local, c->shape.get());
      masses.push_back(Volume(c->size));
      total += masses.back();
    }
    for (auto& x : masses) x = total > 0.f ? x / total : 1.f / static_cast<float>(masses.size());
    btTransform principal;
    btVector3 inertia;
    gather.calculatePrincipalAxisTransform(masses.data(), principal, inertia);
    rec.principal = principal;
    rec.inertiaPerMass = inertia;
    rec.compound = std::make_unique<btCompoundShape>();
    for (ColliderRecord* c : m) rec.compound->addChildShape(principal.inverse() * c->local, c->shape.get());
    shape = rec.compound.get();
  }
  for (int i = 0; i < 3; ++i) rec.inertiaPerMass[i] = std::max(rec.inertiaPerMass[i], 1e-6f);

  if (!rec.body) {
    btRigidBody::btRigidBodyConstructionInfo ci(rb.mass_, nullptr, shape, rec.inertiaPerMass * rb.mass_);
    ci.m_linearDamping = 0.f;
    ci.m_angularDamping = 0.f;
    ci.m_linearSleepingThreshold = 0.1f;
    ci.m_angularSleepingThreshold = 0.1f;
    rec.body = std::make_unique<btRigidBody>(ci);
    rec.body->setUserPointer(&rec.info);
    rec.body->setFlags(rec.body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    rec.body->setCollisionFlags(rec.body->getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
  } else {
    rec.body->setCollisionShape(shape);
  }
  btTransform B = O * rec.principal;
  rec.body->setWorldTransform(B);
  rec.body->setInterpolationWorldTransform(B);
  rec.lastGood = B;
  if (had) v += w.cross(B.getOrigin() - oldCom);
  ApplyBodyProperties(rec, false);
  if (!rec.kinematicLike()) {
    rec.body->setLinearVelocity(v * LinearFactor(rb.constraints_));
    rec.body->setAngularVelocity(w * AngularFactor(rb.constraints_));
  }
  rec.body->setInterpolationLinearVelocity(rec.body->getLinearVelocity());
  rec.body->setInterpolationAngularVelocity(rec.body->getAngularVelocity());
  rec.layer = rb.gameObject().layer();
  rec.info.layer = rec.layer;
  world_->addRigidBody(rec.body.get());
  rec.inWorld = true;
  rec.shapeDirty = false;
  rec.moving = false;
  rec.version = t.worldVersion();
  DirtyJointsOf(&rec);
}

void PhysicsScene::DropConstraint(JointRecord& rec) {
  if (rec.constraint) {
    world_->removeConstraint(rec.constraint.get());
    rec.constraint.reset();
  }
  rec.dirty = true;
}

void PhysicsScene::DirtyJointsOf(BodyRecord* body) {
  for (auto& j : joints_)
    if (j->own == body || j->connected == body) DropConstraint(*j);
}

void PhysicsScene::BuildJoint(JointRecord& rec) {
  rec.dirty = false;
  if (rec.broken) return;
  Joint& joint = *rec.joint;
  GameObject& go = joint.gameObject();
  Rigidbody* ownRb = go.GetComponent<Rigidbody>();
  BodyRecord* own = ownRb && ownRb->scene_ == this ? ownRb->record_ : nullptr;
  if (!own) {
    if (!rec.warnedNoBody)
      log::warning("{}: {} needs a Rigidbody on its object; it holds nothing until there is one", go.path(), ShortName(joint));
    rec.warnedNoBody = true;
    return;
  }
  rec.warnedNoBody = false;
  if (!own->body || !own->inWorld) return;
  Rigidbody* connRb = joint.connectedBody_.get();
  BodyRecord* conn = nullptr;
  bool toWorld = false;
  if (!connRb) {
    if (!rec.warnedNoConnected)
      log::warning("{}: {} has no connected body; it is connected to the world where it is", go.path(), ShortName(joint));
    rec.warnedNoConnected = true;
    toWorld = true;
  } else if (connRb == ownRb) {
    if (!rec.warnedSelf)
      log::warning("{}: {} is connected to its own Rigidbody; it is connected to the world instead", go.path(), ShortName(joint));
    rec.warnedSelf = true;
    toWorld = true;
  } else {
    if (connRb->scene_ != this || !connRb->record_ || !connRb->record_->body || !connRb->record_->inWorld) return;
    conn = connRb->record_;
  }
  if (rec.framesValid && rec.connectedToWorld != toWorld) rec.framesValid = false;

  if (!rec.framesValid) {
    Transform& t = joint.transform();
    Quaternion r = t.rotation();
    Vector3 anchorW = t.TransformPoint(joint.anchor_);
    Vector3 axisW = r * joint.axis_;
    if (!(glm::length(axisW) > 1e-6f) || !FiniteV(axisW)) {
      if (!rec.warnedAxis) log::warning("{}: {} has a zero axis; using the object's X axis", go.path(), ShortName(joint));
      rec.warnedAxis = true;
      axisW = r * Vector3(1, 0, 0);
    }
    axisW = glm::normalize(axisW);
    Vector3 secondary = AnyPerpendicular(axisW);
    if (auto* cj = dynamic_cast<CharacterJoint*>(&joint)) {
      Vector3 s = r * cj->swingAxis();
      s -= axisW * glm::dot(s, axisW);
      if (glm::length(s) > 1e-4f) secondary = glm::normalize(s);
    }
    btMatrix3x3 basis = dynamic_cast<HingeJoint*>(&joint)
                            ? Columns(secondary, glm::cross(axisW, secondary), axisW)
                            : Columns(axisW, secondary, glm::cross(axisW, secondary));
    btTransform W(basis, ToBt(anchorW));
    rec.ownFrame = ObjectPose(own->rb->transform()).inverse() * W;
    if (toWorld) {
      if (joint.autoConfigure_)
        joint.connectedAnchor_ = anchorW;
      else
        W.setOrigin(ToBt(joint.connectedAnchor_));
      rec.connFrame = W;
    } else {
      Transform& ct = connRb->transform();
      if (joint.autoConfigure_)
        joint.connectedAnchor_ = ct.InverseTransformPoint(anchorW);
      else
        W.setOrigin(ToBt(ct.TransformPoint(joint.connectedAnchor_)));
      rec.connFrame = ObjectPose(ct).inverse() * W;
    }
    rec.framesValid = true;
    rec.connectedToWorld = toWorld;
  }

  btTransform frameB = own->principal.inverse() * rec.ownFrame;
  btTransform frameA = toWorld ? rec.connFrame : conn->principal.inverse() * rec.connFrame;
  btRigidBody& rbA = toWorld ? btTypedConstraint::getFixedBody() : *conn->body;
  btRigidBody& rbB = *own->body;
  std::unique_ptr<btTypedConstraint> c;
  if (auto* hj = dynamic_cast<HingeJoint*>(&joint)) {
    auto h = std::make_unique<btHingeConstraint>(rbA, rbB, frameA, frameB, false);
    if (hj->useLimits()) {
      // Bullet measures the angle the other way round.
      float lo = std::min(hj->limits().min, hj->limits().max) * math::Deg2Rad;
      float hi = std::max(hj->limits().min, hj->limits().max) * math::Deg2Rad;
      h->setLimit(-hi, -lo, 0.9f, 0.3f, 1.0f);
    } else {
      h->setLimit(1.f, -1.f);
    }
    c = std::move(h);
  } else if (auto* cj = dynamic_cast<CharacterJoint*>(&joint)) {
    auto d = std::make_unique<btGeneric6DofSpring2Constraint>(rbA, rbB, frameA, frameB, RO_XYZ);
    d->setLinearLowerLimit(btVector3(0, 0, 0));
    d->setLinearUpperLimit(btVector3(0, 0, 0));
    float lo = std::min(cj->lowTwistLimit(), cj->highTwistLimit());
    float hi = std::max(cj->lowTwistLimit(), cj->highTwistLimit());
    float s1 = std::clamp(std::abs(cj->swing1Limit()), 0.f, 85.f);
    float s2 = std::clamp(std::abs(cj->swing2Limit()), 0.f, 85.f);
    d->setAngularLowerLimit(btVector3(lo, -s1, -s2) * math::Deg2Rad);
    d->setAngularUpperLimit(btVector3(hi, s1, s2) * math::Deg2Rad);
    c = std::move(d);
  } else {
    c = std::make_unique<btFixedConstraint>(rbA, rbB, frameA, frameB);
  }
  if (std::isfinite(joint.breakForce_)) {
    float h = lastDt_ / static_cast<float>(owner_.substeps());
    c->setBreakingImpulseThreshold(std::max(0.f, joint.breakForce_) * h);
  }
  world_->addConstraint(c.get(), !joint.enableCollision_);
  rec.constraint = std::move(c);
  rec.own = own;
  rec.connected = conn;
}

// A dynamic body below another dynamic body moves on its own; without a joint between them that is
// usually a mistake (the child leaves its parent behind).
void PhysicsScene::WarnIfNestedWithoutJoint(BodyRecord& b) {
  Rigidbody& rb = *b.rb;
  if (rb.isKinematic()) return;
  BodyRecord* above = nullptr;
  for (Transform* t = rb.transform().parent(); t && !above; t = t->parent())
    for (auto& comp : t->gameObject().components())
      if (auto* r = dynamic_cast<Rigidbody*>(comp.get()); r && r->record_ && r->scene_ == this) {
        above = r->record_;
        break;
      }
  if (!above || above->rb->isKinematic()) return;
  for (auto& j : joints_) {
    Joint& joint = *j->joint;
    Rigidbody* own = joint.GetComponent<Rigidbody>();
    Rigidbody* other = joint.connectedBody();
    if ((own == &rb && other == above->rb) || (own == above->rb && other == &rb)) return;
  }
  log::warning("{}: Rigidbody is below the dynamic Rigidbody of {} without a joint to it; the two move apart",
               rb.gameObject().path(), above->rb->gameObject().path());
}

void PhysicsScene::SortWriteOrder() {
  writeOrder_.clear();
  for (auto& b : bodies_) {
    int depth = 0;
    for (Transform* t = b->rb->transform().parent(); t; t = t->parent()) ++depth;
    b->depth = depth;
    writeOrder_.push_back(b.get());
  }
  std::stable_sort(writeOrder_.begin(), writeOrder_.end(), [](auto* a, auto* b) { return a->depth < b->depth; });
  writeOrderDirty_ = false;
}

void PhysicsScene::SyncStructure() {
  if (syncing_ || detached_ || !structureDirty_) return;
  syncing_ = true;
  for (int pass = 0; structureDirty_ && pass < 8; ++pass) {
    structureDirty_ = false;
    for (auto& c : colliders_)
      if (c->fresh || c->dirty) {
        c->dirty = false;
        c->version = c->collider->transform().worldVersion();
        PlaceCollider(*c);
      }
    for (auto& b : bodies_)
      if (b->shapeDirty || !b->inWorld) BuildBody(*b);
    for (auto& j : joints_)
      if (j->dirty && !j->constraint) BuildJoint(*j);
  }
  if (writeOrderDirty_) SortWriteOrder();
  syncing_ = false;
}

// ---------------------------------------------------------------- step

void PhysicsScene::SyncTransforms() {
  if (detached_) return;
  MigrateStrays();
  SyncStructure();
  for (auto& bp : bodies_) {
    BodyRecord& b = *bp;
    if (!b.body) continue;
    Rigidbody& rb = *b.rb;
    Transform& t = rb.transform();
    int layer = rb.gameObject().layer();
    if (layer != b.layer) {
      b.layer = layer;
      b.info.layer = layer;
      if (b.inWorld) world_->refreshBroadphaseProxy(b.body.get());
    }
    if (rb.frozen_) {
      b.version = t.worldVersion();
      b.movePending = false;
      continue;
    }
    if (b.movePending && rb.isKinematic()) {
      btTransform O = ObjectPose(t);
      Vector3 p = b.movePosSet ? b.movePos : ToGlm(O.getOrigin());
      Quaternion q = b.moveRotSet ? b.moveRot : ToGlm(O.getRotation());
      btTransform B = Pose(p, q) * b.principal;
      b.body->setWorldTransform(B);
      if (b.inWorld) world_->updateSingleAabb(b.body.get());
      b.moveWrite = true;
      b.movePos = p;
      b.moveRot = q;
      b.movePending = b.movePosSet = b.moveRotSet = false;
      b.version = t.worldVersion();
      continue;
    }
    b.movePending = false;
    std::uint32_t v = t.worldVersion();
    if (v == b.version) continue;
    b.version = v;
    btTransform B = ObjectPose(t) * b.principal;
    if (!Finite(B)) {
      Freeze(b, "its transform is not finite");
      continue;
    }
    b.body->setWorldTransform(B);
    if (!rb.isKinematic()) {
      // Moved by code: a teleport that keeps the velocity.
      b.body->setInterpolationWorldTransform(B);
      b.body->updateInertiaTensor();
      b.body->activate(true);
      b.lastGood = B;
    }
    if (b.inWorld) world_->updateSingleAabb(b.body.get());
  }
  for (auto& cp : colliders_) {
    ColliderRecord& c = *cp;
    std::uint32_t v = c.collider->transform().worldVersion();
    if (v != c.version || c.dirty || c.fresh || c.collider->gameObject().layer() != c.layer) {
      c.version = v;
      c.dirty = false;
      PlaceCollider(c);
    }
  }
  SyncStructure();
}

void PhysicsScene::PrepareStep(float dt) {
  if (detached_) return;
  lastDt_ = dt;
  world_->getSolverInfo().m_numIterations = owner_.solverIterations();
  for (auto& bp : bodies_) {
    BodyRecord& b = *bp;
    if (!b.body || !b.inWorld) continue;
    Rigidbody& rb = *b.rb;
    if (!b.warnedEmpty) {
      // Checked at the body's first step, once its scene is complete.
      b.warnedEmpty = true;
      bool any = !b.members.empty();
      for (auto& c : colliders_) any |= c->owner == &b;
      if (!any)
        log::warning("{}: Rigidbody has no collider on its object or below it; it collides with nothing",
                     rb.gameObject().path());
      WarnIfNestedWithoutJoint(b);
    }
    if (rb.frozen_) continue;
    if (rb.isKinematic()) {
      b.stepStart = b.body->getInterpolationWorldTransform();
      b.stepTarget = b.body->getWorldTransform();
      b.moving = !SameTransform(b.stepStart, b.stepTarget);
      continue;
    }
    btVector3 v = b.body->getLinearVelocity(), w = b.body->getAngularVelocity();
    if (!Finite(v) || !Finite(w) || !Finite(b.body->getWorldTransform())) {
      Freeze(b, "its velocity became non-finite");
      continue;
    }
    if (rb.drag_ > 0.f) b.body->setLinearVelocity(v * std::max(0.f, 1.f - rb.drag_ * dt));
    if (rb.angularDrag_ > 0.f) b.body->setAngularVelocity(w * std::max(0.f, 1.f - rb.angularDrag_ * dt));
  }
}

void PhysicsScene::Integrate(float dt, int substeps) {
  if (detached_) return;
  const int n = std::max(1, substeps);
  const float h = dt / static_cast<float>(n);
  for (int k = 0; k < n; ++k) {
    const float f = static_cast<float>(k + 1) / static_cast<float>(n);
    for (auto& bp : bodies_) {
      BodyRecord& b = *bp;
      if (!b.body || !b.inWorld) continue;
      Rigidbody& rb = *b.rb;
      if (rb.frozen_) continue;
      if (rb.isKinematic()) {
        if (!b.moving) continue;
        btTransform T;
        T.setOrigin(b.stepStart.getOrigin().lerp(b.stepTarget.getOrigin(), f));
        T.setRotation(b.stepStart.getRotation().slerp(b.stepTarget.getRotation(), f));
        b.body->setWorldTransform(T);
        continue;
      }
      if (rb.force_ != Vector3(0.f) || rb.torque_ != Vector3(0.f)) {
        b.body->applyCentralForce(ToBt(rb.force_));
        b.body->applyTorque(ToBt(rb.torque_));
        b.body->activate(true);
      }
    }
    world_->stepSimulation(h, 0, h);
  }
  for (auto& bp : bodies_) {
    BodyRecord& b = *bp;
    Rigidbody& rb = *b.rb;
    rb.force_ = rb.torque_ = Vector3(0.f);
    b.moving = false;
    const Vector3 move = rb.shiftMove_, turn = rb.shiftTurn_;
    rb.shiftMove_ = rb.shiftTurn_ = Vector3(0.f);
    if (!b.body || rb.frozen_ || rb.isKinematic()) continue;
    if (b.inWorld && (move != Vector3(0.f) || turn != Vector3(0.f))) Shift(b, move, turn);
    btVector3 w = b.body->getAngularVelocity();
    float wl = w.length();
    if (wl > rb.maxAngularVelocity_ && wl > 0.f) b.body->setAngularVelocity(w * (rb.maxAngularVelocity_ / wl));
  }
}

void PhysicsScene::Shift(BodyRecord& b, const Vector3& move, const Vector3& turn) {
  btRigidBody& body = *b.body;
  btTransform T = body.getWorldTransform();
  T.setOrigin(T.getOrigin() + ToBt(move) * body.getLinearFactor());
  const btVector3 angle = ToBt(turn) * body.getAngularFactor();
  const btScalar a = angle.length();
  if (a > 0.f) T.setRotation((btQuaternion(angle / a, a) * T.getRotation()).normalized());
  body.setWorldTransform(T);
  body.setInterpolationWorldTransform(T);
  body.updateInertiaTensor();
  world_->updateSingleAabb(&body);
}

void PhysicsScene::WriteBack() {
  if (detached_) return;
  if (writeOrderDirty_) SortWriteOrder();
  for (BodyRecord* b : writeOrder_) {
    if (!b->body || !b->inWorld) continue;
    Rigidbody& rb = *b->rb;
    if (rb.frozen_) continue;
    Transform& t = rb.transform();
    if (rb.isKinematic()) {
      if (b->moveWrite) {
        t.SetPositionAndRotation(b->movePos, b->moveRot);
        b->version = t.worldVersion();
        b->moveWrite = false;
      }
      continue;
    }
    const btTransform& B = b->body->getWorldTransform();
    if (!Finite(B) || !Finite(b->body->getLinearVelocity()) || !Finite(b->body->getAngularVelocity())) {
      Freeze(*b, "the simulation produced a non-finite state");
      continue;
    }
    if (b->body->getActivationState() == ISLAND_SLEEPING && b->version == t.worldVersion()) continue;
    btTransform O = B * b->principal.inverse();
    t.SetPositionAndRotation(ToGlm(O.getOrigin()), ToGlm(O.getRotation()));
    b->version = t.worldVersion();
    b->lastGood = B;
  }
  // Triggers carried by bodies follow them.
  for (auto& c : colliders_)
    if (c->object && c->owner) UpdateStandalonePose(*c);
}

void PhysicsScene::AfterStep() {
  if (detached_) return;
  for (auto& j : joints_) {
    if (!j->constraint || j->constraint->isEnabled()) continue;
    Joint* joint = j->joint;
    j->broken = true;
    DropConstraint(*j);
    j->dirty = false;
    log::warning("{}: {} broke: its force exceeded breakForce {}", joint->gameObject().path(), ShortName(*joint),
                 joint->breakForce());
    owner_.world().Destroy(joint);
  }

  std::map<PairKey, std::pair<ColliderRecord*, ColliderRecord*>> now;
  ComputeTriggerPairs(now);
  std::vector<TriggerEvent> events;
  for (auto it = pairs_.begin(); it != pairs_.end();) {
    if (!now.count(it->first)) {
      events.push_back({it->first, it->second.a, it->second.b, false});
      it = pairs_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto& [key, recs] : now) {
    if (pairs_.count(key)) continue;
    PairValue v{Ref<Collider>(recs.first->collider), Ref<Collider>(recs.second->collider)};
    events.push_back({key, v.a, v.b, true});
    pairs_.emplace(key, std::move(v));
  }
  Dispatch(events);
}

// ---------------------------------------------------------------- triggers

void PhysicsScene::ComputeTriggerPairs(std::map<PairKey, std::pair<ColliderRecord*, ColliderRecord*>>& out) {
  struct Probe final : btCollisionWorld::ContactResultCallback {
    const btCollisionObject* self = nullptr;
    std::vector<ColliderRecord*> hits;
    bool needsCollision(btBroadphaseProxy* p) const override {
      auto* o = static_cast<const btCollisionObject*>(p->m_clientObject);
      return o != self && InfoOf(o) != nullptr;
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper* w1, int, int) override {
      if (cp.getDistance() >= 0.f) return 0;
      const btCollisionObjectWrapper* other = w0->getCollisionObject() == self ? w1 : w0;
      if (auto* rec = static_cast<ColliderRecord*>(other->getCollisionShape()->getUserPointer())) hits.push_back(rec);
      return 0;
    }
  };
  for (auto& cp : colliders_) {
    ColliderRecord& c = *cp;
    if (!c.trigger || !c.object) continue;
    Probe probe;
    probe.self = c.object.get();
    world_->contactTest(c.object.get(), probe);
    for (ColliderRecord* h : probe.hits) {
      if (h == &c || !h->collider) continue;
      if (!h->owner && !c.owner) continue;             // two static colliders never report
      if (h->owner && h->owner == c.owner) continue;   // parts of one body
      if (!owner_.LayersCollide(c.layer, h->layer)) continue;
      ColliderRecord* a = c.serial < h->serial ? &c : h;
      ColliderRecord* b = c.serial < h->serial ? h : &c;
      out[PairKey{a->serial, b->serial}] = {a, b};
    }
  }
}

void PhysicsScene::Dispatch(const std::vector<TriggerEvent>& events) {
  for (const TriggerEvent& e : events) {
    if (e.enter && !PairLive(e.key)) continue;
    Send(e);
  }
}

void PhysicsScene::Send(const TriggerEvent& e) {
  Collider* a = e.a.get();
  Collider* b = e.b.get();
  if (!a || !b) return;
  // `this` may be detached by a callback (a scene unloaded inside it); Refs keep the rest safe.
  SendTo(*a, *b, e.enter);
  if (e.enter && (detached_ || !PairLive(e.key))) return;
  a = e.a.get();
  b = e.b.get();
  if (!a || !b) return;
  SendTo(*b, *a, e.enter);
}

void PhysicsScene::SendTo(Collider& self, Collider& other, bool enter) {
  std::vector<Ref<Behaviour>> targets;
  auto collect = [&](GameObject& go) {
    if (!go.activeInHierarchy() || go.isBeingDestroyed()) return;
    for (auto& comp : go.components())
      if (auto* b = dynamic_cast<Behaviour*>(comp.get()); b && b->isActiveAndEnabled()) targets.emplace_back(b);
  };
  collect(self.gameObject());
  if (Rigidbody* rb = self.attachedRigidbody(); rb && &rb->gameObject() != &self.gameObject()) collect(rb->gameObject());
  Ref<Collider> otherRef(&other);
  for (auto& t : targets) {
    Behaviour* b = t.get();
    if (!b || !b->isActiveAndEnabled() || !b->gameObject().activeInHierarchy()) continue;
    Collider* o = otherRef.get();
    if (!o) return;
    if (enter)
      BehaviourAccess::TriggerEnter(*b, *o);
    else
      BehaviourAccess::TriggerExit(*b, *o);
  }
}

// ---------------------------------------------------------------- queries

ColliderRecord* PhysicsScene::LeafCollider(const btCollisionObject* obj, const btCollisionShape* shape, int childIndex) {
  if (!obj || !shape) return nullptr;
  if (shape->isCompound()) {
    auto* compound = static_cast<const btCompoundShape*>(shape);
    if (childIndex < 0 || childIndex >= compound->getNumChildShapes()) return nullptr;
    return static_cast<ColliderRecord*>(compound->getChildShape(childIndex)->getUserPointer());
  }
  return static_cast<ColliderRecord*>(shape->getUserPointer());
}

RaycastHit PhysicsScene::MakeHit(ColliderRecord& rec, const btVector3& point, const btVector3& normal, float distance) const {
  RaycastHit hit;
  hit.point = ToGlm(point);
  hit.normal = ToGlm(normal.length2() > 0 ? normal.normalized() : normal);
  hit.distance = distance;
  hit.collider = rec.collider;
  hit.rigidbody = rec.owner ? rec.owner->rb : nullptr;
  hit.transform = hit.rigidbody ? &hit.rigidbody->transform() : &rec.collider->transform();
  return hit;
}

namespace {

bool PassesFilter(const ColliderRecord* rec, const PhysicsScene::QueryFilter& f) {
  if (!rec || !rec->collider) return false;
  if (f.only && rec != f.only) return false;
  if (!((static_cast<unsigned>(f.layerMask) >> static_cast<unsigned>(rec->layer & 31)) & 1u)) return false;
  if (rec->trigger && !f.triggers) return false;
  return true;
}

bool ObjectWanted(const btBroadphaseProxy* p, const PhysicsScene::QueryFilter& f) {
  auto* o = static_cast<const btCollisionObject*>(p->m_clientObject);
  const ObjectInfo* info = InfoOf(o);
  if (!info) return false;
  if (info->kind == ObjectKind::Trigger && !f.triggers) return false;
  if (f.only && f.only->queryObject() != o) return false;
  return true;
}

}  // namespace

void PhysicsScene::RayHits(const btVector3& from, const btVector3& to, const QueryFilter& f, bool closestOnly,
                           std::vector<std::pair<float, RaycastHit>>& out) {
  struct Cb final : btCollisionWorld::RayResultCallback {
    PhysicsScene* scene;
    const QueryFilter* f;
    bool closest;
    btVector3 from, to;
    std::vector<std::pair<float, RaycastHit>>* out;
    bool needsCollision(btBroadphaseProxy* p) const override { return ObjectWanted(p, *f); }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
      int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
      ColliderRecord* rec = f->only ? const_cast<ColliderRecord*>(f->only)
                                    : LeafCollider(r.m_collisionObject, r.m_collisionObject->getCollisionShape(), child);
      if (!PassesFilter(rec, *f)) return m_closestHitFraction;
      if (r.m_hitFraction <= 0.f) return m_closestHitFraction;  // starts inside it
      btVector3 n = normalInWorld ? r.m_hitNormalLocal : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
      btVector3 point = from.lerp(to, r.m_hitFraction);
      out->emplace_back(r.m_hitFraction, scene->MakeHit(*rec, point, n, r.m_hitFraction * (to - from).length()));
      if (closest) {
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
      }
      return m_closestHitFraction;
    }
  } cb;
  cb.scene = this;
  cb.f = &f;
  cb.closest = closestOnly;
  cb.from = from;
  cb.to = to;
  cb.out = &out;
  cb.m_flags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
  if (f.only) {
    btCollisionObject* o = f.only->queryObject();
    if (!o || !f.only->shape) return;
    btTransform a(btQuaternion::getIdentity(), from), b(btQuaternion::getIdentity(), to);
    btCollisionWorld::rayTestSingle(a, b, o, f.only->shape.get(), ColliderPose(*f.only), cb);
    return;
  }
  world_->rayTest(from, to, cb);
}

void PhysicsScene::SphereHits(const btVector3& from, const btVector3& to, float radius, const QueryFilter& f,
                              std::vector<std::pair<float, RaycastHit>>& out) {
  struct Cb final : btCollisionWorld::ConvexResultCallback {
    PhysicsScene* scene;
    const QueryFilter* f;
    float length;
    std::vector<std::pair<float, RaycastHit>>* out;
    bool needsCollision(btBroadphaseProxy* p) const override { return ObjectWanted(p, *f); }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
      int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
      ColliderRecord* rec = LeafCollider(r.m_hitCollisionObject, r.m_hitCollisionObject->getCollisionShape(), child);
      if (!PassesFilter(rec, *f)) return m_closestHitFraction;
      if (r.m_hitFraction <= 0.f) return m_closestHitFraction;  // overlapping at the start
      btVector3 n = normalInWorld ? r.m_hitNormalLocal
                                  : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
      out->emplace_back(r.m_hitFraction, scene->MakeHit(*rec, r.m_hitPointLocal, n, r.m_hitFraction * length));
      m_closestHitFraction = r.m_hitFraction;
      return m_closestHitFraction;
    }
  } cb;
  cb.scene = this;
  cb.f = &f;
  cb.length = (to - from).length();
  cb.out = &out;
  btSphereShape sphere(radius);
  btTransform a(btQuaternion::getIdentity(), from), b(btQuaternion::getIdentity(), to);
  world_->convexSweepTest(&sphere, a, b, cb);
}

void PhysicsScene::Overlaps(const btCollisionObject& probe, const QueryFilter& f, std::vector<ColliderRecord*>& out) {
  struct Cb final : btCollisionWorld::ContactResultCallback {
    const QueryFilter* f;
    const btCollisionObject* self;
    std::vector<ColliderRecord*>* out;
    bool needsCollision(btBroadphaseProxy* p) const override {
      return p->m_clientObject != self && ObjectWanted(p, *f);
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper* w1, int, int) override {
      if (cp.getDistance() >= 0.f) return 0;
      const btCollisionObjectWrapper* other = w0->getCollisionObject() == self ? w1 : w0;
      auto* rec = static_cast<ColliderRecord*>(other->getCollisionShape()->getUserPointer());
      if (PassesFilter(rec, *f)) out->push_back(rec);
      return 0;
    }
  } cb;
  cb.f = &f;
  cb.self = &probe;
  cb.out = &out;
  world_->contactTest(const_cast<btCollisionObject*>(&probe), cb);
}

}  // namespace engine::physics
