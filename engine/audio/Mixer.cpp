#include "engine/audio/Mixer.h"

#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

namespace engine::audio {

namespace {

// Clip frames per output frame.
double Step(const AudioSource& s, const AudioClip& clip) {
  return static_cast<double>(clip.sampleRate()) / kSampleRate * static_cast<double>(s.pitch());
}

bool Playable(const AudioSource& s) {
  const AudioClip* clip = s.clip();
  return s.isPlaying() && clip && clip->frameCount() > 0;
}

}  // namespace

void Mixer::Clear(std::span<float> out) { std::fill(out.begin(), out.end(), 0.f); }

void Mixer::Add(AudioSource& source, Gains gains, std::span<float> out) {
  if (!Playable(source)) return;
  const AudioClip& clip = *source.clip();
  const float* data = clip.samples().data();
  const long long count = clip.frameCount();
  const double length = static_cast<double>(count);
  const bool stereo = clip.channels() == 2;
  const bool loop = source.loop();
  const double step = Step(source, clip);
  double pos = source.position();
  const std::size_t frames = out.size() / 2;
  for (std::size_t f = 0; f < frames; ++f) {
    if (pos >= length) {
      if (!loop) {
        source.Finished();
        return;
      }
      pos = std::fmod(pos, length);
    }
    const auto i = static_cast<long long>(pos);
    const float frac = static_cast<float>(pos - static_cast<double>(i));
    // The frame after the last is the first again when looping, silence otherwise.
    const long long j = i + 1 < count ? i + 1 : (loop ? 0 : -1);
    float l, r;
    if (stereo) {
      const float l0 = data[2 * i], r0 = data[2 * i + 1];
      const float l1 = j >= 0 ? data[2 * j] : 0.f, r1 = j >= 0 ? data[2 * j + 1] : 0.f;
      l = l0 + (l1 - l0) * frac;
      r = r0 + (r1 - r0) * frac;
    } else {
      const float s0 = data[i], s1 = j >= 0 ? data[j] : 0.f;
      l = r = s0 + (s1 - s0) * frac;
    }
    out[2 * f] += l * gains.left;
    out[2 * f + 1] += r * gains.right;
    pos += step;
  }
  if (pos >= length && !loop) {
    source.Finished();
    return;
  }
  source.SetPosition(loop && pos >= length ? std::fmod(pos, length) : pos);
}

void Mixer::Advance(AudioSource& source, std::size_t frames) {
  if (!Playable(source)) return;
  const AudioClip& clip = *source.clip();
  const double length = static_cast<double>(clip.frameCount());
  const double pos = source.position() + Step(source, clip) * static_cast<double>(frames);
  if (pos < length)
    source.SetPosition(pos);
  else if (source.loop())
    source.SetPosition(std::fmod(pos, length));
  else
    source.Finished();
}

}  // namespace engine::audio
