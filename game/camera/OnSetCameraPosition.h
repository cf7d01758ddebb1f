#pragma once
// A camera command: follow the helicopter in flight (FollowFly); else follow Target
// (FollowCharacter; Target is read only then); else move to the fixed pose PositionID.
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "framework/signals/ISignal.h"
#include "game/camera/CameraPositionId.h"

namespace Project::Scripts::Cam {

struct OnSetCameraPosition : Template::Scripts::Signal::ISignal {
  bool FollowFly = false;
  bool FollowCharacter = false;
  engine::Ref<engine::Transform> Target;
  CameraPositionId PositionID = CameraPositionId::Start;
};

}  // namespace Project::Scripts::Cam
