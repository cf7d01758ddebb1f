#pragma once
// The behaviour of the build's first scene (index 0). Before its first frame it boots the game:
// waits a frame, starts the SDKs (NorvelV2), sets hard and soft shadows, waits a frame, sets 60
// frames per second and loads the level the player has reached through SceneProgression.
//
// SDK start: the social SDK is activated if it is already initialised, else initialised with no
// callbacks; then, if the build has an attribution app token, the attribution SDK is configured
// with it (production environment, log-level suppression allowed, info log level, sending in the
// background), given a scene object of its own with the SDK's behaviour, and started. A token that
// is not 12 lowercase letters and digits is a broken build setting: a warning (with the token
// masked) and the attribution SDK stays off.
#include "engine/routine/Routine.h"
#include "framework/di/InjectedMono.h"

namespace Template::Scripts::FirstScene {

class FirstScene : public Template::Scripts::DI::InjectedMono {
 protected:
  void Start() override;

 private:
  engine::Routine Boot();
  void NorvelV2();
};

}  // namespace Template::Scripts::FirstScene
