#include "engine/audio/Mixer.h"

#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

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

namespace {

// The one walk of a source through its clip over `frames` output frames: `frame(f, i, frac)` is
// called for each output frame f that lies between clip frames i and i + 1, `edge(f, i, frac)`
// for one at the clip's last frame (whose neighbour is the first again when looping, silence
// otherwise). The position wraps, ends and is stored the same way whatever the two do, so a mix
// that nothing hears moves the source exactly as one that is heard.
template <class Frame, class Edge>
void Walk(AudioSource& source, std::size_t frames, Frame frame, Edge edge) {
  if (!Playable(source)) return;
  const AudioClip& clip = *source.clip();
  const long long count = clip.frameCount();
  const double length = static_cast<double>(count);
  const bool loop = source.loop();
  const double step = Step(source, clip);
  double pos = source.position();
  std::size_t f = 0;
  while (f < frames) {
    if (pos >= length) {
      if (!loop) {
        source.Finished();
        return;
      }
      pos = std::fmod(pos, length);
    }
    // The run of frames whose next clip frame is still inside the clip: no wrap, no end.
    std::size_t run = frames - f;
    if (step > 0.0) run = std::min(run, static_cast<std::size_t>(std::max(0.0, std::ceil((length - 1.0 - pos) / step))));
    // Inside the run the position steps in 32.32 fixed point: whole frames and a fraction, no
    // float-to-integer conversion per frame.
    constexpr double kOne = 4294967296.0;
    std::uint64_t fp = static_cast<std::uint64_t>(pos * kOne);
    const auto fstep = static_cast<std::uint64_t>(step * kOne);
    const auto last = static_cast<std::uint64_t>(count - 1);
    std::size_t k = 0;
    for (; k < run; ++k) {
      const std::uint64_t i = fp >> 32;
      if (i >= last) break;  // rounding at the run's end: the edge frame below takes it
      frame(f + k, i, static_cast<float>(fp & 0xffffffffu) * (1.f / 4294967296.f));
      fp += fstep;
    }
    if (k > 0) pos = static_cast<double>(fp) / kOne;
    f += k;
    if (f >= frames || pos >= length) continue;
    const auto i = static_cast<long long>(pos);
    edge(f, i, static_cast<float>(pos - static_cast<double>(i)));
    pos += step;
    ++f;
  }
  if (pos >= length && !loop) {
    source.Finished();
    return;
  }
  source.SetPosition(loop && pos >= length ? std::fmod(pos, length) : pos);
}

}  // namespace

void Mixer::Add(AudioSource& source, Gains gains, std::span<float> out) {
  if (!Playable(source)) return;
  const AudioClip& clip = *source.clip();
  const float* data = clip.samples().data();
  const bool stereo = clip.channels() == 2;
  const bool loop = source.loop();
  float* o = out.data();
  Walk(
      source, out.size() / 2,
      [&](std::size_t f, std::uint64_t i, float frac) {
        if (stereo) {
          const float* p = data + 2 * i;
          o[2 * f] += (p[0] + (p[2] - p[0]) * frac) * gains.left;
          o[2 * f + 1] += (p[1] + (p[3] - p[1]) * frac) * gains.right;
        } else {
          const float v = data[i] + (data[i + 1] - data[i]) * frac;
          o[2 * f] += v * gains.left;
          o[2 * f + 1] += v * gains.right;
        }
      },
      [&](std::size_t f, long long i, float frac) {
        const float l0 = stereo ? data[2 * i] : data[i], r0 = stereo ? data[2 * i + 1] : l0;
        const float l1 = loop ? data[0] : 0.f, r1 = loop ? (stereo ? data[1] : data[0]) : 0.f;
        o[2 * f] += (l0 + (l1 - l0) * frac) * gains.left;
        o[2 * f + 1] += (r0 + (r1 - r0) * frac) * gains.right;
      });
}

void Mixer::Skip(AudioSource& source, std::size_t frames) {
  Walk(source, frames, [](std::size_t, std::uint64_t, float) {}, [](std::size_t, long long, float) {});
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
