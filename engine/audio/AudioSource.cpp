/*
 * Keeps the playback state of sound sources and the game-wide listener settings; no samples are
 * produced here. Play, Pause and Stop only change flags and position_, which counts clip frames
 * and is moved on from outside through SetPosition and Finished. Enabling a source or listener
 * registers it with its world's AudioSystem and disabling takes it out again; in a world without
 * that subsystem both do nothing.
 */
#include "engine/audio/AudioSource.h"

#include "engine/audio/AudioSystem.h"
#include "engine/content/FieldTable.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// std::clamp lets NaN through, so the setters replace non-finite values before clamping.
float Finite(float v, float fallback) { return std::isfinite(v) ? v : fallback; }

// Shared by the whole process, not held per world or listener, so both values outlive any one
// listener.
float g_volume = 1.f;
bool g_pause = false;

audio::AudioSystem* SystemOf(Component& c) { return c.gameObject().world().GetSubsystem<audio::AudioSystem>(); }

}  // namespace

const content::FieldTable& AudioSource::Fields() {
  using namespace content;
  // The clip is bound to its member directly, while the other fields go through their setters and
  // so get the same limits as values set from code.
  static const auto table = FieldTable::Of<AudioSource>({
      Field("clip", &AudioSource::clip_),
      Property("volume", &AudioSource::volume, &AudioSource::SetVolume),
      Property("pitch", &AudioSource::pitch, &AudioSource::SetPitch),
      Property("loop", &AudioSource::loop, &AudioSource::SetLoop),
      Property("playOnAwake", &AudioSource::playOnAwake, &AudioSource::SetPlayOnAwake),
      Property("spatialBlend", &AudioSource::spatialBlend, &AudioSource::SetSpatialBlend),
      Property("minDistance", &AudioSource::minDistance, &AudioSource::SetMinDistance),
  });
  return table;
}

void AudioSource::SetClip(AudioClip* clip) {
  // Setting the same clip again keeps the position. A different one starts at frame 0, and a
  // source that was playing stays so.
  if (clip == clip_.get()) return;
  clip_ = Ref<AudioClip>(clip);
  position_ = 0.0;
}
void AudioSource::SetVolume(float v) { volume_ = std::clamp(Finite(v, 1.f), 0.f, 1.f); }
void AudioSource::SetPitch(float p) { pitch_ = std::clamp(Finite(p, 1.f), 0.f, 8.f); }
void AudioSource::SetSpatialBlend(float b) { spatialBlend_ = std::clamp(Finite(b, 0.f), 0.f, 1.f); }
void AudioSource::SetMinDistance(float d) { minDistance_ = std::max(0.01f, Finite(d, 10.f)); }

// Also restarts a source that is already playing, and clears a pause.
void AudioSource::Play() {
  playing_ = true;
  paused_ = false;
  position_ = 0.0;
}
void AudioSource::Stop() { Finished(); }
void AudioSource::Pause() {
  if (playing_) paused_ = true;
}
void AudioSource::UnPause() { paused_ = false; }

double AudioSource::time() const {
  const AudioClip* c = clip();
  return c && c->sampleRate() > 0 ? position_ / c->sampleRate() : 0.0;
}
void AudioSource::SetTime(double seconds) {
  const AudioClip* c = clip();
  if (!c || !std::isfinite(seconds)) return;
  // Seconds become frames at the clip's own rate: 0.5 s at 48000 Hz is frame 24000. Times outside
  // the clip land on its start or its end.
  position_ = std::clamp(seconds * c->sampleRate(), 0.0, static_cast<double>(c->frameCount()));
}

void AudioSource::Awake() {
  // Without a clip the source stays stopped, so one given later by SetClip needs its own Play.
  if (playOnAwake_ && clip_) Play();
}
void AudioSource::OnEnable() {
  if (auto* s = SystemOf(*this)) s->Add(*this);
}
void AudioSource::OnDisable() {
  if (auto* s = SystemOf(*this)) s->Remove(*this);
}

const content::FieldTable& AudioListener::Fields() {
  using namespace content;
  static const auto table = FieldTable::Of<AudioListener>({});
  return table;
}

float AudioListener::volume() { return g_volume; }
void AudioListener::SetVolume(float v) { g_volume = std::clamp(Finite(v, 1.f), 0.f, 1.f); }
bool AudioListener::pause() { return g_pause; }
void AudioListener::SetPause(bool p) { g_pause = p; }

// Gives nullptr when there is no current world or it has no audio system.
AudioListener* AudioListener::current() {
  World* w = World::currentOrNull();
  auto* s = w ? w->GetSubsystem<audio::AudioSystem>() : nullptr;
  return s ? s->listener() : nullptr;
}
void AudioListener::OnEnable() {
  if (auto* s = SystemOf(*this)) s->AddListener(*this);
}
void AudioListener::OnDisable() {
  if (auto* s = SystemOf(*this)) s->RemoveListener(*this);
}

}  // namespace engine
