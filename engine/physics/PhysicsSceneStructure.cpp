// Building the Bullet objects of a scene: collider shapes and placement, compound bodies with
// their mass properties, joints, and the order in which bodies write their poses.
#include "engine/physics/PhysicsScene.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsSceneDetail.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

#include <BulletDynamics/ConstraintSolver/btFixedConstraint.h>
#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>

#include <algorithm>
#include <cmath>

namespace engine::physics {

using namespace detail;

namespace {

// Turns colliders, rigidbodies and joints into Bullet objects and rebuilds only what changed.
// SyncStructure drives it: dirty colliders are placed first, then bodies are built from their
// member lists, then joints from the finished bodies. That order matters, because a body's mass
// frame comes from its members and a joint's constraint needs both bodies in the world. A change
// tears down before it builds: Unplace and Invalidate detach shapes, bodies and constraints, so
// nothing in Bullet points at a shape about to be freed. The dirty flags on the records and
// structureDirty_ carry the remaining work between these steps.
constexpr float kPi = 3.14159265358979f;

// Whether a member's pose relative to its body is unchanged. That pose is worked out from world
// poses, so it carries their rounding: a few float steps of the distance from the origin `far`,
// and of a quaternion's dot product (1.2e-7 a step). Tighter tolerances rebuild a moving compound
// body in every step (a ragdoll's limbs, a body some hundred units away).
bool NearPose(const btTransform& a, const btTransform& b, float far) {
  // The floor of 1e-4 holds up to 100 units from the origin; beyond that the tolerance grows with
  // distance, so at 500 units it is 5e-4.
  const float tolerance = std::max(1e-4f, 1e-6f * far);
  if ((a.getOrigin() - b.getOrigin()).length2() > tolerance * tolerance) return false;
  // A quaternion and its negative are the same rotation, hence the absolute value of the dot
  // product.
  return std::abs(a.getRotation().dot(b.getRotation())) > 1.f - 5e-7f;  // within about 0.1°
}

// The tolerance is absolute below 1 and relative above it: 0.5 and 0.50002 differ, while 200 and
// 200.001 count as equal because 2e-3 is allowed there.
bool NearValue(float a, float b) { return std::abs(a - b) <= 1e-5f * std::max({1.f, std::abs(a), std::abs(b)}); }

// Serves only as a mass weight between the members of a compound body. A capsule's height includes
// its caps: radius 0.5 and height 2 leave a cylinder of length 1, and a height below twice the
// radius counts as a plain sphere.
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
  // The absolute value lets a mirrored object keep a valid size; only a zero or non-finite scale
  // is left to fail below.
  Vector3 s = glm::abs(c.transform().lossyScale());
  out = {};
  out.type = c.shapeType();
  auto positive = [](float v) { return v > 0.f && std::isfinite(v); };
  switch (c.shapeType()) {
    case ColliderShape::Box: {
      Vector3 size = static_cast<const BoxCollider&>(c).size();
      out.half = size * s * 0.5f;
      // The collider's own size is tested before the scaled one, so the reason names the value
      // that is at fault. NaN fails too, since it is not greater than zero.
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
      // A sphere cannot be stretched, so the largest axis scale wins: radius 0.5 under scale (1,
      // 3, 2) becomes 1.5.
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
      // The two axes across the capsule give the radius its scale and the axis along it scales the
      // height. With direction 1 these are indices 2 and 0 for the radius, and 1 for the height.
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
      // The margin shrinks with thin boxes: a smallest half extent of 0.05 gives 0.01 instead of
      // 0.04. Bullet takes the margin out of the inner box, so the outer size stays as asked.
      float m = std::min(0.04f, 0.2f * std::min({s.half.x, s.half.y, s.half.z}));
      box->setMargin(m);
      return box;
    }
    case ColliderShape::Sphere: return std::make_unique<btSphereShape>(s.radius);
    case ColliderShape::Capsule: {
      // Bullet's capsules take the length between the cap centres, not the whole height.
      float cyl = std::max(0.f, s.height - 2.f * s.radius);
      if (s.axis == 0) return std::make_unique<btCapsuleShapeX>(s.radius, cyl);
      if (s.axis == 2) return std::make_unique<btCapsuleShapeZ>(s.radius, cyl);
      return std::make_unique<btCapsuleShape>(s.radius, cyl);
    }
  }
  return nullptr;
}

// A unit vector perpendicular to `a`.
Vector3 AnyPerpendicular(const Vector3& a) {
  // The cross product vanishes when both vectors are parallel, so the helper switches to X once
  // the unit vector `a` comes within about 26° of Y.
  Vector3 helper = std::abs(a.y) < 0.9f ? Vector3(0, 1, 0) : Vector3(1, 0, 0);
  return glm::normalize(glm::cross(helper, a));
}

// Bullet's constructor takes its elements row by row, so the three columns are interleaved here.
btMatrix3x3 Columns(const Vector3& c0, const Vector3& c1, const Vector3& c2) {
  return btMatrix3x3(c0.x, c1.x, c2.x, c0.y, c1.y, c2.y, c0.z, c1.z, c2.z);
}

}  // namespace

bool ShapeSize::Near(const ShapeSize& o) const {
  return type == o.type && axis == o.axis && NearValue(half.x, o.half.x) && NearValue(half.y, o.half.y) &&
         NearValue(half.z, o.half.z) && NearValue(radius, o.radius) && NearValue(height, o.height);
}

// ---------------------------------------------------------------- structure

BodyRecord* PhysicsScene::FindOwner(Collider& c) const {
  // The search starts at the collider's own object and climbs, so the nearest body registered with
  // this scene wins. A Rigidbody without a record here is passed over and the climb goes on.
  for (Transform* t = &c.transform(); t; t = t->parent())
    for (auto& comp : t->gameObject().components())
      if (auto* rb = dynamic_cast<Rigidbody*>(comp.get()); rb && rb->record_ && rb->scene_ == this) return rb->record_;
  return nullptr;
}

btTransform PhysicsScene::ObjectPose(const Transform& t) { return Pose(t.position(), t.rotation()); }

btTransform PhysicsScene::ColliderPose(const ColliderRecord& rec) const {
  const Transform& t = rec.collider->transform();
  // The centre goes through the full transform, scale included, but the pose itself carries no
  // scale: ComputeSize has already put that into the shape.
  return Pose(t.TransformPoint(CenterOf(*rec.collider)), t.rotation());
}

// The order matters. Waking needs the body's present shape and pose, and the body must be switched
// to emptyShape_ before the compound or a member's shape is freed. The btRigidBody itself is kept,
// so BuildBody can read its velocities back.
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

// Afterwards neither a body nor a standalone object uses the record's shape, so the caller may
// replace it. The record leaves the member list before its owner is invalidated, and neighbours
// are woken while the object still has its place.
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
  // Leaving early for an unchanged pose keeps bodies asleep on a floor that has not moved.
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
  // Resting bodies may sit a small gap away from what carries them; the padding of 0.05 on each
  // side still catches them.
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
  // Covers a shape that appears, disappears or changes size. A collider that stays degenerate has
  // no shape before or after, so it causes no rebuild.
  bool shapeChange = ok != (rec.shape != nullptr) || (ok && !size.Near(rec.size));
  // A trigger is never a member, even below a body: it keeps its owner for reference but gets a
  // collision object of its own, so it adds neither mass nor contacts to the body.
  bool member = owner && !trigger && ok;
  btTransform local = btTransform::getIdentity();
  // Relative to the body's object pose, not its centre of mass, so it stays the same when other
  // members come or go.
  if (member) local = ObjectPose(owner->rb->transform()).inverse() * ColliderPose(rec);
  int layer = c.gameObject().layer();
  bool change = rec.fresh || owner != rec.owner || trigger != rec.trigger || member != rec.member || shapeChange ||
                (member && !NearPose(local, rec.local, ColliderPose(rec).getOrigin().length()));
  if (!change) {
    if (rec.object) {
      UpdateStandalonePose(rec);
      if (layer != rec.layer) {
        rec.info.layer = layer;
        // The proxy is made anew, so pairs found under the old layer are dropped and looked for
        // again.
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
      // Leads from a bare shape, also one inside a compound, back to its collider record.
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
    // Sorting by serial keeps the child order of a compound independent of the order in which its
    // colliders became dirty.
    m.insert(std::upper_bound(m.begin(), m.end(), &rec, [](auto* a, auto* b) { return a->serial < b->serial; }), &rec);
    Invalidate(*owner);
  } else if (rec.shape) {
    rec.object = std::make_unique<btCollisionObject>();
    rec.object->setCollisionShape(rec.shape.get());
    rec.info.kind = trigger ? ObjectKind::Trigger : ObjectKind::Static;
    rec.info.dynamic = false;
    rec.object->setUserPointer(&rec.info);
    // Triggers are static objects too, even when their owner moves; UpdateStandalonePose carries
    // them along.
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
  // The component's velocities count only for the first build; a rebuild takes over those of the
  // live body.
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
    // Without colliders the body turns like a solid cube of side 1, whose inertia per unit of mass
    // is (1 + 1) / 12 = 1/6.
    rec.inertiaPerMass = btVector3(1.f, 1.f, 1.f) / 6.f;
  } else if (m.size() == 1) {
    shape = m[0]->shape.get();
    // A single primitive already has its centre of mass at its origin and its principal axes along
    // its own, so it needs no compound.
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
    // The weights are scaled to a sum of 1, which makes the resulting inertia one per unit of
    // mass. Volumes 1 and 3 become 0.25 and 0.75.
    for (auto& x : masses) x = total > 0.f ? x / total : 1.f / static_cast<float>(masses.size());
    btTransform principal;
    btVector3 inertia;
    gather.calculatePrincipalAxisTransform(masses.data(), principal, inertia);
    rec.principal = principal;
    rec.inertiaPerMass = inertia;
    rec.compound = std::make_unique<btCompoundShape>();
    // Bullet takes a body's origin as its centre of mass, so the children are moved into the
    // principal frame.
    for (ColliderRecord* c : m) rec.compound->addChildShape(principal.inverse() * c->local, c->shape.get());
    shape = rec.compound.get();
  }
  // Bullet reads a zero inertia as an axis that cannot turn, so each component is kept above zero.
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
  // The centre of mass may have moved within the body, and its velocity there differs by the spin.
  // Spinning at (0, 0, 2) with a shift of (1, 0, 0) adds (0, 2, 0).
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
  // The principal frame may be new, and constraint frames are expressed in it. The joints dropped
  // here are rebuilt by the joint loop later in the same pass.
  DirtyJointsOf(&rec);
}

// Keeps the joint's stored frames, so a rebuilt constraint holds at the same place. It does not
// set structureDirty_; that is up to the caller.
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

// The two ends of a joint: its own body, and the connected body or the world.
struct PhysicsScene::JointEnds {
  Rigidbody* ownRb = nullptr;
  BodyRecord* own = nullptr;
  // Also set when a joint names its own body, so test toWorld before using it.
  Rigidbody* connectedRb = nullptr;
  BodyRecord* connected = nullptr;  // nullptr when toWorld
  bool toWorld = false;
};

void PhysicsScene::BuildJoint(JointRecord& rec) {
  // Cleared before the attempt, so a joint whose bodies are not ready is not tried again until
  // something marks it dirty.
  rec.dirty = false;
  if (rec.broken) return;
  JointEnds ends;
  if (!FindJointEnds(rec, ends)) return;
  // The connected frame is relative either to the world or to a body, so it is useless once the
  // joint changes from one to the other.
  if (rec.framesValid && rec.connectedToWorld != ends.toWorld) rec.framesValid = false;
  if (!rec.framesValid) PlaceJointFrames(rec, ends);
  AddJointConstraint(rec, ends);
}

// False while a body it needs is missing or not in the world yet (warned once where that is a
// mistake); a joint without a connected body, or connected to its own, holds to the world.
bool PhysicsScene::FindJointEnds(JointRecord& rec, JointEnds& ends) {
  Joint& joint = *rec.joint;
  GameObject& go = joint.gameObject();
  ends.ownRb = go.GetComponent<Rigidbody>();
  ends.own = ends.ownRb && ends.ownRb->scene_ == this ? ends.ownRb->record_ : nullptr;
  if (!ends.own) {
    if (!rec.warnedNoBody)
      log::warning("{}: {} needs a Rigidbody on its object; it holds nothing until there is one", go.path(), ShortName(joint));
    rec.warnedNoBody = true;
    return false;
  }
  rec.warnedNoBody = false;
  if (!ends.own->body || !ends.own->inWorld) return false;
  Rigidbody* connRb = joint.connectedBody_.get();
  ends.connectedRb = connRb;
  if (!connRb) {
    if (!rec.warnedNoConnected)
      log::warning("{}: {} has no connected body; it is connected to the world where it is", go.path(), ShortName(joint));
    rec.warnedNoConnected = true;
    ends.toWorld = true;
  } else if (connRb == ends.ownRb) {
    if (!rec.warnedSelf)
      log::warning("{}: {} is connected to its own Rigidbody; it is connected to the world instead", go.path(), ShortName(joint));
    rec.warnedSelf = true;
    ends.toWorld = true;
  } else {
    if (connRb->scene_ != this || !connRb->record_ || !connRb->record_->body || !connRb->record_->inWorld) return false;
    ends.connected = connRb->record_;
  }
  return true;
}

// The joint's frame in world space (at its anchor; the hinge's axis as the frame's Z, the others'
// as its X), kept in each body's object frame; with autoConfigure the connected anchor is taken
// from where the joint is now.
void PhysicsScene::PlaceJointFrames(JointRecord& rec, const JointEnds& ends) {
  Joint& joint = *rec.joint;
  Transform& t = joint.transform();
  Quaternion r = t.rotation();
  Vector3 anchorW = t.TransformPoint(joint.anchor_);
  Vector3 axisW = r * joint.axis_;
  // Written as a negated comparison so that a NaN length also falls back to the X axis.
  if (!(glm::length(axisW) > 1e-6f) || !FiniteV(axisW)) {
    if (!rec.warnedAxis)
      log::warning("{}: {} has a zero axis; using the object's X axis", joint.gameObject().path(), ShortName(joint));
    rec.warnedAxis = true;
    axisW = r * Vector3(1, 0, 0);
  }
  axisW = glm::normalize(axisW);
  Vector3 secondary = AnyPerpendicular(axisW);
  if (auto* cj = dynamic_cast<CharacterJoint*>(&joint)) {
    Vector3 s = r * cj->swingAxis();
    // Removes the part along the twist axis: axis (1, 0, 0) and swing (1, 1, 0) leave (0, 1, 0). A
    // swing axis parallel to the twist axis leaves almost nothing, and the default perpendicular
    // stays.
    s -= axisW * glm::dot(s, axisW);
    if (glm::length(s) > 1e-4f) secondary = glm::normalize(s);
  }
  btMatrix3x3 basis = dynamic_cast<HingeJoint*>(&joint)
                          ? Columns(secondary, glm::cross(axisW, secondary), axisW)
                          : Columns(axisW, secondary, glm::cross(axisW, secondary));
  btTransform W(basis, ToBt(anchorW));
  // Stored against the object pose, so it outlives a shift in the centre of mass. It must be taken
  // before W's origin is moved to the connected anchor below.
  rec.ownFrame = ObjectPose(ends.own->rb->transform()).inverse() * W;
  if (ends.toWorld) {
    if (joint.autoConfigure_)
      joint.connectedAnchor_ = anchorW;
    else
      W.setOrigin(ToBt(joint.connectedAnchor_));
    rec.connFrame = W;
  } else {
    Transform& ct = ends.connectedRb->transform();
    if (joint.autoConfigure_)
      joint.connectedAnchor_ = ct.InverseTransformPoint(anchorW);
    else
      W.setOrigin(ToBt(ct.TransformPoint(joint.connectedAnchor_)));
    rec.connFrame = ObjectPose(ct).inverse() * W;
  }
  rec.framesValid = true;
  rec.connectedToWorld = ends.toWorld;
}

namespace {

// The Bullet constraint of a joint's kind between its frames (A the connected end, B its own).
std::unique_ptr<btTypedConstraint> MakeConstraint(Joint& joint, btRigidBody& rbA, btRigidBody& rbB,
                                                  const btTransform& frameA, const btTransform& frameB) {
  if (auto* hj = dynamic_cast<HingeJoint*>(&joint)) {
    auto h = std::make_unique<btHingeConstraint>(rbA, rbB, frameA, frameB, false);
    if (hj->useLimits()) {
      // Bullet measures the angle the other way round.
      float lo = std::min(hj->limits().min, hj->limits().max) * math::Deg2Rad;
      float hi = std::max(hj->limits().min, hj->limits().max) * math::Deg2Rad;
      // Negating swaps the ends: limits of -30° to 60° are passed as -60° to 30°.
      h->setLimit(-hi, -lo, 0.9f, 0.3f, 1.0f);
    } else {
      // A lower limit above the upper one means a free hinge to Bullet.
      h->setLimit(1.f, -1.f);
    }
    return h;
  }
  if (auto* cj = dynamic_cast<CharacterJoint*>(&joint)) {
    auto d = std::make_unique<btGeneric6DofSpring2Constraint>(rbA, rbB, frameA, frameB, RO_XYZ);
    d->setLinearLowerLimit(btVector3(0, 0, 0));
    d->setLinearUpperLimit(btVector3(0, 0, 0));
    float lo = std::min(cj->lowTwistLimit(), cj->highTwistLimit());
    float hi = std::max(cj->lowTwistLimit(), cj->highTwistLimit());
    // The sign is ignored and the swing stays short of 90°, where the middle angle of the XYZ
    // order becomes singular: -40 gives 40, and 120 gives 85.
    float s1 = std::clamp(std::abs(cj->swing1Limit()), 0.f, 85.f);
    float s2 = std::clamp(std::abs(cj->swing2Limit()), 0.f, 85.f);
    d->setAngularLowerLimit(btVector3(lo, -s1, -s2) * math::Deg2Rad);
    d->setAngularUpperLimit(btVector3(hi, s1, s2) * math::Deg2Rad);
    return d;
  }
  return std::make_unique<btFixedConstraint>(rbA, rbB, frameA, frameB);
}

}  // namespace

// The frames from the bodies' object frames into their principal frames, the constraint, its break
// threshold (a force over one substep), and into the world.
void PhysicsScene::AddJointConstraint(JointRecord& rec, const JointEnds& ends) {
  Joint& joint = *rec.joint;
  btTransform frameB = ends.own->principal.inverse() * rec.ownFrame;
  // Bullet's fixed body stands at the origin, so a frame kept in world space needs no conversion.
  btTransform frameA = ends.toWorld ? rec.connFrame : ends.connected->principal.inverse() * rec.connFrame;
  btRigidBody& rbA = ends.toWorld ? btTypedConstraint::getFixedBody() : *ends.connected->body;
  btRigidBody& rbB = *ends.own->body;
  std::unique_ptr<btTypedConstraint> c = MakeConstraint(joint, rbA, rbB, frameA, frameB);
  if (std::isfinite(joint.breakForce_)) {
    // Bullet compares impulses, so the force is multiplied by the substep's length: 500 over a
    // 0.02 step with 4 substeps gives 2.5.
    float h = lastDt_ / static_cast<float>(owner_.substeps());
    c->setBreakingImpulseThreshold(std::max(0.f, joint.breakForce_) * h);
  }
  world_->addConstraint(c.get(), !joint.enableCollision_);
  rec.constraint = std::move(c);
  // DirtyJointsOf finds the joint through these two pointers when either body is rebuilt.
  rec.own = ends.own;
  rec.connected = ends.connected;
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
  // A joint counts in either direction, from child to parent or from parent to child.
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
  // Writing a parent's pose moves its children, so shallower bodies come first and a child's own
  // pose is written after. Equal depths keep the order of bodies_.
  std::stable_sort(writeOrder_.begin(), writeOrder_.end(), [](auto* a, auto* b) { return a->depth < b->depth; });
  writeOrderDirty_ = false;
}

void PhysicsScene::SyncStructure() {
  if (syncing_ || detached_ || !structureDirty_) return;
  syncing_ = true;
  // Placing a collider can invalidate its owner and raise the flag again, so a further pass checks
  // that nothing is left. The limit of 8 stops an endless loop; work still flagged then waits for
  // the next call.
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

}  // namespace engine::physics
