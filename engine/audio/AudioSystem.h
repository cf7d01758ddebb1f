#pragma once
// The world's audio: the enabled sources and listener, mixed once a frame by the frame's unscaled
// time (so a headless run hears the same every time, slow motion keeps its sounds' real length, and
// nothing advances while the game is paused, when no frame runs), and handed to the outputs: none
// (headless: the sources still advance), a WAV file (--audio-out) and the sound device.
#include "engine/audio/Mixer.h"
#include "engine/core/World.h"
#include "engine/core/WriteFile.h"

#include <cstdio>
#include <span>
#include <string>
#include <vector>

namespace engine {
class AudioListener;
class AudioSource;
}  // namespace engine

namespace engine::audio {

// Where a mix goes: stereo float frames, left then right.
class AudioSink {
 public:
  virtual ~AudioSink() = default;
  virtual void Write(std::span<const float> stereo) = 0;
};

class AudioSystem : public Subsystem {
 public:
  explicit AudioSystem(World& world);
  void AfterRoutines(float dt) override;

  // Mixes `frames` frames of every playing source into the system's buffer, hands them to the
  // outputs and returns them. Called by AfterRoutines with the frame's share of kSampleRate.
  std::span<const float> MixFrames(std::size_t frames);

  void Add(AudioSource& s);
  void Remove(AudioSource& s);
  void AddListener(AudioListener& l);
  void RemoveListener(AudioListener& l);
  AudioListener* listener() const { return listeners_.empty() ? nullptr : listeners_.front(); }
  const std::vector<AudioSource*>& sources() const { return sources_; }

  // Outputs are not owned; remove one before it goes.
  void AddSink(AudioSink* sink);
  void RemoveSink(AudioSink* sink);

  // The longest mix one call makes (a longer frame is mixed in several); the buffer is this size.
  static constexpr std::size_t kChunkFrames = 4096;

 private:
  Gains GainsOf(const AudioSource& s) const;
  void MoveSources(std::size_t frames, std::span<float>* out);

  World& world_;
  std::vector<AudioSource*> sources_;
  std::vector<AudioListener*> listeners_;
  std::vector<AudioSink*> sinks_;
  std::vector<float> buffer_;
  double pending_ = 0.0;  // frames owed to the output, fractional part carried between frames
};

// Adds the audio subsystem to the world (once; sources and listeners already enabled join it).
void Install(World& world);
// Registers AudioSource, AudioListener and the AudioClip asset (with .wav and .ogg loaders).
void RegisterAudioTypes();

// The --audio-out file: 16-bit PCM stereo WAV at kSampleRate, written through an AtomicFile (a
// temporary file beside the target, renamed over it when complete), so the target is never
// half-written.
class WavFileSink : public AudioSink {
 public:
  // False with `why` when the target exists and is not a regular file, or the temporary file
  // cannot be made.
  bool Open(const std::string& target, std::string& why);
  void Write(std::span<const float> stereo) override;
  // Finishes the header and renames; false with `why` on a write failure (the target untouched).
  bool Close(std::string& why);
  bool open() const { return file_.open(); }

 private:
  void Flush();

  std::string target_;
  AtomicFile file_;
  std::vector<short> pcm_;
  std::vector<char> pending_;  // bytes not yet handed to the file, written in large pieces
  unsigned long long frames_ = 0;
};

}  // namespace engine::audio
