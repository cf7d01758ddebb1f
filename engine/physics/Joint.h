#pragma once
// Joints: constraints between the Rigidbody on the joint's object and a connected body (or the
// world, when connectedBody is empty — a warning names the object, as that is usually a mistake).
//
// `anchor` is a point in the joint object's local space (scaled); `axis` a local direction. With
// autoConfigureConnectedAnchor (the default) the connected anchor is wherever the anchor was when
// the joint was made, so the bodies keep their relative pose at rest; otherwise `connectedAnchor`
// is a point in the connected body's local space (world space without a connected body). Changing
// a field re-makes the joint from the bodies' current poses. The two bodies do not collide with each
// other unless enableCollision is set. A joint whose constraint force exceeds breakForce breaks:
// the constraint goes and the component is destroyed (a warning names the object).
//
// Angles are in degrees and measured as the rotation of the joint's own body relative to the
// connected body about the joint's axis, counter-clockwise when looking against the axis (the
// right-hand rule in the engine's coordinates): a body hanging along +Z from a hinge with axis +X
// swings down (toward −Y) with a positive angle.
#include "engine/content/FieldTable.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"

#include <limits>

namespace engine::physics {
class PhysicsScene;
struct JointRecord;
}  // namespace engine::physics

namespace engine {

class Rigidbody;

// A hinge's angle range in degrees, min ≤ max. Content: [min, max] or { "min": …, "max": … }.
struct JointLimits {
  float min = 0.f;
  float max = 0.f;
  bool operator==(const JointLimits&) const = default;
};

class Joint : public Behaviour {
 public:
  ~Joint() override;
  // Content: connectedBody [none], anchor [0,0,0], axis [1,0,0], autoConfigureConnectedAnchor
  // [true], connectedAnchor [0,0,0], breakForce ["Infinity"], enableCollision [false].
  static const content::FieldTable& Fields();

  Rigidbody* connectedBody() const { return connectedBody_.get(); }
  void SetConnectedBody(Rigidbody* body);
  const Vector3& anchor() const { return anchor_; }
  void SetAnchor(const Vector3& a);
  const Vector3& axis() const { return axis_; }
  void SetAxis(const Vector3& a);
  bool autoConfigureConnectedAnchor() const { return autoConfigure_; }
  void SetAutoConfigureConnectedAnchor(bool on);
  // With autoConfigureConnectedAnchor this reads back the anchor as computed when the joint was made.
  const Vector3& connectedAnchor() const { return connectedAnchor_; }
  void SetConnectedAnchor(const Vector3& a);
  float breakForce() const { return breakForce_; }
  void SetBreakForce(float f);
  bool enableCollision() const { return enableCollision_; }
  void SetEnableCollision(bool on);

  // True while the constraint is in the simulation.
  bool isConnected() const;

 protected:
  Joint() = default;
  void OnEnable() override;
  void OnDisable() override;
  // A field changed: the constraint is re-made at the next physics sync.
  void Changed();
  // Only the limits (or breaking) changed: the constraint is re-made with its frames kept.
  void LimitsChanged();
  physics::JointRecord* record() const { return record_; }

 private:
  friend class physics::PhysicsScene;
  Ref<Rigidbody> connectedBody_;
  Vector3 anchor_{0.f};
  Vector3 axis_{1.f, 0.f, 0.f};
  bool autoConfigure_ = true;
  Vector3 connectedAnchor_{0.f};
  float breakForce_ = std::numeric_limits<float>::infinity();
  bool enableCollision_ = false;
  physics::JointRecord* record_ = nullptr;
  physics::PhysicsScene* scene_ = nullptr;
};

// Holds the two bodies in their relative pose.
class FixedJoint : public Joint {
 public:
  FixedJoint() = default;
  static const content::FieldTable& Fields();
};

// One rotation axis (`axis`), optionally limited to [limits.min, limits.max] degrees.
class HingeJoint : public Joint {
 public:
  HingeJoint() = default;
  // Content: useLimits [false], limits [[0, 0]] — plus the Joint fields.
  static const content::FieldTable& Fields();
  bool useLimits() const { return useLimits_; }
  void SetUseLimits(bool on);
  const JointLimits& limits() const { return limits_; }
  void SetLimits(const JointLimits& l);
  // Current angle in degrees (0 when not connected).
  float angle() const;

 private:
  bool useLimits_ = false;
  JointLimits limits_{};
};

// A ball joint with a twist range about `axis` and swing ranges about `swingAxis` (swing1) and about
// axis × swingAxis (swing2), for ragdoll limbs. Swing limits are kept below 85°.
class CharacterJoint : public Joint {
 public:
  CharacterJoint() = default;
  // Content: swingAxis [0,1,0], lowTwistLimit [-20], highTwistLimit [70], swing1Limit [40],
  // swing2Limit [40] — plus the Joint fields.
  static const content::FieldTable& Fields();
  const Vector3& swingAxis() const { return swingAxis_; }
  void SetSwingAxis(const Vector3& a);
  float lowTwistLimit() const { return lowTwist_; }
  void SetLowTwistLimit(float degrees);
  float highTwistLimit() const { return highTwist_; }
  void SetHighTwistLimit(float degrees);
  float swing1Limit() const { return swing1_; }
  void SetSwing1Limit(float degrees);
  float swing2Limit() const { return swing2_; }
  void SetSwing2Limit(float degrees);

 private:
  Vector3 swingAxis_{0.f, 1.f, 0.f};
  float lowTwist_ = -20.f;
  float highTwist_ = 70.f;
  float swing1_ = 40.f;
  float swing2_ = 40.f;
};

}  // namespace engine

// [min, max] or { "min": …, "max": … }.
template <>
struct engine::content::Codec<engine::JointLimits> {
  static void Read(engine::JointLimits& out, const Json& v, ReadContext& ctx);
  static Json Write(const engine::JointLimits& l);
  static void Write(const engine::JointLimits& l, Json& out);
};
