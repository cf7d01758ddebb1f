#include "game/rope/RopeHead.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/tween/TransformTweens.h"
#include "framework/di/Markers.h"
#include "game/rope/Connector.h"
#include "game/rope/RopeHandler.h"
#include "game/stretcher/ConnectorMarker.h"
#include "game/system/RopesSystem.h"
#include "game/system/SystemConfigs.h"

#include <algorithm>
#include <cmath>
#include <limits>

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
                                   HELI_FIELD(RopeHead, _rigidbody, Get),
                                   HELI_FIELD(RopeHead, _ropesSystem, In),
                                   HELI_FIELD(RopeHead, _startRotation),
                                   HELI_FIELD(RopeHead, _startPosition),
                                   HELI_FIELD(RopeHead, _connector),
                               });
  return table;
}

void RopeHead::OnSyncStart() {
  // Room for the connectors a head can touch at once, so the drop target's first look allocates nothing.
  _overlaps.reserve(16);
  _dropCandidates.reserve(16);
  _camera = engine::Ref<engine::Camera>(engine::Camera::main());
  _startPosition = transform().position();
  _startRotation = transform().eulerAngles();
  _connectors.clear();
  for (Connector* c : engine::World::current().FindObjectsOfType<Connector>(true)) _connectors.emplace_back(c);
}

float RopeHead::GroundDistanceTo(const engine::Vector3& point) const {
  const engine::Vector3 here = transform().position();
  return std::hypot(point.x - here.x, point.z - here.z);
}

void RopeHead::SetRopeHandler(RopeHandler* handler) { _ropeHandler = engine::Ref<RopeHandler>(handler); }

Connector* RopeHead::connector() const { return _connector.get(); }
Connector* RopeHead::attachedConnector() const { return _attachedTo.get(); }
bool RopeHead::IsAttached() const { return static_cast<bool>(_attachedTo); }

std::vector<Connector*> RopeHead::touchedConnectors() const {
  std::vector<Connector*> out;
  for (const Touch& t : _touching)
    if (Connector* c = t.connector.get()) out.push_back(c);
  return out;
}

void RopeHead::StartMove() {
  // A drag takes over from a slide under way.
  _moveTween.Kill();
  _rotateTween.Kill();
  _dragged = true;
  Connector* attachedTo = _attachedTo.get();
  _attachedTo = {};
  if (RopeHandler* handler = _ropeHandler.get()) {
    handler->SetState(RopeState::Move);
    handler->StartLen();
  } else {
    engine::log::warning("{}: RopeHead: no RopeHandler took this head; it moves without a rope", gameObject().path());
    if (_rigidbody) _rigidbody->SetIsKinematic(true);
  }
  // Only the connector it sat on is freed (even when the head has since stopped touching it): a
  // connector it merely touches may be another head's.
  if (attachedTo) attachedTo->Detach();
  if ((_connector || attachedTo) && _ropesSystem && _ropeHandler) _ropesSystem->DetachRope(_ropeHandler.get());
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
  // Elapsed game time, so the drag's speed is the same at any frame rate (the frame time is capped
  // at the largest frame step); MoveTowards never passes the target.
  const float step = std::max(g.RopeHeadSpeed, 0.f) * engine::Time::deltaTime();
  const engine::Vector3 next = engine::math::MoveTowards(here, target, step);
  if (Finite(next)) transform().SetPosition(next);
}

void RopeHead::EndMove() {
  _dragged = false;
  Connector* c = DropTarget();
  if (!c) {
    ShowMiss();
    if (RopeHandler* handler = _ropeHandler.get()) handler->StartReset();
    else ResetPosition();
    return;
  }
  if (_rigidbody) _rigidbody->SetIsKinematic(true);
  c->Attach();
  _connector = engine::Ref<Connector>(c);
  _attachedTo = engine::Ref<Connector>(c);
  if (_ropesSystem && _ropeHandler) _ropesSystem->AttachRope(_ropeHandler.get());
  if (RopeHandler* handler = _ropeHandler.get()) handler->StartShort();
  SlideTo(c->transform().position(), c->transform().eulerAngles());
}

Connector* RopeHead::FrameDropTarget() const {
  const int frame = engine::Time::frameCount();
  if (frame != _frameDropTargetFrame) {
    _frameDropTarget = engine::Ref<Connector>(DropTarget());
    _frameDropTargetFrame = frame;
  }
  return _frameDropTarget.get();
}

Connector* RopeHead::DropTarget() const {
  // Asked every frame of a drag: the lists are kept, so it allocates nothing.
  std::vector<Connector*>& touched = _dropCandidates;
  touched.clear();
  for (const Touch& t : _touching)
    if (Connector* c = t.connector.get()) touched.push_back(c);
  OverlappedConnectors(touched);
  if (Connector* remembered = _connector.get();
      remembered && remembered->IsFree() && std::find(touched.begin(), touched.end(), remembered) != touched.end())
    return remembered;
  const engine::Vector3 here = transform().position();
  Connector* best = nullptr;
  float bestDistance = std::numeric_limits<float>::infinity();
  for (Connector* c : touched) {
    if (!c->IsFree()) continue;
    const float d = engine::math::Distance(here, c->transform().position());
    if (d < bestDistance) {
      bestDistance = d;
      best = c;
    }
  }
  if (best) return best;
  // Not touching a free one: the nearest free connector within the snap radius.
  const float radius = System::GeneralOf(*this).SnapRadius;
  float bestGround = std::isfinite(radius) ? radius : 0.f;
  for (const engine::Ref<Connector>& ref : _connectors) {
    Connector* c = ref.get();
    if (!c || !c->IsFree() || !c->gameObject().activeInHierarchy()) continue;
    const float d = GroundDistanceTo(c->transform().position());
    if (d <= bestGround) {
      bestGround = d;
      best = c;
    }
  }
  return best;
}

void RopeHead::OverlappedConnectors(std::vector<Connector*>& out) const {
  const engine::GameObject& go = gameObject();
  const auto* sphere = go.GetComponent<engine::SphereCollider>();
  if (!sphere || !sphere->enabled() || !go.activeInHierarchy()) return;
  const engine::Vector3 scale = glm::abs(transform().lossyScale());
  const float radius = sphere->radius() * std::max({scale.x, scale.y, scale.z});
  const engine::Vector3 centre = transform().TransformPoint(sphere->center());
  // Only layers that this head's triggers report with.
  int mask = 0;
  for (int layer = 0; layer < 32; ++layer)
    if (!engine::Physics::GetIgnoreLayerCollision(go.layer(), layer)) mask |= 1 << layer;
  engine::Physics::OverlapSphere(centre, radius, _overlaps, mask, engine::QueryTriggerInteraction::Collide);
  for (engine::Collider* other : _overlaps) {
    if (!other->isTrigger()) continue;  // connectors are reached through their trigger volumes
    Connector* c = other->gameObject().GetComponent<Connector>();
    if (c && std::find(out.begin(), out.end(), c) == out.end()) out.push_back(c);
  }
}

void RopeHead::ShowMiss() const {
  Connector* nearest = nullptr;
  float best = std::numeric_limits<float>::infinity();
  for (const engine::Ref<Connector>& ref : _connectors) {
    Connector* c = ref.get();
    if (!c || !c->IsFree() || !c->gameObject().activeInHierarchy()) continue;
    if (const float d = GroundDistanceTo(c->transform().position()); d < best) {
      best = d;
      nearest = c;
    }
  }
  if (nearest)
    if (auto* marker = nearest->gameObject().GetComponent<Stretcher::ConnectorMarker>()) marker->FlashMiss();
}

void RopeHead::ResetPosition() { SlideTo(_startPosition, _startRotation); }

void RopeHead::SlideTo(const engine::Vector3& position, const engine::Vector3& eulerAngles) {
  _moveTween.Kill();
  _rotateTween.Kill();
  _moveTween = engine::tween::Move(transform(), position, kSnapSeconds);
  _rotateTween = engine::tween::Rotate(transform(), eulerAngles, kSnapSeconds, engine::RotateMode::Shortest);
}

void RopeHead::OnTriggerEnter(engine::Collider& other) {
  Connector* c = other.gameObject().GetComponent<Connector>();
  if (!c) return;
  auto it = std::find_if(_touching.begin(), _touching.end(), [c](const Touch& t) { return t.connector.get() == c; });
  if (it != _touching.end()) ++it->contacts;
  else _touching.push_back(Touch{engine::Ref<Connector>(c), 1});
  // Connectors that died meanwhile leave their slots.
  std::erase_if(_touching, [](const Touch& t) { return !t.connector; });
  if (c->IsFree()) _connector = engine::Ref<Connector>(c);
}

void RopeHead::OnTriggerExit(engine::Collider& other) {
  Connector* c = other.gameObject().GetComponent<Connector>();
  if (!c) return;
  auto it = std::find_if(_touching.begin(), _touching.end(), [c](const Touch& t) { return t.connector.get() == c; });
  if (it != _touching.end() && --it->contacts > 0) return;  // still touched through another collider
  if (it != _touching.end()) _touching.erase(it);
  if (_connector.get() == c) _connector = {};
}

}  // namespace Project::Scripts::Rope
