#pragma once
// The head at the lower end of a rope (an object with a rigid body and a collider on the "RopeHead"
// layer). The input routine drives a drag:
//   StartMove()  when the head is picked: the rope follows the drag (RopeHandler::StartLen) and the
//                connector it was on, if any, is freed;
//   Move()       once per frame while the finger stays down: one step toward the finger's screen
//                point at the head's own depth, always at rest height + HeadUpOffset, at most
//                RopeHeadSpeed × the physics step per call (so a fixed step per frame);
//   EndMove()    when the finger lifts: on a remembered free connector the head attaches (the
//                connector is taken, the ropes system told, the rope tightened, the head slides onto
//                the connector in 0.1 s); otherwise the rope reels in and the head goes home.
// The remembered connector comes from trigger contact: a touched free connector is remembered, any
// connector the head stops touching forgets it.
//
// Move() without a main camera, or with a pointer or camera that would give a non-finite point,
// leaves the head where it is.
#include "engine/content/FieldTable.h"
#include "engine/core/Math.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/tween/Tween.h"
#include "framework/di/InjectedMono.h"

namespace Project::Scripts {
class Connector;
}
namespace Project::Scripts::System {
class RopesSystem;
}

namespace Project::Scripts::Rope {

class RopeHandler;

class RopeHead : public Template::Scripts::DI::InjectedMono {
 public:
  static const engine::content::FieldTable& Fields();

  engine::Rigidbody* Rigidbody() const { return _rigidbody.get(); }
  RopeHandler* ropeHandler() const { return _ropeHandler.get(); }
  void SetRopeHandler(RopeHandler* handler) { _ropeHandler = engine::Ref<RopeHandler>(handler); }

  void StartMove();
  void Move();
  // Move() toward a given screen point (pixels, origin bottom-left); Move() passes the pointer's.
  void MoveToward(const engine::Vector2& screenPoint);
  void EndMove();
  void ResetPosition();

  // The free connector it touches, or the one it is attached to (nullptr when none).
  Connector* connector() const;
  // The connector it was dropped on and has not been picked up from since (nullptr when none).
  Connector* attachedConnector() const;
  bool IsAttached() const;
  const engine::Vector3& startPosition() const { return _startPosition; }
  const engine::Vector3& startRotation() const { return _startRotation; }

  // Seconds the head takes to slide onto a connector or back home.
  static constexpr float kSnapSeconds = 0.1f;

 protected:
  void OnSyncStart() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;

 private:
  // Tweens the head to a pose over kSnapSeconds (position straight, rotation the shortest way).
  void SlideTo(const engine::Vector3& position, const engine::Vector3& eulerAngles);

  engine::Ref<engine::Rigidbody> _rigidbody;
  engine::Ref<System::RopesSystem> _ropesSystem;
  engine::Vector3 _startRotation{0.f};
  engine::Vector3 _startPosition{0.f};
  engine::Ref<RopeHandler> _ropeHandler;
  engine::Ref<Connector> _connector;
  engine::Ref<engine::Camera> _camera;
  engine::Ref<Connector> _attachedTo;
  engine::Tween _moveTween, _rotateTween;
};

}  // namespace Project::Scripts::Rope
