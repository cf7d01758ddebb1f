#include "engine/rope/RopeRig.h"

#include "engine/content/FieldTable.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"
#include "engine/rope/ParticleAttachment.h"
#include "engine/rope/Rope.h"
#include "engine/rope/RopeCursor.h"

#include <algorithm>
#include <string>

namespace engine::rope {

const content::FieldTable& RopeRig::Fields() {
  using namespace content;
  static const auto table = FieldTable::Of<RopeRig>({
      HELI_FIELD(RopeRig, helicopter),
      HELI_FIELD(RopeRig, stretcher),
      HELI_FIELD(RopeRig, ropes),
      HELI_FIELD(RopeRig, cursors),
      HELI_FIELD(RopeRig, headAttachments),
      HELI_FIELD(RopeRig, heads),
      HELI_FIELD(RopeRig, connectors),
      HELI_FIELD(RopeRig, ragdoll),
      HELI_FIELD(RopeRig, headSpeed),
      HELI_FIELD(RopeRig, shortenSpeed),
      HELI_FIELD(RopeRig, attachStrain),
      HELI_FIELD(RopeRig, climbSpeed),
      HELI_FIELD(RopeRig, climbSeconds),
      HELI_FIELD(RopeRig, flightMass),
      HELI_FIELD(RopeRig, flightDrag),
      HELI_FIELD(RopeRig, flightAngularDrag),
      HELI_FIELD(RopeRig, report),
  });
  return table;
}

size_t RopeRig::attachedCount() const { return std::min({connectors.size(), heads.size(), ropes.size()}); }

float RopeRig::Strain(size_t i) const {
  if (i >= ropes.size() || !ropes[i]) return 1.f;
  return ropes[i]->strain();
}

void RopeRig::Update() {
  const float dt = Time::deltaTime();
  switch (phase_) {
    case Phase::MovingHeads:
      MoveHeads(dt);
      break;
    case Phase::Tightening:
      Tighten(dt);
      break;
    case Phase::Climbing:
      if (helicopter) helicopter->SetPosition(helicopter->position() + Vector3(0.f, climbSpeed * dt, 0.f));
      climbTime_ += dt;
      if (climbTime_ >= climbSeconds) phase_ = Phase::Done;
      break;
    case Phase::Done:
      break;
  }
  Report();
}

void RopeRig::MoveHeads(float dt) {
  bool arrived = true;
  for (size_t i = 0; i < attachedCount(); ++i) {
    if (!heads[i] || !connectors[i]) continue;
    Vector3 to = connectors[i]->position();
    Vector3 now = math::MoveTowards(heads[i]->position(), to, headSpeed * dt);
    heads[i]->SetPosition(now);
    if (math::Distance(now, to) > 1e-4f) arrived = false;
  }
  if (arrived) phase_ = Phase::Tightening;
}

void RopeRig::Tighten(float dt) {
  bool taut = true;
  for (size_t i = 0; i < attachedCount(); ++i) {
    Rope* r = ropes[i].get();
    RopeCursor* c = i < cursors.size() ? cursors[i].get() : nullptr;
    if (!r || !c || !r->isValid()) continue;
    if (r->strain() < attachStrain) {
      c->ChangeLength(r->restLength() - shortenSpeed * dt);
      taut = false;
    }
  }
  if (taut) BeginClimb();
}

void RopeRig::BeginClimb() {
  if (Rigidbody* body = stretcher.get()) {
    body->SetIsKinematic(false);
    body->SetDrag(flightDrag);
    body->SetAngularDrag(flightAngularDrag);
    body->SetMass(flightMass);
    for (size_t i = 0; i < attachedCount() && i < headAttachments.size(); ++i)
      if (ParticleAttachment* a = headAttachments[i].get()) {
        a->SetTarget(&body->transform());
        a->SetAttachmentType(AttachmentType::Dynamic);
      }
  }
  phase_ = Phase::Climbing;
  climbTime_ = 0.f;
}

void RopeRig::Report() {
  if (!report || Time::time() + 1e-4f < nextReport_) return;
  nextReport_ += 1.f;
  std::string strains;
  for (size_t i = 0; i < ropes.size(); ++i) strains += fmt::format("{}{:.3f}", i ? " " : "", Strain(i));
  const float stretcherY = stretcher ? stretcher->transform().position().y : 0.f;
  const float ragdollY = ragdoll ? ragdoll->position().y : 0.f;
  log::info("rope rig: t={:.1f} s  stretcher y={:.2f}  strain [{}]  ragdoll y={:.2f}", Time::time(), stretcherY, strains,
            ragdollY);
}

}  // namespace engine::rope
