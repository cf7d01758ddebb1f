#include "game/rope/RopeHandler.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "framework/di/Markers.h"
#include "game/rope/Connector.h"
#include "game/rope/RopeHead.h"
#include "game/system/RopesSystem.h"
#include "game/system/SystemConfigs.h"

#include <algorithm>
#include <cmath>

namespace Project::Scripts::Rope {

using Template::Scripts::DI::GetChild;
using Template::Scripts::DI::In;

const engine::content::FieldTable& RopeHandler::Fields() {
  using engine::content::Field;
  using engine::content::Property;
  static const auto table = engine::content::FieldTable::Of<RopeHandler>(
      &InjectedMono::Fields(), {
                                   Property("State", &RopeHandler::State, &RopeHandler::SetState),
                                   HELI_FIELD(RopeHandler, _ropeHead, GetChild),
                                   HELI_FIELD(RopeHandler, _cursor, GetChild),
                                   HELI_FIELD(RopeHandler, _rope, GetChild),
                                   HELI_FIELD(RopeHandler, _ropesSystem, In),
                                   HELI_FIELD(RopeHandler, _tightenToConnector),
                               });
  return table;
}

void RopeHandler::OnSyncStart() {
  if (_ropeHead) _ropeHead->SetRopeHandler(this);
  if (_ropesSystem) _ropesSystem->AddRope(this);
  else
    engine::log::warning("{}: RopeHandler: no RopesSystem in the scene's container; attaching this rope shows no fly button",
                         gameObject().path());
  Ready();
}

bool RopeHandler::Ready() {
  if (_rope && _cursor && _ropeHead) return true;
  if (!_reportedMissing) {
    _reportedMissing = true;
    engine::log::error("{}: RopeHandler: needs a Rope, a RopeCursor and a RopeHead on its object or below (missing:{}{}{})",
                       gameObject().path(), _rope ? "" : " Rope", _cursor ? "" : " RopeCursor",
                       _ropeHead ? "" : " RopeHead");
  }
  return false;
}

float RopeHandler::RestLength() const { return _rope ? _rope->restLength() : 0.f; }
float RopeHandler::CurrentLength() const { return _rope ? _rope->CalculateLength() : 0.f; }

float RopeHandler::AttachLength() const {
  if (!_rope || !_rope->isValid() || _rope->particleCount() < 2) return 0.f;
  const auto& p = _rope->particlePositions();
  engine::Vector3 end = p.back();
  if (_ropeHead)
    if (Connector* c = _ropeHead->attachedConnector()) end = c->transform().position();
  const float d = engine::math::Distance(p.front(), end);
  return std::isfinite(d) ? d : 0.f;
}

void RopeHandler::LateUpdate() {
  if (!_tube) {
    engine::MeshRenderer* r = gameObject().GetComponent<engine::MeshRenderer>();
    if (!r) return;
    _tube = engine::Ref<engine::MeshRenderer>(r);
    _tubeColor = r->material().color();
  }
  const float t = TintAmount();
  engine::Material& m = _tube->material();
  engine::Color c = m.color();
  c.r = _tubeColor.r + (kStrainColor[0] - _tubeColor.r) * t;
  c.g = _tubeColor.g + (kStrainColor[1] - _tubeColor.g) * t;
  c.b = _tubeColor.b + (kStrainColor[2] - _tubeColor.b) * t;
  m.SetColor(c);
}

float RopeHandler::TintAmount() const {
  // A head let go (resting, or on its way home) holds nothing: the rope carries no load, whatever
  // the solver makes of a rest length reeled in under its hanging length.
  if (_ropeHead && !_ropeHead->IsAttached() && !_ropeHead->IsDragged()) return 0.f;
  const float strain = std::clamp((RopeStrain() - 1.f) / (kHotStrain - 1.f), 0.f, 1.f);
  if (!_rope || !_rope->isValid() || _rope->particleCount() < 2) return strain;
  const auto& p = _rope->particlePositions();
  const float length = _rope->CalculateLength();
  if (!(length > 1e-4f)) return strain;
  const float straight = engine::math::Distance(p.front(), p.back()) / length;
  const float taut = std::clamp((straight - (kTautShare - 0.05f)) / 0.05f, 0.f, 1.f);
  return std::isfinite(taut) ? strain * taut : strain;
}

float RopeHandler::RopeStrain() const {
  if (!_rope || !_rope->isValid()) return 1.f;
  const float rest = _rope->restLength();
  if (!(rest > 0.f)) return 1.f;
  const float strain = _rope->CalculateLength() / rest;
  return std::isfinite(strain) ? strain : 1.f;
}

void RopeHandler::ChangeRest(float newRestLength) {
  if (!_cursor || !std::isfinite(newRestLength)) return;
  _cursor->ChangeLength(newRestLength);
}

void RopeHandler::SetHeadKinematic(bool kinematic) {
  if (_ropeHead)
    if (engine::Rigidbody* body = _ropeHead->Rigidbody()) body->SetIsKinematic(kinematic);
}

void RopeHandler::StartLen() {
  _reel = Reel::None;
  StopRoutine(_routine);
  _routine = StartRoutine(LenRopeCor());
}

void RopeHandler::StartReset() {
  _reel = Reel::None;
  _state = RopeState::Reset;
  StopRoutine(_routine);
  _routine = StartRoutine(ResetRopeCor());
}

void RopeHandler::StartShort() {
  _reel = Reel::None;
  StopRoutine(_routine);
  _routine = StartRoutine(ShortRopeCor());
}

// The routines hold the state of a length change and do what happens at its start and end; the
// reeling itself runs in the fixed steps (FixedUpdate), each step looking at the strain the last
// rope step left. Reeled once a frame, a rope's length followed the frame rate: a long frame reeled
// far past the strain it aimed at before the next look, and a cap per frame (the edge of the hold
// band) made the drag's reel-in a share of the rope per frame, six times faster at 60 frames a
// second than at 10.

engine::Routine RopeHandler::LenRopeCor() {
  SetHeadKinematic(true);
  _reel = Reel::Lengthen;
  for (;;) co_await engine::WaitFrame{};  // until the next start operation
}

engine::Routine RopeHandler::ResetRopeCor() {
  SetHeadKinematic(false);
  if (!ResetDone()) {
    _reel = Reel::Reset;
    while (_reel == Reel::Reset) co_await engine::WaitFrame{};
  }
  _state = RopeState::Wait;
  SetHeadKinematic(true);
  if (_ropeHead) _ropeHead->ResetPosition();
  co_await engine::WaitFrame{};
}

engine::Routine RopeHandler::ShortRopeCor() {
  // A rope already at the attach strain is left as it is (tightened to the connector, it is brought
  // to the attach length either way).
  if (!Ready() || (!_tightenToConnector && RopeStrain() >= kAttachStrain)) co_return;
  _reel = Reel::Tighten;
  while (_reel == Reel::Tighten) co_await engine::WaitFrame{};
}

bool RopeHandler::ResetDone() {
  if (!Ready()) return true;
  const auto& g = System::GeneralOf(*this);
  return !(RestLength() > g.MinRopeLength && CurrentLength() > kResetEndLength);
}

void RopeHandler::FixedUpdate() {
  if (_reel == Reel::None) return;
  if (!Ready()) {
    _reel = Reel::None;
    return;
  }
  const auto& g = System::GeneralOf(*this);
  const float dt = engine::Time::deltaTime();  // the fixed step here
  const float rest = RestLength();
  switch (_reel) {
    case Reel::Lengthen: {
      const float strain = RopeStrain();
      const float current = CurrentLength();
      // Each step's change stops at the edge of the hold band: a step past it (a reel is several
      // particles) is undone by the next step's opposite one, and rope reeled in and out every step
      // leaves the top segments far over their rest, which throws the particles about. Reeling in
      // never goes below the shortest rope, however long the rope hangs.
      if (strain > g.ElongationSrain && current > kMinLengthToPayOut)
        ChangeRest(std::min(rest + dt * g.ElongationSpeed * std::clamp(strain, 0.5f, 2.f), current / g.ElongationSrain));
      else if (strain < g.ShorteningSrain && rest > g.MinRopeLength)
        ChangeRest(std::max({rest - dt * g.ShorteningSpeed, current / g.ShorteningSrain, g.MinRopeLength}));
      return;
    }
    case Reel::Reset:
      if (ResetDone()) {
        _reel = Reel::None;  // the routine sends the head home
        return;
      }
      ChangeRest(std::max(rest - dt * g.ResetRopeSpeed, g.MinRopeLength));
      return;
    case Reel::Tighten: {
      if (!_tightenToConnector) {
        if (RopeStrain() >= kAttachStrain) {
          _reel = Reel::None;
          return;
        }
        ChangeRest(rest - dt * g.ResetRopeSpeed);
        return;
      }
      // The goal is the rest length at which the rope, straight from the hook to the connector the
      // head is sliding to, is at the attach strain: one length for one placement. The strain
      // along the rope is no goal while the head slides and the drag's slack is pulled out (the
      // step that first reads the attach strain comes anywhere from short of to past the straight
      // rope, or the drag has left the rope shorter already), so each rope's rest length, and its
      // share of the load, hangs on the drop's timing.
      const float goal = std::max(AttachLength() / kAttachStrain, g.MinRopeLength);
      const float reach = dt * g.ResetRopeSpeed;
      if (!(std::abs(rest - goal) > 1e-4f)) {
        _reel = Reel::None;
        return;
      }
      ChangeRest(rest > goal ? std::max(rest - reach, goal) : std::min(rest + reach, goal));
      return;
    }
    case Reel::None: return;
  }
}

void RopeHandler::OnDisable() { _reel = Reel::None; }

}  // namespace Project::Scripts::Rope
