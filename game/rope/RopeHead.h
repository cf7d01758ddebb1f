#pragma once
// The head at the lower end of a rope (an object with a rigid body and a collider on the "RopeHead"
// layer). The input routine drives a drag:
//   StartMove()  when the head is picked: the rope follows the drag (RopeHandler::StartLen) and the
//                connector it was attached to, if any, is freed;
//   MoveToward() once per frame while the finger stays down, with the finger's screen point as the
//                input routine read it: toward that point at the head's own depth, always at rest height + HeadUpOffset, at RopeHeadSpeed units a
//                second of game time (never past the finger's point), so a drag covers the same
//                ground in the same time at any frame rate;
//   EndMove()    when the finger lifts: over a free connector the head attaches (the connector is
//                taken, the ropes system told, the rope tightened, the head slides onto the
//                connector in 0.1 s); otherwise the rope reels in and the head goes home.
// Which connector a drop takes: the head keeps every connector it touches (trigger contact), and the
// free one it touched last is remembered. At the drop, the connectors it touches are those and the
// ones its collider overlaps now (a drop in a frame without a physics step is judged where the head
// is, not where the last step saw it); the remembered one is taken if it is among them and still
// free, else the nearest free one. Leaving one connector forgets only that one, so a head carried
// across several close connectors keeps the one it rests over; freeness is judged at the drop, so a
// connector another head has taken meanwhile is never taken twice. When it touches no free
// connector, a drop within SnapRadius (across the ground: a dragged head travels above the
// connectors) of a free one takes the nearest of those, so a finger need not be exact.
//
// MoveToward() without a main camera, or with a pointer or camera that would give a non-finite point,
// leaves the head where it is.
#include "engine/content/FieldTable.h"
#include "engine/core/Math.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/tween/Tween.h"
#include "framework/di/InjectedMono.h"

#include <vector>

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
  void SetRopeHandler(RopeHandler* handler);

  void StartMove();
  // One drag step toward a screen point (pixels, origin bottom-left).
  void MoveToward(const engine::Vector2& screenPoint);
  void EndMove();
  void ResetPosition();

  // The free connector it touched last and still touches, or the one it is attached to (nullptr
  // when none).
  Connector* connector() const;
  // The connectors whose triggers it touches now, as the physics steps reported them.
  std::vector<Connector*> touchedConnectors() const;
  // The connector a drop now would take (nullptr: the head would go home).
  Connector* DropTarget() const;
  // DropTarget as of this frame, worked out once a frame for all who ask (the connector markers).
  Connector* FrameDropTarget() const;
  // True from StartMove to EndMove (a finger holds the head).
  bool IsDragged() const { return _dragged; }
  // Distance across the ground (x, z) from the head to a point.
  float GroundDistanceTo(const engine::Vector3& point) const;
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
  // A drop that took nothing: the nearest free connector flashes (its marker, when it has one).
  void ShowMiss() const;
  // Connectors the head's own sphere collider overlaps where the head is now.
  void OverlappedConnectors(std::vector<Connector*>& out) const;

  // A touched connector and how many trigger contacts (collider pairs) it has with the head.
  struct Touch {
    engine::Ref<Connector> connector;
    int contacts = 0;
  };

  engine::Ref<engine::Rigidbody> _rigidbody;
  engine::Ref<System::RopesSystem> _ropesSystem;
  engine::Vector3 _startRotation{0.f};
  engine::Vector3 _startPosition{0.f};
  engine::Ref<RopeHandler> _ropeHandler;
  engine::Ref<Connector> _connector;
  engine::Ref<engine::Camera> _camera;
  engine::Ref<Connector> _attachedTo;
  std::vector<Touch> _touching;
  // Every connector of the scene, taken at the synchronized start (for the snap radius).
  std::vector<engine::Ref<Connector>> _connectors;
  bool _dragged = false;
  engine::Tween _moveTween, _rotateTween;
  // FrameDropTarget's answer and the frame it belongs to.
  mutable engine::Ref<Connector> _frameDropTarget;
  mutable int _frameDropTargetFrame = -1;
  // DropTarget's working lists, kept between calls.
  mutable std::vector<Connector*> _dropCandidates;
  mutable std::vector<engine::Collider*> _overlaps;
};

}  // namespace Project::Scripts::Rope
