#include "game/rope/RopeHead.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/tween/TransformTweens.h"
#include "framework/di/Markers.h"
#include "game/rope/Connector.h"
#include "game/rope/RopeHandler.h"
#include "game/system/RopesSystem.h"
#include "game/system/SystemConfigs.h"

#include <cmath>

namespace Project::Scripts::Rope {

using Template::Scripts::DI::Get;
using Template::Scripts::DI::In;

namespace {
bool Finite(const engine::Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
}  // namespace

const engine::content::FieldTable& RopeHead::Fields() {
  using engine::content::Field;
  static const auto table = engine::content::FieldTable::Of<RopeHead>(
      &InjectedMono::Fields(), {
                                   Field("_rigidbody", &RopeHead::_rigidbody, Get),
                                   Field("_ropesSystem", &RopeHead::_ropesSystem, In),
                                   Field("_startRotation", &RopeHead::_startRotation),
                                   Field("_startPosition", &RopeHead::_startPosition),
                                   Field("_connector", &RopeHead::_connector),
                               });
  return table;
}

void RopeHead::OnSyncStart() {
  _camera = engine::Ref<engine::Camera>(engine::Camera::main());
  _startPosition = transform().position();
  _startRotation = transform().eulerAngles();
}

Connector* RopeHead::connector() const { return _connector.get(); }
Connector* RopeHead::attachedConnector() const { return _attachedTo.get(); }
bool RopeHead::IsAttached() const { return static_cast<bool>(_attachedTo); }

void RopeHead::StartMove() {
  // A drag takes over from a slide under way.
  _moveTween.Kill();
  _rotateTween.Kill();
  Connector* attachedTo = _attachedTo.get();
  _attachedTo = {};
  if (RopeHandler* handler = _ropeHandler.get()) {
    handler->SetState(RopeState::Move);
    handler->StartLen();
  } else {
    engine::log::warning("{}: RopeHead: no RopeHandler took this head; it moves without a rope", gameObject().path());
    if (_rigidbody) _rigidbody->SetIsKinematic(true);
  }
  Connector* touched = _connector.get();
  // The connector it sat on is freed even when the head has since stopped touching it.
  if (attachedTo && attachedTo != touched) attachedTo->Detach();
  if (touched) touched->Detach();
  if ((touched || attachedTo) && _ropesSystem && _ropeHandler) _ropesSystem->DetachRope(_ropeHandler.get());
}

void RopeHead::Move() {
  const glm::vec3 pointer = engine::Input::mousePosition();
  MoveToward(engine::Vector2(pointer.x, pointer.y));
}

void RopeHead::MoveToward(const engine::Vector2& screenPoint) {
  if (!_camera) _camera = engine::Ref<engine::Camera>(engine::Camera::main());
  engine::Camera* camera = _camera.get();
  if (!camera) return;
  const auto& g = System::GeneralOf(*this);
  const engine::Vector3 here = transform().position();
  const float depth = camera->WorldToScreenPoint(here).z;
  engine::Vector3 target = camera->ScreenToWorldPoint(engine::Vector3(screenPoint.x, screenPoint.y, depth));
  target.y = _startPosition.y + g.HeadUpOffset;
  if (!Finite(target)) return;
  const engine::Vector3 next = engine::math::MoveTowards(here, target, g.RopeHeadSpeed * engine::Time::fixedDeltaTime());
  if (Finite(next)) transform().SetPosition(next);
}

void RopeHead::EndMove() {
  Connector* c = _connector.get();
  if (!c) {
    if (RopeHandler* handler = _ropeHandler.get()) handler->StartReset();
    else ResetPosition();
    return;
  }
  if (_rigidbody) _rigidbody->SetIsKinematic(true);
  c->Attach();
  _attachedTo = engine::Ref<Connector>(c);
  if (_ropesSystem && _ropeHandler) _ropesSystem->AttachRope(_ropeHandler.get());
  if (RopeHandler* handler = _ropeHandler.get()) handler->StartShort();
  SlideTo(c->transform().position(), c->transform().eulerAngles());
}

void RopeHead::ResetPosition() { SlideTo(_startPosition, _startRotation); }

void RopeHead::SlideTo(const engine::Vector3& position, const engine::Vector3& eulerAngles) {
  _moveTween.Kill();
  _rotateTween.Kill();
  _moveTween = engine::tween::Move(transform(), position, kSnapSeconds);
  _rotateTween = engine::tween::Rotate(transform(), eulerAngles, kSnapSeconds, engine::RotateMode::Shortest);
}

void RopeHead::OnTriggerEnter(engine::Collider& other) {
  if (Connector* c = other.gameObject().GetComponent<Connector>(); c && c->IsFree())
    _connector = engine::Ref<Connector>(c);
}

void RopeHead::OnTriggerExit(engine::Collider& other) {
  if (other.gameObject().GetComponent<Connector>()) _connector = {};
}

}  // namespace Project::Scripts::Rope
