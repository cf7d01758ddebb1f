#pragma once
// Ties one particle of a rope to a target transform.
//
// When the attachment first acts, and whenever its target (or particle group) changes, it binds: it
// remembers where its particle is in the target's local space, so the particle then stays at that
// point of the target (a rope laid out to end on a hook stays on the hook; a rope retargeted from a
// head resting on a connector to the stretcher stays on the connector).
//
//   Static   the particle follows the target point; nothing pulls back on the target.
//   Dynamic  the particle and the target's rigid body (the first enabled Rigidbody on the target
//            or above it) pull each other: the point is part of the body, with the body's mass and
//            inertia, and the rope's pull goes to the body inside the physics step. A kinematic or
//            absent body does not yield, so the particle follows it as if static (a missing body is
//            reported once, as that is usually a mistake). So an attachment that is to lift a load
//            once retargeted to it can be Dynamic from the start, while it follows a kinematic head.
//
// Targets moved inside the fixed steps (FixedUpdate, physics) are followed step by step. Targets
// moved between frames (Update, tweens, routines) are sampled with the game time of the frame that
// moved them. A frame's fixed steps run before its Update moves the target, so while the target is
// moving at a steady speed (its last two moves at the same velocity, within a quarter) the held point
// continues along that velocity through the frame: frames and fixed steps of different lengths, and
// long frames, do not jerk the rope. Motion that is not steady (a stop, a turn, or a fixed distance
// per frame whatever the frame's length, as a dragged head moves) is not carried on: ahead of it the
// held point would run metres past where the target ever was when a short frame is followed by a
// long one. A target that turns out elsewhere is chased at 1.5 times its speed; one that jumps from
// rest (a teleport) is followed at once.
//
// Content fields: rope [the Rope on this object or above], particleGroup ["first"; "last" or an
// index], target [none], attachmentType ["Static"]. Without a target (or rope) the attachment holds
// nothing and says so once, naming its object.
#include "engine/content/FieldTable.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Time.h"

#include <cstdint>

namespace engine::rope {
struct Anchor;
struct BodyProxy;
class RopeSystem;
}  // namespace engine::rope

namespace engine {

class Rope;
class Rigidbody;

enum class AttachmentType { Static, Dynamic };

// Which particle an attachment holds: the first, the last (whatever the particle count becomes), or
// a fixed index (clamped to the rope).
struct ParticleGroup {
  enum class Kind { First, Last, Index };
  Kind kind = Kind::First;
  int index = 0;

  static ParticleGroup First() { return {Kind::First, 0}; }
  static ParticleGroup Last() { return {Kind::Last, 0}; }
  static ParticleGroup Index(int i) { return {Kind::Index, i}; }
  int Resolve(int particleCount) const;
  bool operator==(const ParticleGroup&) const = default;
};

class ParticleAttachment : public Behaviour {
 public:
  static const content::FieldTable& Fields();

  Rope* rope() const;
  void SetRope(Rope* rope);
  const ParticleGroup& particleGroup() const { return group_; }
  void SetParticleGroup(const ParticleGroup& g);
  Transform* target() const { return target_.get(); }
  // Changes the target at run time; the particle binds to it where it is now.
  void SetTarget(Transform* target);
  AttachmentType attachmentType() const { return type_; }
  void SetAttachmentType(AttachmentType t);

  // The particle held now (-1 without a valid rope).
  int particleIndex() const;
  // Where the particle is held in the target's local space (after binding).
  const Vector3& boundOffset() const { return offset_; }
  bool isBound() const { return bound_; }
  // The body a dynamic attachment pulls now (nullptr when static, kinematic or absent).
  Rigidbody* pulledBody() const;

  // --- engine-internal (the rope and the rope system) ---
  // The anchor for this fixed step of `dt`, or false when the attachment holds nothing now. Dynamic
  // attachments get their body's proxy for the step from `system`.
  bool Prepare(rope::Anchor& out, rope::RopeSystem& system, float dt);
  // Before Update: target motion made during this frame's fixed steps counts as already seen.
  void NoteFrameStart();
  // After routines and tweens: samples what this frame's Update, routines and tweens did to the
  // target, at this frame's game time.
  void NoteRoutinePhase();
  // Binds again at the next step (the rope was laid out anew).
  void Unbind() { bound_ = false; }

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  // Content goes through the setters, so a loaded or cloned value acts like a run-time change.
  Ref<Rope> ropeField() const { return rope_; }
  void SetRopeField(Ref<Rope> r) { SetRope(r.get()); }
  Ref<Transform> targetField() const { return target_; }
  void SetTargetField(Ref<Transform> t) { SetTarget(t.get()); }
  void Register();
  void Unregister();
  // The rigid body that a dynamic attachment's target moves with (enabled and simulated), or nullptr.
  Rigidbody* FindBody() const;

  Ref<Rope> rope_;
  ParticleGroup group_;
  Ref<Transform> target_;
  AttachmentType type_ = AttachmentType::Static;

  Ref<Rope> registeredWith_;
  bool bound_ = false;
  Vector3 offset_{0.f};
  // The held point's path across steps (pins). Samples of the target point with the game time it
  // was moved at: the latest two, for the target's velocity.
  struct Sample {
    double time = 0;
    Vector3 point{0.f};
  };
  void Restart(const Vector3& point, double time);
  // `took`: how long the move that brought the target here can have lasted (a frame, a step).
  void Observe(const Vector3& point, double time, float took);
  Vector3 NextPin(const Vector3& point, const TimeState& ts, float dt);
  Sample latest_, previous_;
  bool hasPrevious_ = false;
  // The velocity of the move before the last one, while the two came in consecutive frames.
  Vector3 priorVelocity_{0.f};
  bool hasPrior_ = false;
  int moves_ = 0;  // consecutive frames (or steps) in which the target moved
  Vector3 lastPoint_{0.f};
  float lastStep_ = 0.f;  // the length of the last step this attachment was prepared for
  std::uint32_t lastVersion_ = 0;
  bool warnedNoTarget_ = false;
  bool warnedNoBody_ = false;
  bool warnedNoRope_ = false;
};

}  // namespace engine

// Names of the attachment types in content.
template <>
struct engine::content::EnumNames<engine::AttachmentType> {
  static constexpr EnumName<engine::AttachmentType> values[] = {
      {engine::AttachmentType::Static, "Static"},
      {engine::AttachmentType::Dynamic, "Dynamic"},
  };
};

namespace engine::content {
// "first", "last" or a non-negative integer index.
template <>
struct Codec<engine::ParticleGroup> {
  static void Read(engine::ParticleGroup& out, const Json& v, ReadContext& ctx);
  static Json Write(const engine::ParticleGroup& g);
  static void Write(const engine::ParticleGroup& g, Json& out);
};
}  // namespace engine::content
