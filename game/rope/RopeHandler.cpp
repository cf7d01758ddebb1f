#include "game/rope/RopeHandler.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "framework/di/Markers.h"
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
                                   Field("_ropeHead", &RopeHandler::_ropeHead, GetChild),
                                   Field("_cursor", &RopeHandler::_cursor, GetChild),
                                   Field("_rope", &RopeHandler::_rope, GetChild),
                                   Field("_ropesSystem", &RopeHandler::_ropesSystem, In),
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

void RopeHandler::LateUpdate() {
  if (!_tube) {
    engine::MeshRenderer* r = gameObject().GetComponent<engine::MeshRenderer>();
    if (!r) return;
    _tube = engine::Ref<engine::MeshRenderer>(r);
    _tubeColor = r->material().color();
  }
  const float t = std::clamp((RopeStrain() - 1.f) / (kHotStrain - 1.f), 0.f, 1.f);
  engine::Material& m = _tube->material();
  engine::Color c = m.color();
  c.r = _tubeColor.r + (kStrainColor[0] - _tubeColor.r) * t;
  c.g = _tubeColor.g + (kStrainColor[1] - _tubeColor.g) * t;
  c.b = _tubeColor.b + (kStrainColor[2] - _tubeColor.b) * t;
  m.SetColor(c);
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
  StopRoutine(_routine);
  _routine = StartRoutine(LenRopeCor());
}

void RopeHandler::StartReset() {
  _state = RopeState::Reset;
  StopRoutine(_routine);
  _routine = StartRoutine(ResetRopeCor());
}

void RopeHandler::StartShort() {
  StopRoutine(_routine);
  _routine = StartRoutine(ShortRopeCor());
}

engine::Routine RopeHandler::LenRopeCor() {
  SetHeadKinematic(true);
  for (;;) {
    if (Ready()) {
      const auto& g = System::GeneralOf(*this);
      const float dt = engine::Time::deltaTime();
      const float strain = RopeStrain();
      const float rest = RestLength();
      const float current = CurrentLength();
      // Each frame's change stops at the edge of the hold band: a step past it (a frame's reel is
      // several particles) is undone by the next frame's opposite step, and rope reeled in and out
      // every frame leaves the top segments far over their rest, which throws the particles about.
      // Reeling in never goes below the shortest rope, however long the rope hangs.
      if (strain > g.ElongationSrain && current > kMinLengthToPayOut)
        ChangeRest(std::min(rest + dt * g.ElongationSpeed * std::clamp(strain, 0.5f, 2.f), current / g.ElongationSrain));
      else if (strain < g.ShorteningSrain && rest > g.MinRopeLength)
        ChangeRest(std::max({rest - dt * g.ShorteningSpeed, current / g.ShorteningSrain, g.MinRopeLength}));
    }
    co_await engine::WaitFrame{};
  }
}

engine::Routine RopeHandler::ResetRopeCor() {
  SetHeadKinematic(false);
  for (;;) {
    if (!Ready()) break;
    const auto& g = System::GeneralOf(*this);
    const float rest = RestLength();
    if (!(rest > g.MinRopeLength && CurrentLength() > kResetEndLength)) break;
    ChangeRest(rest - engine::Time::deltaTime() * g.ResetRopeSpeed);
    co_await engine::WaitFrame{};
  }
  _state = RopeState::Wait;
  SetHeadKinematic(true);
  if (_ropeHead) _ropeHead->ResetPosition();
  co_await engine::WaitFrame{};
}

engine::Routine RopeHandler::ShortRopeCor() {
  for (;;) {
    if (!Ready()) co_return;
    if (RopeStrain() >= kAttachStrain) co_return;
    const auto& g = System::GeneralOf(*this);
    ChangeRest(RestLength() - engine::Time::deltaTime() * g.ResetRopeSpeed);
    co_await engine::WaitFrame{};
  }
}

}  // namespace Project::Scripts::Rope
