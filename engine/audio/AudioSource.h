#pragma once
// A sound player on an object: its clip, volume, pitch, looping, whether it starts on its own, and
// how much of it is placed in space (spatialBlend 0: the same in both ears, the default; 1: panned
// and softened by its place seen from the listener). Content fields: clip ({ "asset": … }), volume,
// pitch, loop, playOnAwake, spatialBlend, minDistance. Where it is in its clip changes only in the
// mixer (engine/audio/Mixer.h), so what is heard and what the game sees agree.
#include "engine/audio/AudioClip.h"
#include "engine/core/Behaviour.h"

namespace engine::content {
class FieldTable;
}

namespace engine {

class AudioSource : public Behaviour {
 public:
  AudioSource() = default;
  static const content::FieldTable& Fields();

  AudioClip* clip() const { return clip_.get(); }
  void SetClip(AudioClip* clip);
  float volume() const { return volume_; }
  void SetVolume(float v);
  float pitch() const { return pitch_; }
  void SetPitch(float p);
  bool loop() const { return loop_; }
  void SetLoop(bool l) { loop_ = l; }
  bool playOnAwake() const { return playOnAwake_; }
  void SetPlayOnAwake(bool p) { playOnAwake_ = p; }
  float spatialBlend() const { return spatialBlend_; }
  void SetSpatialBlend(float b);
  // Distance in world units within which a spatial source plays at full volume.
  float minDistance() const { return minDistance_; }
  void SetMinDistance(float d);

  // From the clip's start (a paused source goes on from where it stopped: UnPause).
  void Play();
  // Stops and goes back to the clip's start.
  void Stop();
  void Pause();
  void UnPause();
  bool isPlaying() const { return playing_ && !paused_; }
  bool isPaused() const { return playing_ && paused_; }
  // Seconds into the clip.
  double time() const;
  void SetTime(double seconds);

  // The mixer's view: the position in clip frames, and the end of a clip that does not loop.
  double position() const { return position_; }
  void SetPosition(double frames) { position_ = frames; }
  void Finished() { playing_ = false, paused_ = false, position_ = 0.0; }

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  Ref<AudioClip> clip_;
  float volume_ = 1.f;
  float pitch_ = 1.f;
  bool loop_ = false;
  bool playOnAwake_ = true;
  float spatialBlend_ = 0.f;
  float minDistance_ = 10.f;
  bool playing_ = false;
  bool paused_ = false;
  double position_ = 0.0;
};

// What hears the sources: one on the main camera. Its statics are the whole game's: volume (0–1,
// applied to the mix) and pause (while true the sources stand still and the mix is silent).
class AudioListener : public Behaviour {
 public:
  AudioListener() = default;
  static const content::FieldTable& Fields();

  static float volume();
  static void SetVolume(float v);
  static bool pause();
  static void SetPause(bool p);
  // The enabled listener (the first one enabled), or nullptr.
  static AudioListener* current();

 protected:
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace engine
