// One scene's Bullet world: its life, the registration of components and their changes.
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

#include <algorithm>
#include <cmath>

namespace engine::physics {

using namespace detail;

namespace {

// Below this sliding speed at a contact, static friction applies.
constexpr float kStaticFrictionSpeed = 0.05f;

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

// The sequential-impulse solver with working pools that only grow, and by doubling, from a start
// that fits this game's scenes: a step with a few more bodies, contacts or joints than any before
// does not reallocate them (the base reserves exactly what each step needs). Results unchanged.
class PooledSolver final : public btSequentialImpulseConstraintSolver {
 public:
  PooledSolver() { Grow(128, 512, 64); }

  btScalar solveGroup(btCollisionObject** bodies, int numBodies, btPersistentManifold** manifolds, int numManifolds,
                      btTypedConstraint** constraints, int numConstraints, const btContactSolverInfo& info,
                      btIDebugDraw* debugDrawer, btDispatcher* dispatcher) override {
    int contacts = 0;
    for (int i = 0; i < numManifolds; ++i) contacts += manifolds[i]->getNumContacts();
    Grow(numBodies + 1, contacts, numConstraints);
    return btSequentialImpulseConstraintSolver::solveGroup(bodies, numBodies, manifolds, numManifolds, constraints,
                                                           numConstraints, info, debugDrawer, dispatcher);
  }

 private:
  template <class Array>
  static void AtLeast(Array& a, int n) {
    if (a.capacity() < n) a.reserve(std::max(n, 2 * a.capacity()));
  }
  void Grow(int bodies, int contacts, int constraints) {
    const int rows = 6 * constraints;  // a joint solves at most six rows
    AtLeast(m_tmpSolverBodyPool, bodies);
    AtLeast(m_tmpSolverContactConstraintPool, contacts);
    AtLeast(m_tmpSolverContactFrictionConstraintPool, 2 * contacts);
    AtLeast(m_tmpSolverNonContactConstraintPool, rows);
    AtLeast(m_orderTmpConstraintPool, contacts);
    AtLeast(m_orderFrictionConstraintPool, 2 * contacts);
    AtLeast(m_orderNonContactConstraintPool, rows);
    AtLeast(m_tmpConstraintSizesPool, constraints);
  }
};

// The collision dispatcher with room for the contact manifolds of a busy scene from the start: a
// new pair of touching bodies past the list's size would grow it in a steady frame otherwise.
class RoomyDispatcher final : public btCollisionDispatcher {
 public:
  explicit RoomyDispatcher(btCollisionConfiguration* config) : btCollisionDispatcher(config) {
    m_manifoldsPtr.reserve(1024);
  }
};

}  // namespace

bool Finite(const btVector3& v) { return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z()); }
bool Finite(const btTransform& t) {
  const btMatrix3x3& b = t.getBasis();
  return Finite(t.getOrigin()) && Finite(b[0]) && Finite(b[1]) && Finite(b[2]);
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
  dispatcher_ = std::make_unique<RoomyDispatcher>(config_.get());
  broadphase_ = std::make_unique<btDbvtBroadphase>();
  solver_ = std::make_unique<PooledSolver>();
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
  (void)c.life();  // made now: a trigger pair's first reference to the collider then allocates nothing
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

}  // namespace engine::physics
