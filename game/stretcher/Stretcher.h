#pragma once
// The load the helicopter lifts (an object with a rigid body and a collider). While ropes are being
// attached its collider has the AttachMaterial. Every fly-button signal, pressed or released, puts
// it into its flight set-up (OnStartFly): drag, angular drag and mass from GeneralConfigs, the
// FlyMaterial, and the rope ends fastened to it. On a release in flight the helicopter makes it
// swing (StartShake: a push to its right, then one to its left, each lasting _timeDir ± _randomOffset
// seconds with one impulse of _force per physics step, so the swing is the same at any frame rate);
// a press stops the swing (StopShake; the push under way ends with it). Slow motion sets its drag
// and angular drag to 10.
//
// Which rope ends it fastens: every ParticleAttachment on its object and its active children, and
// the attachment of every rope whose head is attached to one of its connectors. A rope whose head is
// not on the stretcher stays on its head: tied to the stretcher it would bind at the distance where
// it hangs and drag the load toward a point metres away. An attached head rides on its connector from
// then on.
#include "engine/content/FieldTable.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/rope/ParticleAttachment.h"
#include "engine/routine/Routine.h"
#include "framework/di/InjectedMono.h"
#include "game/stretcher/HeliAttachPoints.h"

#include <vector>

namespace Project::Scripts::Stretcher {

class Stretcher : public Template::Scripts::DI::InjectedMono {
 public:
  static const engine::content::FieldTable& Fields();

  engine::Ref<HeliAttachPoints> AttachPoints;

  void OnStartFly();
  void StartShake();
  void StopShake();

  engine::Rigidbody* rigidbody() const { return _rigidbody.get(); }
  bool isShaking() const { return _routine.IsRunning(); }
  // The impulse of a push per physics step.
  float force() const { return _force; }
  // Seconds left of the push under way (0 when none); it jumps up when a new push starts.
  float pushRemaining() const { return _pushRemaining; }
  // The impulse of the push under way (a physics step's worth).
  const engine::Vector3& push() const { return _push; }
  // The rope attachments fastened to it by OnStartFly.
  const std::vector<engine::Ref<engine::ParticleAttachment>>& fastened() const { return _fastened; }

 protected:
  void OnSyncStart() override;
  void FixedUpdate() override;
  void OnDisable() override;

 private:
  engine::Routine Shake();
  engine::Routine AddForce(engine::Vector3 force);
  void FastenRopes();
  engine::Collider* OwnCollider() const;

  engine::Ref<engine::Rigidbody> _rigidbody;
  float _timeDir = 2;
  float _randomOffset = 0.5f;
  float _force = 50;
  engine::RoutineHandle _routine;
  // The push under way: its impulse per physics step and the seconds it has left.
  engine::Vector3 _push{0.f};
  float _pushRemaining = 0;
  std::vector<engine::Ref<engine::ParticleAttachment>> _fastened;
};

}  // namespace Project::Scripts::Stretcher
