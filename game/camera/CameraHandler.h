#pragma once
// The game camera (on the main camera's object). Placed at the Start pose when the scene starts;
// tweened to Connect when the level starts; when the flight starts it closes in (ToAttach: at most
// HelicopterStartFlyTime seconds, while farther than 8 units from its flight place) and then
// follows the flight for the rest of the level (FollowFly: it trails the followed body at
// CameraMoveOffset and turns ever more briskly toward the watched body + CameraRotateOffset). On
// a loss it follows the falling part instead (FollowCharacter) and sets off the game's slow motion.
// Driven by OnSetCameraPosition and StartMenu::OnStartLevel. Each routine keeps its own handle: a
// loss stops the close-in and the flight follow, whichever runs, and any earlier fall follow, so
// the fall follow alone moves the camera (the Connect tweens, if still running, go on).
//
// On a screen narrower than 9:16 (a tall phone) the camera widens its vertical field of view so
// that it sees at least as far to the sides as on a 9:16 screen: the connect view is framed for
// that width, and the rope heads at its sides stay within reach.
//
// Not the framework's camera holder (Template::Scripts::DI::Utils::CameraHandler).
//
// Bad content: without a CameraData (or with one that holds no pose) the camera stays where it is
// and one warning names the object; a pose id outside the three names raises out_of_range, which
// the signal bus logs. A follow routine without the body it follows ends with one warning. No
// step writes a non-finite position or rotation.
#include "engine/content/FieldTable.h"
#include "engine/core/Math.h"
#include "engine/core/Transform.h"
#include "engine/routine/Routine.h"
#include "framework/di/InjectedMono.h"
#include "game/camera/CameraData.h"
#include "game/camera/OnSetCameraPosition.h"
#include "game/configs/FollowType.h"

#include <vector>

namespace Project::Scripts::Stretcher {
class Stretcher;
}
namespace Project::Scripts::Helicopter {
class Helicopter;
}

namespace Project::Scripts::Cam {

class CameraHandler : public Template::Scripts::DI::InjectedMono {
 public:
  static const engine::content::FieldTable& Fields();

  // Carries out a camera command (the signal's handler; the level start calls it with Connect).
  void OnSetCameraPosition(Cam::OnSetCameraPosition data);

  // Authoring: stores the camera's current pose as _positionId in the asset.
  void SetCameraData();
  // Authoring: the two flight offsets that reproduce the camera's current framing.
  void SetHelicopterOffset();

  // The close-in ends once the camera is within this distance of its flight place.
  static constexpr float kAttachDistance = 8.f;
  // Follow speeds are multiplied by this to give units per second.
  static constexpr float kSpeedScale = 15.f;
  // The flying camera's turning rate eases toward this.
  static constexpr float kLookAtSpeed = 14.f;

  float followSpeed() const { return _followSpeed; }
  float lookAtSpeed() const { return _looikAtSpeed; }
  CameraData* cameraData() const { return _cameraData.get(); }

 protected:
  void OnSyncStart() override;
  void LateUpdate() override;

 private:
  engine::Routine ToAttach();
  engine::Routine FollowFly();
  engine::Routine FollowCharacter(engine::Ref<engine::Transform> target);
  // The body the given follow type names, or nullptr.
  engine::Transform* BodyOf(FollowType type) const;
  // Tweens the camera to a stored pose.
  void TweenTo(CameraPositionId id, float moveSeconds, float rotateSeconds);
  void PlaceAt(const engine::Vector3& position);
  // Starts a close-in or flight follow and keeps its handle.
  void StartFlightRoutine(engine::Routine routine);
  // The asset, or nullptr after one warning.
  CameraData* Data();

  engine::Ref<CameraData> _cameraData;
  CameraPositionId _positionId = CameraPositionId::Start;
  engine::Ref<Stretcher::Stretcher> _stretcher;
  engine::Ref<Helicopter::Helicopter> _helicopter;
  float _followSpeed = 0;
  float _looikAtSpeed = 0;
  // Every flight routine started and not yet ended (close-ins and flight follows; a routine already
  // running is not stopped by a later command), so that a loss stops them all; and the fall follow.
  std::vector<engine::RoutineHandle> _flightRoutines;
  engine::RoutineHandle _fallRoutine;
  bool _warnedNoData = false;
  float _authoredFov = 0;  // the vertical field of view others set (the scene, a camera push)
  float _fittedFov = -1;   // what the fit last set
};

}  // namespace Project::Scripts::Cam
