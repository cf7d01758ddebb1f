#include "engine/physics/Rigidbody.h"

#include "engine/content/FieldTable.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsScene.h"
#include "engine/physics/PhysicsWorld.h"

#include <cmath>
#include <string>

namespace engine {

using physics::BodyRecord;
using physics::ToBt;
using physics::ToGlm;

namespace {
bool FiniteV(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool FiniteQ(const Quaternion& q) { return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w); }

glm::mat3 ToGlm3(const btMatrix3x3& m) {
  glm::mat3 out;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) out[c][r] = m[r][c];
  return out;
}
}  // namespace

// Content masses the solver can work with, in kg: above 0 (a body of no mass is not dynamic) and at
// most 10^6 (far beyond a loaded helicopter, short of where contacts with light bodies explode).
constexpr content::Range kMassRange{0.0, 1e6, true};

const content::FieldTable& Rigidbody::Fields() {
  using namespace content;
  static const auto table = FieldTable::Of<Rigidbody>({
      Property<InRange<float, kMassRange>>("mass", &Rigidbody::mass, &Rigidbody::SetMass),
      Property("drag", &Rigidbody::drag, &Rigidbody::SetDrag),
      Property("angularDrag", &Rigidbody::angularDrag, &Rigidbody::SetAngularDrag),
      Property("useGravity", &Rigidbody::useGravity, &Rigidbody::SetUseGravity),
      Property("isKinematic", &Rigidbody::isKinematic, &Rigidbody::SetIsKinematic),
      Property("constraints", &Rigidbody::constraints,
               static_cast<void (Rigidbody::*)(RigidbodyConstraints)>(&Rigidbody::SetConstraints)),
      Property("maxAngularVelocity", &Rigidbody::maxAngularVelocity, &Rigidbody::SetMaxAngularVelocity),
  });
  return table;
}

Rigidbody::Rigidbody() = default;

Rigidbody::~Rigidbody() {
  if (scene_) scene_->RemoveBody(*this);
}

void Rigidbody::OnEnable() {
  physics::PhysicsWorld::Of(gameObject().world()).SceneOf(gameObject()).AddBody(*this);
}

void Rigidbody::OnDisable() {
  if (scene_) scene_->RemoveBody(*this);
  force_ = torque_ = Vector3(0.f);
  frozen_ = false;  // enabled again, it is a fresh body
}

BodyRecord* Rigidbody::Ensure() const {
  if (scene_) scene_->SyncStructure();
  return record_ && record_->body && record_->inWorld ? record_ : nullptr;
}

// Off (disabled or inactive) rather than waiting to join, as during a scene load.
bool Rigidbody::Off() const { return !enabled() || !gameObject().activeInHierarchy() || gameObject().isBeingDestroyed(); }

bool Rigidbody::CheckFinite(const Vector3& v, const char* what) {
  if (FiniteV(v)) return true;
  std::string reason = fmt::format("it was given a non-finite {}", what);
  if (record_) {
    scene_->Freeze(*record_, reason.c_str());
  } else if (!frozen_) {
    frozen_ = true;
    velocity_ = angularVelocity_ = force_ = torque_ = Vector3(0.f);
    log::error("{}: Rigidbody: {}; the body is frozen where it is", gameObject().path(), reason);
  }
  return false;
}

// ---------------------------------------------------------------- properties

void Rigidbody::SetMass(float mass) {
  if (!(mass > 0.f) || !std::isfinite(mass)) {
    log::warning("{}: Rigidbody mass {} is not a positive number; keeping {}", gameObject().path(), mass, mass_);
    return;
  }
  mass_ = mass;
  if (BodyRecord* r = Ensure()) scene_->ApplyBodyProperties(*r, false);
}

void Rigidbody::SetDrag(float drag) {
  if (!(drag >= 0.f) || !std::isfinite(drag)) {
    log::warning("{}: Rigidbody drag {} is not a number ≥ 0; keeping {}", gameObject().path(), drag, drag_);
    return;
  }
  drag_ = drag;
}

void Rigidbody::SetAngularDrag(float drag) {
  if (!(drag >= 0.f) || !std::isfinite(drag)) {
    log::warning("{}: Rigidbody angularDrag {} is not a number ≥ 0; keeping {}", gameObject().path(), drag, angularDrag_);
    return;
  }
  angularDrag_ = drag;
}

void Rigidbody::SetUseGravity(bool on) {
  useGravity_ = on;
  if (BodyRecord* r = Ensure()) scene_->ApplyBodyProperties(*r, false);
}

void Rigidbody::SetIsKinematic(bool kinematic) {
  if (kinematic == isKinematic_) return;
  isKinematic_ = kinematic;
  if (BodyRecord* r = Ensure()) {
    scene_->ApplyBodyProperties(*r, true);
  } else {
    velocity_ = angularVelocity_ = Vector3(0.f);
  }
}

void Rigidbody::SetConstraints(RigidbodyConstraints c) {
  constraints_ = RigidbodyConstraints(int(c) & 126);
  if (BodyRecord* r = Ensure()) scene_->ApplyBodyProperties(*r, false);
}

void Rigidbody::SetFreezeRotation(bool on) {
  SetConstraints(on ? constraints_ | RigidbodyConstraints::FreezeRotation : constraints_ & ~RigidbodyConstraints::FreezeRotation);
}

void Rigidbody::SetMaxAngularVelocity(float v) {
  if (!(v >= 0.f)) {
    log::warning("{}: Rigidbody maxAngularVelocity {} is negative; keeping {}", gameObject().path(), v, maxAngularVelocity_);
    return;
  }
  maxAngularVelocity_ = v;
}

// ---------------------------------------------------------------- state

Vector3 Rigidbody::velocity() const {
  if (frozen_) return Vector3(0.f);
  if (BodyRecord* r = Ensure()) return ToGlm(r->body->getLinearVelocity());
  return velocity_;
}

void Rigidbody::SetVelocity(const Vector3& v) {
  if (!CheckFinite(v, "velocity") || frozen_) return;
  if (BodyRecord* r = Ensure()) {
    if (isKinematic_) return;
    r->body->setLinearVelocity(ToBt(v) * r->body->getLinearFactor());
    r->body->activate(true);
  } else {
    velocity_ = v;
  }
}

Vector3 Rigidbody::angularVelocity() const {
  if (frozen_) return Vector3(0.f);
  if (BodyRecord* r = Ensure()) return ToGlm(r->body->getAngularVelocity());
  return angularVelocity_;
}

void Rigidbody::SetAngularVelocity(const Vector3& w) {
  if (!CheckFinite(w, "angular velocity") || frozen_) return;
  if (BodyRecord* r = Ensure()) {
    if (isKinematic_) return;
    r->body->setAngularVelocity(ToBt(w) * r->body->getAngularFactor());
    r->body->activate(true);
  } else {
    angularVelocity_ = w;
  }
}

Vector3 Rigidbody::position() const {
  if (BodyRecord* r = Ensure()) return ToGlm((r->body->getWorldTransform() * r->principal.inverse()).getOrigin());
  return transform().position();
}

Quaternion Rigidbody::rotation() const {
  if (BodyRecord* r = Ensure()) return ToGlm((r->body->getWorldTransform() * r->principal.inverse()).getRotation());
  return transform().rotation();
}

void Rigidbody::SetPosition(const Vector3& p) {
  if (!CheckFinite(p, "position") || frozen_) return;
  if (BodyRecord* r = Ensure())
    scene_->Teleport(*r, p, rotation());
  else
    transform().SetPosition(p);
}

void Rigidbody::SetRotation(const Quaternion& q) {
  if (!FiniteQ(q)) {
    CheckFinite(Vector3(NAN), "rotation");
    return;
  }
  if (frozen_) return;
  if (BodyRecord* r = Ensure())
    scene_->Teleport(*r, position(), q);
  else
    transform().SetRotation(q);
}

void Rigidbody::MovePosition(const Vector3& p) {
  if (!CheckFinite(p, "position") || frozen_) return;
  BodyRecord* r = Ensure();
  if (r && isKinematic_) {
    r->movePending = r->movePosSet = true;
    r->movePos = p;
  } else {
    SetPosition(p);
  }
}

void Rigidbody::MoveRotation(const Quaternion& q) {
  if (!FiniteQ(q)) {
    CheckFinite(Vector3(NAN), "rotation");
    return;
  }
  if (frozen_) return;
  BodyRecord* r = Ensure();
  if (r && isKinematic_) {
    r->movePending = r->moveRotSet = true;
    r->moveRot = glm::normalize(q);
  } else {
    SetRotation(q);
  }
}

Vector3 Rigidbody::worldCenterOfMass() const {
  if (BodyRecord* r = Ensure()) return ToGlm(r->body->getCenterOfMassPosition());
  return transform().position();
}

Vector3 Rigidbody::centerOfMass() const {
  if (BodyRecord* r = Ensure()) return ToGlm(r->principal.getOrigin());
  return Vector3(0.f);
}

// ---------------------------------------------------------------- forces

void Rigidbody::AddForce(const Vector3& force, ForceMode mode) {
  if (!CheckFinite(force, "force") || frozen_ || isKinematic_ || Off()) return;
  BodyRecord* r = Ensure();
  switch (mode) {
    case ForceMode::Force: force_ += force; break;
    case ForceMode::Acceleration: force_ += force * mass_; break;
    case ForceMode::Impulse:
      if (r)
        r->body->applyCentralImpulse(ToBt(force));
      else
        velocity_ += force / mass_;
      break;
    case ForceMode::VelocityChange:
      if (r)
        r->body->applyCentralImpulse(ToBt(force * mass_));
      else
        velocity_ += force;
      break;
  }
  if (r) r->body->activate(true);
}

void Rigidbody::AddRelativeForce(const Vector3& force, ForceMode mode) { AddForce(rotation() * force, mode); }

void Rigidbody::AddForceAtPosition(const Vector3& force, const Vector3& worldPosition, ForceMode mode) {
  if (!CheckFinite(force, "force") || !CheckFinite(worldPosition, "force position") || frozen_ || isKinematic_ || Off())
    return;
  BodyRecord* r = Ensure();
  if (!r) {
    AddForce(force, mode);
    return;
  }
  Vector3 rel = worldPosition - ToGlm(r->body->getCenterOfMassPosition());
  switch (mode) {
    case ForceMode::Force:
      force_ += force;
      torque_ += glm::cross(rel, force);
      break;
    case ForceMode::Acceleration:
      force_ += force * mass_;
      torque_ += glm::cross(rel, force * mass_);
      break;
    case ForceMode::Impulse: r->body->applyImpulse(ToBt(force), ToBt(rel)); break;
    case ForceMode::VelocityChange: r->body->applyImpulse(ToBt(force * mass_), ToBt(rel)); break;
  }
  r->body->activate(true);
}

void Rigidbody::AddTorque(const Vector3& torque, ForceMode mode) {
  if (!CheckFinite(torque, "torque") || frozen_ || isKinematic_ || Off()) return;
  BodyRecord* r = Ensure();
  if (!r) {
    if (mode == ForceMode::Force) torque_ += torque;
    if (mode == ForceMode::VelocityChange) angularVelocity_ += torque;
    return;
  }
  btRigidBody& b = *r->body;
  switch (mode) {
    case ForceMode::Force: torque_ += torque; break;
    case ForceMode::Acceleration: {
      const btMatrix3x3& R = b.getWorldTransform().getBasis();
      btVector3 inertia = r->inertiaPerMass * mass_;
      btMatrix3x3 I = R.scaled(inertia) * R.transpose();
      torque_ += ToGlm(I * ToBt(torque));
      break;
    }
    case ForceMode::Impulse: b.applyTorqueImpulse(ToBt(torque)); break;
    case ForceMode::VelocityChange: b.setAngularVelocity(b.getAngularVelocity() + ToBt(torque) * b.getAngularFactor()); break;
  }
  b.activate(true);
}

void Rigidbody::AddRelativeTorque(const Vector3& torque, ForceMode mode) { AddTorque(rotation() * torque, mode); }

// ---------------------------------------------------------------- coupling

Vector3 Rigidbody::GetPointVelocity(const Vector3& worldPoint) const {
  if (frozen_) return Vector3(0.f);
  if (BodyRecord* r = Ensure())
    return ToGlm(r->body->getVelocityInLocalPoint(ToBt(worldPoint) - r->body->getCenterOfMassPosition()));
  return velocity_ + glm::cross(angularVelocity_, worldPoint - transform().position());
}

void Rigidbody::ApplyImpulseAtPoint(const Vector3& impulse, const Vector3& worldPoint) {
  if (!CheckFinite(impulse, "impulse") || !CheckFinite(worldPoint, "impulse point") || frozen_ || isKinematic_) return;
  BodyRecord* r = Ensure();
  if (!r) return;
  r->body->applyImpulse(ToBt(impulse), ToBt(worldPoint) - r->body->getCenterOfMassPosition());
  r->body->activate(true);
}

void Rigidbody::ShiftAfterStep(const Vector3& move, const Vector3& turn) {
  if (!CheckFinite(move, "shift") || !CheckFinite(turn, "turn") || frozen_ || isKinematic_ || Off() || !Ensure()) return;
  shiftMove_ += move;
  shiftTurn_ += turn;
}

float Rigidbody::inverseMass() const {
  if (frozen_ || isKinematic_) return 0.f;
  BodyRecord* r = Ensure();
  return r ? r->body->getInvMass() : 0.f;
}

glm::mat3 Rigidbody::inverseInertiaWorld() const {
  if (frozen_ || isKinematic_) return glm::mat3(0.f);
  BodyRecord* r = Ensure();
  if (!r) return glm::mat3(0.f);
  btVector3 f = r->body->getAngularFactor();
  btMatrix3x3 F(f.x(), 0, 0, 0, f.y(), 0, 0, 0, f.z());
  return ToGlm3(F * r->body->getInvInertiaTensorWorld() * F);
}

// ---------------------------------------------------------------- sleeping

void Rigidbody::Sleep() {
  BodyRecord* r = Ensure();
  if (!r || isKinematic_ || frozen_) return;
  r->body->setLinearVelocity(btVector3(0, 0, 0));
  r->body->setAngularVelocity(btVector3(0, 0, 0));
  r->body->setActivationState(ISLAND_SLEEPING);
}

void Rigidbody::WakeUp() {
  BodyRecord* r = Ensure();
  if (r && !isKinematic_ && !frozen_) r->body->activate(true);
}

bool Rigidbody::IsSleeping() const {
  BodyRecord* r = Ensure();
  return r && !isKinematic_ && !frozen_ && r->body->getActivationState() == ISLAND_SLEEPING;
}

bool Rigidbody::isFrozenByError() const { return frozen_; }

bool Rigidbody::isSimulated() const { return record_ != nullptr; }

}  // namespace engine
