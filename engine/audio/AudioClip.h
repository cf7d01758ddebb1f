#pragma once
// Sound clips: sample frames (one or two channels, floats in [-1, 1]) at the clip's own rate, read
// from a WAV (PCM 8/16/24/32-bit or 32-bit float) or OGG Vorbis file under content/, or
// synthesised at load time from a few parameters in a JSON asset, so the game's sounds cost a few
// lines of content instead of a download.
//
// Content forms:
//   { "asset": "sounds/Click.wav" } or { "asset": "sounds/Theme.ogg" }       the file itself
//   { "type": "engine::AudioClip", "fields": { "file": "sounds/Click.wav" } }  the same, as JSON
//   { "type": "engine::AudioClip", "fields": { "wave": "noise", "duration": 1, "lowpass": 900,
//     "tremoloRate": 18, "tremoloDepth": 0.7, "gain": 0.6 } }                  synthesised
// Synthesis fields (all optional): wave ("sine", "square", "saw", "triangle", "noise"), duration
// (seconds; with notes, notes × noteSeconds), frequency and frequencyEnd (Hz, an exponential sweep
// over the clip), notes (Hz, one after another, noteSeconds each), attack and release (seconds, a
// linear ramp at each note's start and end), decay (1/s, an exponential fall after the attack),
// tremoloRate/tremoloDepth (an amplitude wobble), vibratoRate/vibratoDepth (a pitch wobble, as a
// fraction of the frequency), lowpass (Hz, a one-pole filter; 0 off), gain, seed (the noise's).
// A clip that cannot be read is a content error naming its file.
#include "engine/content/Asset.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine::content {
class FieldTable;
}

namespace engine {

class AudioClip : public Asset {
 public:
  AudioClip() = default;
  static const content::FieldTable& Fields();
  void OnLoaded() override;

  // The clip from samples (interleaved when channels is 2), e.g. for tests.
  static std::unique_ptr<AudioClip> FromSamples(std::vector<float> samples, int channels, int sampleRate);
  // Reads a WAV or OGG file's bytes; `shown` names the file in errors (content::ContentError).
  void Decode(std::string_view bytes, std::string_view extension, const std::string& shown);
  // Fills the clip from the synthesis fields.
  void Synthesise();

  int channels() const { return channels_; }
  int sampleRate() const { return sampleRate_; }
  // Interleaved frames.
  const std::vector<float>& samples() const { return samples_; }
  long long frameCount() const { return channels_ > 0 ? static_cast<long long>(samples_.size()) / channels_ : 0; }
  double length() const { return sampleRate_ > 0 ? static_cast<double>(frameCount()) / sampleRate_ : 0.0; }

  // Content fields.
  std::string file;
  std::string wave = "sine";
  float duration = 0.f;
  float frequency = 440.f;
  float frequencyEnd = 0.f;  // 0: no sweep
  std::vector<float> notes;
  float noteSeconds = 0.15f;
  float attack = 0.005f;
  float release = 0.02f;
  float decay = 0.f;
  float tremoloRate = 0.f;
  float tremoloDepth = 0.f;
  float vibratoRate = 0.f;
  float vibratoDepth = 0.f;
  float lowpass = 0.f;
  float gain = 0.5f;
  int seed = 1;

 private:
  [[noreturn]] void Fail(const char* field, const std::string& message) const;

  int channels_ = 1;
  int sampleRate_ = 48000;
  std::vector<float> samples_;
};

}  // namespace engine
