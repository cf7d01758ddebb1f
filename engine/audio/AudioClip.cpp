/*
 * Turns a sound clip's content fields into interleaved float samples, either decoded from a file
 * or computed from synthesis settings. OnLoaded chooses the path: an empty `file` goes to
 * Synthesise, otherwise the file is read whole and handed to Decode with its lower-cased
 * extension. Both end with samples_, channels_ and sampleRate_ filled, the same three that
 * FromSamples sets directly. Each rejected input goes through Fail, which throws, so the lines
 * after a check may rely on what it tested.
 */
#include "engine/audio/AudioClip.h"

#include "engine/content/Content.h"
#include "engine/content/ContentError.h"
#include "engine/content/FieldTable.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <numbers>

// stb_vorbis's decoder lives in Vorbis.cpp (its one translation unit).
extern "C" int stb_vorbis_decode_memory(const unsigned char* mem, int len, int* channels, int* sample_rate, short** output);

namespace engine {

namespace {

constexpr float kMaxSeconds = 60.f;  // a synthesised clip's longest length
constexpr int kSynthRate = 48000;

// Puts little-endian bytes together one at a time, so the host's byte order and the alignment of
// `p` do not matter.
std::uint32_t U32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::uint16_t U16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

}  // namespace

const content::FieldTable& AudioClip::Fields() {
  using namespace content;
  static const auto table = FieldTable::Of<AudioClip>({
      HELI_FIELD(AudioClip, file),
      HELI_FIELD(AudioClip, wave),
      HELI_FIELD(AudioClip, duration),
      HELI_FIELD(AudioClip, frequency),
      HELI_FIELD(AudioClip, frequencyEnd),
      HELI_FIELD(AudioClip, notes),
      HELI_FIELD(AudioClip, noteSeconds),
      HELI_FIELD(AudioClip, attack),
      HELI_FIELD(AudioClip, release),
      HELI_FIELD(AudioClip, decay),
      HELI_FIELD(AudioClip, tremoloRate),
      HELI_FIELD(AudioClip, tremoloDepth),
      HELI_FIELD(AudioClip, vibratoRate),
      HELI_FIELD(AudioClip, vibratoDepth),
      HELI_FIELD(AudioClip, lowpass),
      HELI_FIELD(AudioClip, gain),
      HELI_FIELD(AudioClip, seed),
  });
  return table;
}

std::unique_ptr<AudioClip> AudioClip::FromSamples(std::vector<float> samples, int channels, int sampleRate) {
  auto c = std::make_unique<AudioClip>();
  c->channels_ = std::clamp(channels, 1, 2);
  c->sampleRate_ = std::max(1, sampleRate);
  c->samples_ = std::move(samples);
  // Cuts a trailing partial frame, so the size stays a multiple of the channel count: 5 samples in
  // stereo become 4.
  c->samples_.resize(c->samples_.size() - c->samples_.size() % static_cast<std::size_t>(c->channels_));
  return c;
}

// The error's location is the clip's own asset path; a message about the sound file has to carry
// that file's path itself, which is what `shown` is for.
void AudioClip::Fail(const char* field, const std::string& message) const {
  throw content::ContentError(content::ContentError::Format(content::DisplayPath(path()), {}, {}, field, message));
}

void AudioClip::OnLoaded() {
  if (file.empty()) {
    Synthesise();
    return;
  }
  std::string why;
  auto normal = content::NormalizeContentPath(file, &why);
  if (!normal) Fail("AudioClip.file", why);
  const std::string shown = content::DisplayPath(*normal);
  if (!content::ContentFileExists(*normal)) Fail("AudioClip.file", shown + ": no such file");
  std::ifstream in(content::ContentFile(*normal), std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A failed open sets failbit without eofbit and is caught here; reaching the end of the file is
  // not an error.
  if (!in && !in.eof()) Fail("AudioClip.file", shown + ": cannot be read");
  // The extension keeps its dot, and a path without one gives an empty string, which Decode
  // rejects as neither WAV nor OGG.
  const auto dot = normal->rfind('.');
  std::string ext = dot == std::string::npos ? "" : normal->substr(dot);
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
  Decode(bytes, ext, shown);
}

void AudioClip::Decode(std::string_view bytes, std::string_view extension, const std::string& shown) {
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  if (extension == ".ogg") {
    int ch = 0, rate = 0;
    short* out = nullptr;
    // The length parameter is an int, hence the cap. The library allocates `out` with malloc and
    // leaves it to the caller, so it is freed both on success and before Fail throws.
    const int frames = stb_vorbis_decode_memory(b, static_cast<int>(std::min<std::size_t>(n, 0x7fffffff)), &ch, &rate, &out);
    if (frames <= 0 || !out || ch < 1 || rate <= 0) {
      std::free(out);
      Fail("AudioClip.file", shown + ": not a readable OGG Vorbis file");
    }
    // Of a file with more than two channels the first two are kept and the others dropped, not
    // mixed in; the read index still steps by the full `ch`.
    const int keep = std::min(ch, 2);
    samples_.resize(static_cast<std::size_t>(frames) * static_cast<std::size_t>(keep));
    for (int f = 0; f < frames; ++f)
      for (int c = 0; c < keep; ++c)
        samples_[static_cast<std::size_t>(f * keep + c)] = static_cast<float>(out[f * ch + c]) / 32768.f;
    std::free(out);
    channels_ = keep;
    sampleRate_ = rate;
    return;
  }
  if (extension != ".wav") Fail("AudioClip.file", shown + ": not a WAV or OGG file");
  // Never returns, because Fail throws; the parsing below depends on that after each check.
  auto bad = [&](const std::string& why) { Fail("AudioClip.file", shown + ": not a readable WAV file (" + why + ")"); };
  if (n < 12 || std::memcmp(b, "RIFF", 4) != 0 || std::memcmp(b + 8, "WAVE", 4) != 0) bad("no RIFF/WAVE header");
  int format = 0, ch = 0, rate = 0, bits = 0;
  const unsigned char* data = nullptr;
  std::size_t dataSize = 0;
  // Walks the chunks after the 12-byte RIFF header, each a 4-byte id and a 4-byte size before its
  // body. Unknown chunks are skipped, and fmt and data may come in either order because samples
  // are converted only after the walk.
  for (std::size_t at = 12; at + 8 <= n;) {
    const std::uint32_t size = U32(b + at + 4);
    const std::size_t body = at + 8;
    // Compared with the bytes that remain instead of adding to `at`, so a huge size cannot wrap
    // around; the loop condition guarantees body <= n.
    if (size > n - body) bad("a chunk runs past the end of the file");
    if (std::memcmp(b + at, "fmt ", 4) == 0 && size >= 16) {
      format = U16(b + body);
      ch = U16(b + body + 2);
      rate = static_cast<int>(U32(b + body + 4));
      bits = U16(b + body + 14);
      if (format == 0xFFFE && size >= 26) format = U16(b + body + 24);  // WAVE_FORMAT_EXTENSIBLE's sub-format
    } else if (std::memcmp(b + at, "data", 4) == 0) {
      data = b + body;
      dataSize = size;
    }
    // Chunk bodies are padded to an even length, and the size leaves the pad byte out: a size of 5
    // advances by 6.
    at = body + size + (size & 1u);
  }
  if (format == 0) bad("no fmt chunk");
  if (!data) bad("no data chunk");
  const bool pcm = format == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
  const bool flt = format == 3 && bits == 32;
  if (!pcm && !flt) bad("sample format " + std::to_string(format) + "/" + std::to_string(bits) + " bits is not PCM or float");
  if (ch < 1 || ch > 8 || rate < 1000 || rate > 384000) bad("unsupported channel count or rate");
  // Not zero, since the checks above leave at least one channel and 8 bits. An incomplete last
  // frame is dropped: 10 data bytes of 16-bit stereo make 2 frames of 4 bytes.
  const std::size_t frameBytes = static_cast<std::size_t>(ch) * static_cast<std::size_t>(bits / 8);
  const std::size_t frames = dataSize / frameBytes;
  const int keep = std::min(ch, 2);
  samples_.resize(frames * static_cast<std::size_t>(keep));
  for (std::size_t f = 0; f < frames; ++f)
    for (int c = 0; c < keep; ++c) {
      const unsigned char* s = data + f * frameBytes + static_cast<std::size_t>(c) * static_cast<std::size_t>(bits / 8);
      float v = 0.f;
      if (flt) {
        std::uint32_t u = U32(s);
        std::memcpy(&v, &u, 4);
        // NaN would pass through the clamp below and reach the mix, so non-finite samples become
        // silence.
        if (!std::isfinite(v)) v = 0.f;
      } else if (bits == 8) {
        // 8-bit WAV samples are unsigned with silence at 128: 0 gives -1 and 192 gives 0.5.
        v = (static_cast<float>(s[0]) - 128.f) / 128.f;
      } else if (bits == 16) {
        v = static_cast<float>(static_cast<std::int16_t>(U16(s))) / 32768.f;
      } else if (bits == 24) {
        // The three bytes go into the top of the 32-bit word, so the sample's sign bit becomes the
        // word's, and the 32-bit divisor fits: 0x400000 gives 0.5.
        const std::int32_t x = static_cast<std::int32_t>(static_cast<std::uint32_t>(s[0]) << 8 |
                                                         static_cast<std::uint32_t>(s[1]) << 16 |
                                                         static_cast<std::uint32_t>(s[2]) << 24);
        v = static_cast<float>(x) / 2147483648.f;
      } else {
        v = static_cast<float>(static_cast<std::int32_t>(U32(s))) / 2147483648.f;
      }
      samples_[f * static_cast<std::size_t>(keep) + static_cast<std::size_t>(c)] = std::clamp(v, -1.f, 1.f);
    }
  channels_ = keep;
  sampleRate_ = rate;
}

// Builds a mono clip sample by sample: oscillator, then low-pass filter, then envelope and gain.
// All parameters are checked before anything is allocated or divided.
void AudioClip::Synthesise() {
  enum class Wave { Sine, Square, Saw, Triangle, Noise } w{};
  if (wave == "sine") w = Wave::Sine;
  else if (wave == "square") w = Wave::Square;
  else if (wave == "saw") w = Wave::Saw;
  else if (wave == "triangle") w = Wave::Triangle;
  else if (wave == "noise") w = Wave::Noise;
  else Fail("AudioClip.wave", "unknown wave \"" + wave + "\" (sine, square, saw, triangle, noise)");
  auto finite = [](float v) { return std::isfinite(v); };
  for (float v : {duration, frequency, frequencyEnd, noteSeconds, attack, release, decay, tremoloRate, tremoloDepth,
                  vibratoRate, vibratoDepth, lowpass, gain})
    if (!finite(v) || v < 0.f) Fail("AudioClip", "synthesis parameters must be finite and not negative");
  for (float v : notes)
    if (!finite(v) || v < 0.f) Fail("AudioClip.notes", "notes must be finite frequencies, not negative");
  const float total = notes.empty() ? duration : noteSeconds * static_cast<float>(notes.size());
  // Written as !(total > 0) so that NaN fails too. It also rejects notes with a noteSeconds of 0,
  // which is divided by below, and limits the buffer to 60 × 48000 = 2,880,000 samples.
  if (!(total > 0.f) || total > kMaxSeconds) Fail("AudioClip.duration", "a synthesised clip lasts more than 0 and at most 60 s");

  channels_ = 1;
  sampleRate_ = kSynthRate;
  const auto frames = static_cast<std::size_t>(std::lround(total * kSynthRate));
  samples_.assign(frames, 0.f);
  // The same seed gives the same noise. The added 1 matters for seed 0: an xorshift state of 0
  // would stay 0 for good.
  std::uint32_t rng = static_cast<std::uint32_t>(seed) * 2654435761u + 1u;
  double phase = 0.0;
  float filtered = 0.f;
  // The one-pole filter's step per sample: a lowpass of 900 Hz gives about 0.11, so the output
  // moves 11% of the way to the input each time; 1 lets the wave through unfiltered.
  const float alpha = lowpass > 0.f ? 1.f - std::exp(-2.f * std::numbers::pi_v<float> * lowpass / kSynthRate) : 1.f;
  const float noteLen = notes.empty() ? total : noteSeconds;
  for (std::size_t i = 0; i < frames; ++i) {
    const float t = static_cast<float>(i) / kSynthRate;
    // With noteSeconds 0.15, t = 0.2 falls in note 1 at tn = 0.05. The min keeps rounding at the
    // clip's end from indexing past the last note.
    const std::size_t note = notes.empty() ? 0 : std::min(notes.size() - 1, static_cast<std::size_t>(t / noteSeconds));
    const float tn = t - static_cast<float>(note) * noteLen;  // time in the note
    float f = notes.empty() ? frequency : notes[note];
    // Equal times give equal ratios: from 440 to 880 Hz the halfway point is about 622 Hz. Both
    // ends must be above 0 for the ratio to mean anything; notes turn the sweep off.
    if (notes.empty() && frequencyEnd > 0.f && frequency > 0.f) f = frequency * std::pow(frequencyEnd / frequency, t / total);
    if (vibratoDepth > 0.f) f *= 1.f + vibratoDepth * std::sin(2.f * std::numbers::pi_v<float> * vibratoRate * t);
    // The phase, in cycles, is accumulated instead of computed from t, so a sweep, vibrato or new
    // note changes the pitch without a jump in the wave.
    phase += static_cast<double>(f) / kSynthRate;
    phase -= std::floor(phase);
    const float p = static_cast<float>(phase);
    float s = 0.f;
    switch (w) {
      case Wave::Sine: s = std::sin(2.f * std::numbers::pi_v<float> * p); break;
      case Wave::Square: s = p < 0.5f ? 1.f : -1.f; break;
      case Wave::Saw: s = 2.f * p - 1.f; break;
      case Wave::Triangle: s = 1.f - 4.f * std::abs(p - 0.5f); break;
      case Wave::Noise:
        // Steps the generator once per sample, so frequency, notes and vibrato have no effect on
        // noise; the result is scaled from the 32-bit range to -1..1.
        rng ^= rng << 13;
        rng ^= rng >> 17;
        rng ^= rng << 5;
        s = static_cast<float>(rng) / 2147483648.f - 1.f;
        break;
    }
    filtered += alpha * (s - filtered);
    float env = 1.f;
    if (attack > 0.f && tn < attack) env = tn / attack;
    else if (decay > 0.f) env = std::exp(-decay * (tn - attack));
    // Multiplies whatever the attack and decay gave, so the ramps may overlap in a short note.
    // With a 0.15 s note and a release of 0.02, tn = 0.14 is halved.
    if (release > 0.f && noteLen - tn < release) env *= std::max(0.f, (noteLen - tn) / release);
    // Swings the level between 1 and 1 - tremoloDepth: a depth of 0.7 dips to 0.3. It follows clip
    // time, so it runs on across notes.
    if (tremoloDepth > 0.f)
      env *= 1.f - tremoloDepth * 0.5f * (1.f + std::sin(2.f * std::numbers::pi_v<float> * tremoloRate * t));
    samples_[i] = std::clamp(filtered * env * gain, -1.f, 1.f);
  }
}

}  // namespace engine
