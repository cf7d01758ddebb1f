// One fixed step of a scene: sync moved transforms, drag, integration, poses back to transforms,
// broken joints and trigger events (the order is PhysicsWorld.h's).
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

// ---------------------------------------------------------------- step

void PhysicsScene::SyncTransforms() {
  if (detached_) return;
  // Strays leave first, so the loops below meet only components whose objects are in this scene.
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
      // Pairs are filtered when they are made, so a new layer takes effect only once the proxy is
      // renewed and LayerFilter is asked again.
      if (b.inWorld) world_->refreshBroadphaseProxy(b.body.get());
    }
    if (rb.frozen_) {
      // Taking the version drops moves made while frozen, so they are not applied later.
      b.version = t.worldVersion();
      b.movePending = false;
      continue;
    }
    // Only the Bullet body goes to the target here; the transform follows in WriteBack. Whichever
    // of position or rotation was not asked for is filled in from the present transform. The
    // interpolation pose stays behind on purpose, as the start of the sweep.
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
    // A move asked of a body that is not kinematic is dropped.
    b.movePending = false;
    std::uint32_t v = t.worldVersion();
    // The version is taken after each write of a pose, so a difference here means that something
    // else moved the transform.
    if (v == b.version) continue;
    b.version = v;
    btTransform B = ObjectPose(t) * b.principal;
    if (!Finite(B)) {
      Freeze(b, "its transform is not finite");
      continue;
    }
    b.body->setWorldTransform(B);
    // A kinematic body keeps its old interpolation pose, so a move through its transform is swept
    // through the step as well.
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
    // Colliders that WriteBack marked as settled have had their version brought up to date, so
    // being carried by a body does not place them again.
    if (v != c.version || c.dirty || c.fresh || c.collider->gameObject().layer() != c.layer) {
      c.version = v;
      c.dirty = false;
      PlaceCollider(c);
    }
  }
  // Placing colliders can change what the bodies carry, so the structure is synced again before
  // the step.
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
      // Triggers carried by the body are not compound members but have it as owner, so they count
      // too.
      bool any = !b.members.empty();
      for (auto& c : colliders_) any |= c->owner == &b;
      if (!any)
        log::warning("{}: Rigidbody has no collider on its object or below it; it collides with nothing",
                     rb.gameObject().path());
      WarnIfNestedWithoutJoint(b);
    }
    if (rb.frozen_) continue;
    if (rb.isKinematic()) {
      // The interpolation pose is where the last step left the body, the world pose where
      // SyncTransforms has just put it.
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
    // With drag 2 and a dt of 0.02 the velocity is scaled by 0.96. With drag 60 the factor would
    // be -0.2, so it is held at zero to keep drag from turning the body round.
    if (rb.drag_ > 0.f) b.body->setLinearVelocity(v * std::max(0.f, 1.f - rb.drag_ * dt));
    if (rb.angularDrag_ > 0.f) b.body->setAngularVelocity(w * std::max(0.f, 1.f - rb.angularDrag_ * dt));
  }
}

void PhysicsScene::Integrate(float dt, int substeps) {
  if (detached_) return;
  // Zero or negative substeps count as one, which also keeps the division safe from zero.
  const int n = std::max(1, substeps);
  const float h = dt / static_cast<float>(n);
  for (int k = 0; k < n; ++k) {
    // The fraction reached at the end of this substep. Four substeps give 0.25, 0.5, 0.75 and 1,
    // so the last one lands on the target.
    const float f = static_cast<float>(k + 1) / static_cast<float>(n);
    for (auto& bp : bodies_) {
      BodyRecord& b = *bp;
      if (!b.body || !b.inWorld) continue;
      Rigidbody& rb = *b.rb;
      if (rb.frozen_) continue;
      if (rb.isKinematic()) {
        if (!b.moving) continue;
        btTransform T;
        // Bullet works out a kinematic body's velocity from its change of pose over the substep,
        // so moving it in parts lets it push what it touches at the right speed.
        T.setOrigin(b.stepStart.getOrigin().lerp(b.stepTarget.getOrigin(), f));
        T.setRotation(b.stepStart.getRotation().slerp(b.stepTarget.getRotation(), f));
        b.body->setWorldTransform(T);
        continue;
      }
      // Bullet clears forces at the end of each stepSimulation, so they are applied again for each
      // substep and act through the whole of dt.
      if (rb.force_ != Vector3(0.f) || rb.torque_ != Vector3(0.f)) {
        b.body->applyCentralForce(ToBt(rb.force_));
        b.body->applyTorque(ToBt(rb.torque_));
        b.body->activate(true);
      }
    }
    // With zero as the maximum of substeps Bullet advances by exactly h, without its own time
    // accumulator.
    world_->stepSimulation(h, 0, h);
  }
  for (auto& bp : bodies_) {
    BodyRecord& b = *bp;
    Rigidbody& rb = *b.rb;
    rb.force_ = rb.torque_ = Vector3(0.f);
    b.moving = false;
    // Taken out and cleared before the checks below, so a shift is applied once, and one asked of
    // a frozen or kinematic body is dropped rather than kept for later.
    const Vector3 move = rb.shiftMove_, turn = rb.shiftTurn_;
    rb.shiftMove_ = rb.shiftTurn_ = Vector3(0.f);
    if (!b.body || rb.frozen_ || rb.isKinematic()) continue;
    if (b.inWorld && (move != Vector3(0.f) || turn != Vector3(0.f))) Shift(b, move, turn);
    btVector3 w = b.body->getAngularVelocity();
    float wl = w.length();
    // Shortens the spin without changing its axis: a speed of 20 with a limit of 7 is scaled by
    // 0.35.
    if (wl > rb.maxAngularVelocity_ && wl > 0.f) b.body->setAngularVelocity(w * (rb.maxAngularVelocity_ / wl));
  }
}

void PhysicsScene::Shift(BodyRecord& b, const Vector3& move, const Vector3& turn) {
  btRigidBody& body = *b.body;
  btTransform T = body.getWorldTransform();
  T.setOrigin(T.getOrigin() + ToBt(move) * body.getLinearFactor());
  // The direction is the world axis and the length the angle in radians, so (0, 0.5, 0) turns half
  // a radian about y. Locked axes are taken out before the length is measured.
  const btVector3 angle = ToBt(turn) * body.getAngularFactor();
  const btScalar a = angle.length();
  // A zero turn has no axis to divide out. The body's origin is its centre of mass, so turning
  // leaves that point in place.
  if (a > 0.f) T.setRotation((btQuaternion(angle / a, a) * T.getRotation()).normalized());
  body.setWorldTransform(T);
  body.setInterpolationWorldTransform(T);
  body.updateInertiaTensor();
  world_->updateSingleAabb(&body);
}

void PhysicsScene::WriteBack() {
  if (detached_) return;
  if (writeOrderDirty_) SortWriteOrder();
  // A collider carried by a body, unmoved since it was placed, keeps its place on the body when the
  // body's pose is written: it is marked here and its transform's version taken after the writes,
  // so that the next sync does not place it again (a ragdoll's every part did so each step).
  for (auto& cp : colliders_) {
    ColliderRecord& c = *cp;
    // Must be worked out before any pose is written, since the writes change the versions. A
    // collider that has been moved on its own already differs, stays unmarked and is placed at the
    // next sync.
    c.settled = c.owner && !c.dirty && !c.fresh && c.collider && c.version == c.collider->transform().worldVersion();
  }
  for (BodyRecord* b : writeOrder_) {
    if (!b->body || !b->inWorld) continue;
    Rigidbody& rb = *b->rb;
    if (rb.frozen_) continue;
    Transform& t = rb.transform();
    if (rb.isKinematic()) {
      // Writes the pose that was asked for rather than one taken back from Bullet, so no rounding
      // creeps in.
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
    // A sleeping body needs no write unless its transform has changed since, for instance because
    // a parent moved it; then it is put back where the simulation has it.
    if (b->body->getActivationState() == ISLAND_SLEEPING && b->version == t.worldVersion()) continue;
    btTransform O = B * b->principal.inverse();
    t.SetPositionAndRotation(ToGlm(O.getOrigin()), ToGlm(O.getRotation()));
    b->version = t.worldVersion();
    // Reached only with a finite state, so Freeze has a usable pose to return to.
    b->lastGood = B;
  }
  // Triggers carried by bodies follow them.
  for (auto& c : colliders_)
    if (c->object && c->owner) UpdateStandalonePose(*c);
  for (auto& c : colliders_)
    if (c->settled) {
      c->version = c->collider->transform().worldVersion();
      c->settled = false;
    }
}

void PhysicsScene::AfterStep() {
  if (detached_) return;
  for (auto& j : joints_) {
    // Bullet disables a constraint whose impulse passes its breaking threshold, so a disabled one
    // here has broken.
    if (!j->constraint || j->constraint->isEnabled()) continue;
    Joint* joint = j->joint;
    j->broken = true;
    DropConstraint(*j);
    // Keeps the joint from being built again before it is destroyed.
    j->dirty = false;
    log::warning("{}: {} broke: its force exceeded breakForce {}", joint->gameObject().path(), ShortName(*joint),
                 joint->breakForce());
    owner_.world().Destroy(joint);
  }

  ComputeTriggerPairs(triggerNow_);
  const auto overlapsNow = [this](const PairKey& key) {
    auto it = std::lower_bound(triggerNow_.begin(), triggerNow_.end(), key,
                               [](const TriggerPair& p, const PairKey& k) { return p.key < k; });
    return it != triggerNow_.end() && it->key == key;
  };
  // The event list is reused; it is taken out while its callbacks run.
  std::vector<TriggerEvent> events = std::move(triggerEvents_);
  events.clear();
  if (pairs_.capacity() < 64) pairs_.reserve(64);
  // Exits in key order, the pairs kept in order.
  size_t kept = 0;
  // Closes the gaps in place: if the second of three pairs has ended, the third moves to slot 1,
  // kept ends at 2 and the erase below removes the last slot.
  for (size_t i = 0; i < pairs_.size(); ++i) {
    if (!overlapsNow(pairs_[i].first)) {
      events.push_back({pairs_[i].first, pairs_[i].second.a, pairs_[i].second.b, false});
    } else {
      if (kept != i) pairs_[kept] = std::move(pairs_[i]);
      ++kept;
    }
  }
  pairs_.erase(pairs_.begin() + static_cast<std::ptrdiff_t>(kept), pairs_.end());
  for (const TriggerPair& p : triggerNow_) {
    auto at = std::lower_bound(pairs_.begin(), pairs_.end(), p.key,
                               [](const auto& e, const PairKey& k) { return e.first < k; });
    // The pair overlapped before too, so it brings no new event.
    if (at != pairs_.end() && at->first == p.key) continue;
    PairValue v{Ref<Collider>(p.a->collider), Ref<Collider>(p.b->collider)};
    events.push_back({p.key, v.a, v.b, true});
    // Inserting at the lower bound keeps pairs_ sorted, which the binary searches here and in
    // PairLive need.
    pairs_.emplace(at, p.key, std::move(v));
  }
  // Runs once pairs_ is up to date, so a callback that removes a collider finds its new pairs
  // there. Exits come before enters.
  Dispatch(events);
  events.clear();
  // Hands the list back with its capacity for the next step.
  triggerEvents_ = std::move(events);
}

}  // namespace engine::physics
