#pragma once
// The level's sounds, from what the game already shows and signals (nothing in gameplay calls it):
//   rotor   a loop whose pitch and volume follow the helicopter's speed (idle, climbing), low and
//           slow in slow motion;
//   pickUp  a rope head taken up by the pointer; attach: a head dropped onto a connector;
//   creak   a loop whose volume follows the tightest rope's strain while flying;
//   gust    each new push of the stretcher;
//   win     the jingle, with the confetti burst; fail: as the character falls;
//   tap     every interface button's click.
// Placed on the System template; every clip is a field (a missing one is simply not played). It
// also gives the main camera its AudioListener when the camera has none, and applies the stored
// "Sound" switch (SettingsHandler::ApplySound).
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "framework/di/InjectedMono.h"

#include <vector>

namespace engine::content {
class FieldTable;
}

namespace Project::Scripts::Helicopter {
class Helicopter;
}
namespace Project::Scripts::Rope {
class RopeHead;
class RopeHandler;
}  // namespace Project::Scripts::Rope
namespace Project::Scripts::Stretcher {
class Stretcher;
}

namespace Project::Scripts::Audio {

class GameSounds : public Template::Scripts::DI::InjectedMono {
 public:
  static const engine::content::FieldTable& Fields();

  // The sources it plays through (made at the synchronized start), for tests.
  engine::AudioSource* rotor() const { return _rotorSource.get(); }
  engine::AudioSource* creak() const { return _creakSource.get(); }

 protected:
  void OnSyncStart() override;
  void Update() override;

 private:
  engine::AudioSource* MakeSource(const char* name, engine::AudioClip* clip, bool loop);
  static void PlayOnce(engine::AudioSource* s, float volume = 1.f);
  void WatchButtons();
  void UpdateRotor();
  void UpdateRopes();
  void UpdateGust();

  engine::Ref<engine::AudioClip> _rotor, _pickUp, _attach, _creak, _gust, _win, _fail, _tap;
  float _rotorIdleVolume = 0.35f;
  float _rotorClimbVolume = 0.8f;
  float _rotorIdlePitch = 0.8f;
  float _rotorClimbPitch = 1.3f;
  float _rotorSlowPitch = 0.45f;
  float _climbSpeed = 8.f;  // the speed at which the rotor sounds its climb

  engine::Ref<engine::AudioSource> _rotorSource, _creakSource, _pickUpSource, _attachSource, _gustSource,
      _winSource, _failSource, _tapSource;
  engine::Ref<Helicopter::Helicopter> _helicopter;
  engine::Ref<Stretcher::Stretcher> _stretcher;
  std::vector<engine::Ref<Rope::RopeHead>> _heads;
  std::vector<char> _attached;  // per head, last frame
  std::vector<engine::Vector3> _headAt;
  bool _pickedThisPress = false;
  bool _slowMotion = false;
  float _lastPush = 0.f;
};

void RegisterAudioTypes();

}  // namespace Project::Scripts::Audio
