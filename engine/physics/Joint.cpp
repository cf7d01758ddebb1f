#include "engine/physics/Joint.h"

#include "engine/content/FieldTable.h"
#include "engine/content/Json.h"
#include "engine/core/GameObject.h"
#include "engine/physics/PhysicsScene.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

#include <cmath>
#include <limits>

namespace engine {

namespace {
// breakForce: a number, or "Infinity" (also null) for a joint that never breaks.
struct BreakForceForm {
  static void Read(float& out, const content::Json& v, content::ReadContext& ctx) {
    if (v.is_null() || (v.is_string() && v.get<std::string>() == "Infinity")) {
      out = std::numeric_limits<float>::infinity();
      return;
    }
    if (!v.is_number()) ctx.FailExpected(v, "a number or \"Infinity\"");
    content::Codec<float>::Read(out, v, ctx);
  }
  static content::Json Write(const float& v) {
    return std::isfinite(v) ? content::FloatJson(v) : content::Json("Infinity");
  }
};
}  // namespace

// ---------------------------------------------------------------- Joint

const content::FieldTable& Joint::Fields() {
  using namespace content;
  static const auto table = FieldTable::Of<Joint>({
      Field("connectedBody", &Joint::connectedBody_),
      Field("anchor", &Joint::anchor_),
      Field("axis", &Joint::axis_),
      Field("autoConfigureConnectedAnchor", &Joint::autoConfigure_),
      Field("connectedAnchor", &Joint::connectedAnchor_),
      Field<BreakForceForm>("breakForce", &Joint::breakForce_),
      Field("enableCollision", &Joint::enableCollision_),
  });
  return table;
}

Joint::~Joint() {
  if (scene_) scene_->RemoveJoint(*this);
}

void Joint::OnEnable() { physics::PhysicsWorld::Of(gameObject().world()).SceneOf(gameObject()).AddJoint(*this); }

void Joint::OnDisable() {
  if (scene_) scene_->RemoveJoint(*this);
}

void Joint::Changed() {
  if (scene_ && record_) scene_->JointChanged(*record_);
}

void Joint::LimitsChanged() {
  if (scene_ && record_) scene_->JointLimitsChanged(*record_);
}

void Joint::SetConnectedBody(Rigidbody* body) {
  connectedBody_ = body;
  Changed();
}
void Joint::SetAnchor(const Vector3& a) {
  anchor_ = a;
  Changed();
}
void Joint::SetAxis(const Vector3& a) {
  axis_ = a;
  Changed();
}
void Joint::SetAutoConfigureConnectedAnchor(bool on) {
  autoConfigure_ = on;
  Changed();
}
void Joint::SetConnectedAnchor(const Vector3& a) {
  connectedAnchor_ = a;
  Changed();
}
void Joint::SetBreakForce(float f) {
  breakForce_ = f;
  LimitsChanged();
}
void Joint::SetEnableCollision(bool on) {
  enableCollision_ = on;
  LimitsChanged();
}

bool Joint::isConnected() const {
  if (scene_) scene_->SyncStructure();
  return record_ && record_->constraint;
}

const content::FieldTable& FixedJoint::Fields() {
  using namespace content;
  static const auto table = FieldTable::Of<FixedJoint>(&Joint::Fields(), {});
  return table;
}

// ---------------------------------------------------------------- HingeJoint

const content::FieldTable& HingeJoint::Fields() {
  using namespace content;
  static const auto table = FieldTable::Of<HingeJoint>(&Joint::Fields(), {
      Field("useLimits", &HingeJoint::useLimits_),
      Field("limits", &HingeJoint::limits_),
  });
  return table;
}

void HingeJoint::SetUseLimits(bool on) {
  useLimits_ = on;
  LimitsChanged();
}

void HingeJoint::SetLimits(const JointLimits& l) {
  limits_ = l;
  LimitsChanged();
}

float HingeJoint::angle() const {
  if (!isConnected()) return 0.f;
  auto* h = static_cast<btHingeConstraint*>(record()->constraint.get());
  return -h->getHingeAngle() * math::Rad2Deg;
}

// ---------------------------------------------------------------- CharacterJoint

const content::FieldTable& CharacterJoint::Fields() {
  using namespace content;
  static const auto table = FieldTable::Of<CharacterJoint>(&Joint::Fields(), {
      Field("swingAxis", &CharacterJoint::swingAxis_),
      Field("lowTwistLimit", &CharacterJoint::lowTwist_),
      Field("highTwistLimit", &CharacterJoint::highTwist_),
      Field("swing1Limit", &CharacterJoint::swing1_),
      Field("swing2Limit", &CharacterJoint::swing2_),
  });
  return table;
}

void CharacterJoint::SetSwingAxis(const Vector3& a) {
  swingAxis_ = a;
  Changed();
}
void CharacterJoint::SetLowTwistLimit(float d) {
  lowTwist_ = d;
  LimitsChanged();
}
void CharacterJoint::SetHighTwistLimit(float d) {
  highTwist_ = d;
  LimitsChanged();
}
void CharacterJoint::SetSwing1Limit(float d) {
  swing1_ = d;
  LimitsChanged();
}
void CharacterJoint::SetSwing2Limit(float d) {
  swing2_ = d;
  LimitsChanged();
}

}  // namespace engine

void engine::content::Codec<engine::JointLimits>::Read(engine::JointLimits& out, const Json& v, ReadContext& ctx) {
  if (v.is_array()) {
    float f[2];
    detail::ReadFloats(v, ctx, f, 2, 2);
    out = {f[0], f[1]};
    return;
  }
  if (!v.is_object()) ctx.FailExpected(v, "[min, max] or { \"min\": …, \"max\": … }");
  ctx.CheckKeys(v, {"min", "max"});
  engine::JointLimits l;
  if (auto it = v.find("min"); it != v.end()) Codec<float>::Read(l.min, *it, ctx);
  if (auto it = v.find("max"); it != v.end()) Codec<float>::Read(l.max, *it, ctx);
  out = l;
}

engine::content::Json engine::content::Codec<engine::JointLimits>::Write(const engine::JointLimits& l) {
  float f[2] = {l.min, l.max};
  return detail::FloatsJson(f, 2);
}

void engine::content::Codec<engine::JointLimits>::Write(const engine::JointLimits& l, engine::content::Json& out) { out = Write(l); }
