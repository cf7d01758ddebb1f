#pragma once
// The mixer: the one place where sources advance through their clips. It adds each playing source
// into a buffer of float stereo frames at kSampleRate (linear interpolation between the clip's
// frames, the clip's rate and the source's pitch setting the step), wraps the ones that loop and
// stops the ones that reach their end. It allocates nothing.
#include <cstddef>
#include <span>

namespace engine {
class AudioSource;
}

namespace engine::audio {

inline constexpr int kSampleRate = 48000;

struct Gains {
  float left = 1.f, right = 1.f;
};

class Mixer {
 public:
  // Clears `out` (2 × frames floats, left then right) and leaves silence there.
  static void Clear(std::span<float> out);
  // Adds `frames` frames of the source at these gains into `out` and advances it; a source not
  // playing (or paused, or without a clip) is left as it is. `gains` already hold the source's
  // volume and the listener's.
  static void Add(AudioSource& source, Gains gains, std::span<float> out);
  // Advances the source by `frames` without adding anything (a silent mix still moves on).
  static void Advance(AudioSource& source, std::size_t frames);
  // Advances the source exactly as Add of `frames` frames would (the same position, wrap and end),
  // without reading or writing samples: a mix that nothing hears.
  static void Skip(AudioSource& source, std::size_t frames);
};

}  // namespace engine::audio
