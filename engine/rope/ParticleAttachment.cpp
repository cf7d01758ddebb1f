#include "engine/rope/ParticleAttachment.h"

#include "engine/content/Json.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/Rigidbody.h"
#include "engine/rope/Rope.h"
#include "engine/rope/RopeSolver.h"
#include "engine/rope/RopeSystem.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace engine {

namespace {
bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Faster than this a target is not moving but jumping: it is followed at once, never carried on.
constexpr float kTeleportSpeed = 250.f;

std::string GroupName(const ParticleGroup& g) {
  switch (g.kind) {
    case ParticleGroup::Kind::First:
      return "first";
    case ParticleGroup::Kind::Last:
      return "last";
    default:
      return std::to_string(g.index);
  }
}
}  // namespace

int ParticleGroup::Resolve(int particleCount) const {
  if (particleCount <= 0) return -1;
  switch (kind) {
    case Kind::First:
      return 0;
    case Kind::Last:
      return particleCount - 1;
    default:
      return std::clamp(index, 0, particleCount - 1);
  }
}

// ---------------------------------------------------------------- fields

const content::FieldTable& ParticleAttachment::Fields() {
  using namespace content;
  static const auto table = FieldTable::Of<ParticleAttachment>({
      Property("rope", &ParticleAttachment::ropeField, &ParticleAttachment::SetRopeField),
      Property("particleGroup", &ParticleAttachment::particleGroup, &ParticleAttachment::SetParticleGroup),
      Property("target", &ParticleAttachment::targetField, &ParticleAttachment::SetTargetField),
      Property("attachmentType", &ParticleAttachment::attachmentType, &ParticleAttachment::SetAttachmentType),
  });
  return table;
}

Rope* ParticleAttachment::rope() const {
  if (Rope* r = rope_.get()) return r;
  return GetComponentInParent<Rope>(true);
}

void ParticleAttachment::SetRope(Rope* rope) {
  const bool live = isActiveAndEnabled();
  if (live) Unregister();
  rope_ = rope;
  bound_ = false;
  warnedNoRope_ = false;
  if (live) Register();
}

void ParticleAttachment::SetParticleGroup(const ParticleGroup& g) {
  if (g == group_) return;
  group_ = g;
  bound_ = false;
}

void ParticleAttachment::SetTarget(Transform* target) {
  target_ = target;
  bound_ = false;
  warnedNoTarget_ = false;
  warnedNoBody_ = false;
}

void ParticleAttachment::SetAttachmentType(AttachmentType t) {
  if (t == type_) return;
  type_ = t;
  warnedNoBody_ = false;
}

int ParticleAttachment::particleIndex() const {
  Rope* r = rope();
  if (!r || !r->isValid()) return -1;
  return group_.Resolve(r->particleCount());
}

Rigidbody* ParticleAttachment::FindBody() const {
  Transform* t = target_.get();
  // Walks the components in place: this runs for every dynamic attachment in every step.
  for (Transform* at = t; at; at = at->parent()) {
    for (const auto& component : at->gameObject().components()) {
      auto* b = dynamic_cast<Rigidbody*>(component.get());
      if (b && b->enabled()) return b->isSimulated() && !b->isFrozenByError() ? b : nullptr;
    }
  }
  return nullptr;
}

Rigidbody* ParticleAttachment::pulledBody() const {
  if (type_ != AttachmentType::Dynamic) return nullptr;
  Rigidbody* b = FindBody();
  return b && b->inverseMass() > 0.f ? b : nullptr;
}

// ---------------------------------------------------------------- registration

void ParticleAttachment::Register() {
  Rope* r = rope();
  if (!r) {
    if (!warnedNoRope_)
      log::warning("{}: ParticleAttachment: no rope to hold (set its rope field, or put it on the rope's object)",
                   gameObject().path());
    warnedNoRope_ = true;
    return;
  }
  r->AddAttachment(*this);
  registeredWith_ = r;
}

void ParticleAttachment::Unregister() {
  if (Rope* r = registeredWith_.get()) r->RemoveAttachment(*this);
  registeredWith_ = nullptr;
}

void ParticleAttachment::OnEnable() {
  bound_ = false;
  Register();
}

void ParticleAttachment::OnDisable() { Unregister(); }

// ---------------------------------------------------------------- per step

bool ParticleAttachment::Prepare(rope::Anchor& out, rope::RopeSystem& system, float dt) {
  Rope* r = rope();
  if (!r || !r->isValid()) return false;
  Transform* t = target_.get();
  if (!t) {
    if (!warnedNoTarget_)
      log::warning("{}: ParticleAttachment: no target: particle \"{}\" of rope {} is held by nothing", gameObject().path(),
                   GroupName(group_), r->gameObject().path());
    warnedNoTarget_ = true;
    bound_ = false;
    return false;
  }
  const int p = group_.Resolve(r->particleCount());
  const TimeState& ts = gameObject().world().time();
  const std::uint32_t version = t->worldVersion();
  lastStep_ = dt;
  if (!bound_) {
    offset_ = t->InverseTransformPoint(r->particlePosition(p));
    if (!Finite(offset_)) offset_ = Vector3(0.f);
    Restart(t->TransformPoint(offset_), ts.fixedTime);
    lastVersion_ = version;
    bound_ = true;
  }
  const Vector3 point = t->TransformPoint(offset_);
  if (!Finite(point)) return false;
  out.particle = p;

  if (type_ == AttachmentType::Dynamic) {
    Rigidbody* body = FindBody();
    if (body && body->inverseMass() > 0.f) {
      rope::BodyProxy* proxy = system.ProxyFor(*body);
      if (proxy) {
        out.kind = rope::Anchor::Kind::Body;
        out.body = proxy;
        out.arm0 = point - proxy->comStart;
        Restart(point, ts.fixedTime);
        lastVersion_ = version;
        return true;
      }
    } else if (!body && !warnedNoBody_) {
      log::warning("{}: ParticleAttachment: dynamic, but its target {} has no simulated rigid body; the particle follows "
                   "it as if static",
                   gameObject().path(), t->gameObject().path());
      warnedNoBody_ = true;
    }
  }

  // The held point's path over this step.
  // Moves made by the frame (Update, routines, tweens) were sampled at its routine phase; one seen
  // only now was made inside the fixed steps (FixedUpdate, physics) and belongs to this step.
  if (version != lastVersion_) {
    Observe(point, ts.fixedTime, dt);
    lastVersion_ = version;
  }
  out.kind = rope::Anchor::Kind::Pin;
  out.from = lastPoint_;
  out.to = NextPin(point, ts, dt);
  lastPoint_ = out.to;
  return true;
}

void ParticleAttachment::Restart(const Vector3& point, double time) {
  latest_ = {time, point};
  hasPrevious_ = false;
  hasPrior_ = false;
  moves_ = 0;
  lastPoint_ = point;
}

void ParticleAttachment::Observe(const Vector3& point, double time, float took) {
  if (point == latest_.point) return;  // touched, not moved
  // The move was made within the frame (or step) that made it: its speed is the move over that
  // time, whatever rest came before.
  const double began = time - std::max(static_cast<double>(took), 1e-4);
  // Moves in consecutive frames are a motion; a lone move is a jump.
  moves_ = hasPrevious_ && latest_.time >= began - 1e-6 ? moves_ + 1 : 1;
  hasPrior_ = moves_ >= 2 && latest_.time > previous_.time;
  if (hasPrior_) priorVelocity_ = (latest_.point - previous_.point) / static_cast<float>(latest_.time - previous_.time);
  previous_ = {began, latest_.point};
  hasPrevious_ = true;
  latest_ = {time, point};
}

Vector3 ParticleAttachment::NextPin(const Vector3& point, const TimeState& ts, float dt) {
  const double end = ts.fixedTime;  // this step ends at fixedTime
  const double interval = latest_.time - previous_.time;
  if (!hasPrevious_ || !(interval > 0.0) || interval > 0.5) return point;  // no velocity known: follow at once
  const Vector3 velocity = (latest_.point - previous_.point) / static_cast<float>(interval);
  if (glm::length(velocity) > kTeleportSpeed) return point;  // not a motion to carry on: a jump
  // Ahead along that velocity while the target is in motion (moved in consecutive frames, the last
  // one just before this frame), for up to this frame's length or a sample interval: the frame's
  // Update moves it only after these steps.
  const double ahead = end - latest_.time;
  // Only a steady speed is carried on: the last two moves at one velocity, within a quarter.
  const float speed = glm::length(velocity);
  const bool steady = hasPrior_ && glm::length(velocity - priorVelocity_) <= 0.25f * std::max(speed, glm::length(priorVelocity_));
  const bool moving = steady && latest_.time >= ts.time - static_cast<double>(ts.deltaTime) - 1e-6;
  const double window = std::max(interval, static_cast<double>(ts.deltaTime));
  Vector3 aim = point;
  if (moving && ahead > 0.0 && ahead <= window + 1e-6) aim += velocity * static_cast<float>(ahead);
  // Chase, no faster than 1.5 times the target's own speed (a jump from rest has a huge speed).
  const float limit = 1.5f * speed * dt + 1e-4f;
  return lastPoint_ + math::ClampMagnitude(aim - lastPoint_, limit);
}

void ParticleAttachment::NoteRoutinePhase() {
  Transform* t = target_.get();
  if (!t || !bound_ || t->worldVersion() == lastVersion_) return;
  const TimeState& ts = gameObject().world().time();
  Observe(t->TransformPoint(offset_), ts.time, ts.deltaTime);
  lastVersion_ = t->worldVersion();
}

void ParticleAttachment::NoteFrameStart() {
  Transform* t = target_.get();
  if (!t || !bound_) return;
  // Moved after this frame's last rope step (physics wrote a body's pose): a move of that step.
  const TimeState& ts = gameObject().world().time();
  if (t->worldVersion() != lastVersion_) {
    Observe(t->TransformPoint(offset_), ts.fixedTime, lastStep_);
    lastVersion_ = t->worldVersion();
  }
}

}  // namespace engine

// ---------------------------------------------------------------- content form

namespace engine::content {

void Codec<engine::ParticleGroup>::Read(engine::ParticleGroup& out, const Json& v, ReadContext& ctx) {
  if (v.is_string()) {
    const std::string s = v.get<std::string>();
    if (s == "first") {
      out = engine::ParticleGroup::First();
      return;
    }
    if (s == "last") {
      out = engine::ParticleGroup::Last();
      return;
    }
    ctx.Fail(v, "unknown particle group \"" + s + "\": expected \"first\", \"last\" or a particle index");
  }
  if (v.is_number_integer() || v.is_number_unsigned()) {
    long long i = v.get<long long>();
    if (i < 0 || i > 1'000'000) ctx.Fail(v, "particle index " + std::to_string(i) + " is out of range");
    out = engine::ParticleGroup::Index(static_cast<int>(i));
    return;
  }
  ctx.FailExpected(v, "\"first\", \"last\" or a particle index");
}

Json Codec<engine::ParticleGroup>::Write(const engine::ParticleGroup& g) {
  switch (g.kind) {
    case engine::ParticleGroup::Kind::First:
      return "first";
    case engine::ParticleGroup::Kind::Last:
      return "last";
    default:
      return g.index;
  }
}

void Codec<engine::ParticleGroup>::Write(const engine::ParticleGroup& g, Json& out) { out = Write(g); }

}  // namespace engine::content
