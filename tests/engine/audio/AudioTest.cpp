// The audio layer: the mixer's arithmetic (pitch, loops, volume, stops) as a table; clips read from
// WAV bytes, refused when damaged with the file named, and synthesised from parameters; the world's
// audio system mixing by unscaled frame time, muted or paused by the listener; and the app's
// --audio-out file, its refusals and a damaged clip in a scene (exit codes 1 and 2).
#include "engine/app/App.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/Mixer.h"
#include "engine/content/Content.h"
#include "engine/content/ContentError.h"
#include "engine/content/Registry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/PlayerPrefs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <numeric>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace engine;

namespace {

// Each test leaves the listener's globals as it found them.
struct ListenerReset {
  // Runs even when an ASSERT leaves the test early. It writes the fixed values 1 and false, not
  // saved ones, so it counts on those being the state a test starts from.
  ~ListenerReset() {
    AudioListener::SetVolume(1.f);
    AudioListener::SetPause(false);
  }
};

// A source on an object of its own, not in any world's system (the mixer is driven directly).
struct Rig {
  World world;
  std::unique_ptr<AudioClip> clip;
  // Borrowed: the component belongs to its GameObject inside `world`, so the pointer is good for
  // as long as the Rig lives.
  AudioSource* source = nullptr;
  Rig(std::vector<float> samples, int channels, int rate) {
    clip = AudioClip::FromSamples(std::move(samples), channels, rate);
    source = &world.CreateGameObject("S").AddComponent<AudioSource>();
    source->SetClip(clip.get());
  }
};

// Sample i holds 0.1 × i, so a mixed value tells which clip position was read: 0.2 means frame 2,
// and 0.05 means position 0.5, halfway between frames 0 and 1.
std::vector<float> Ramp(int n) {
  std::vector<float> v(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) v[static_cast<std::size_t>(i)] = 0.1f * static_cast<float>(i);
  return v;
}

// Each row makes one Mixer::Add call on a fresh source, then checks the output and where the
// source stands. The position moves by pitch × clip rate / 48000 per output frame, so a 24 kHz
// clip at pitch 1 steps 0.5 and stands at 1.5 after three frames.
TEST(MixerTest, PitchLoopVolumeAndStopAsATable) {
  struct Case {
    const char* name;
    std::vector<float> clip;
    int rate;
    float pitch, volume;
    bool loop, play, pause;
    std::size_t frames;
    std::vector<float> left;  // expected left channel (right equals it: mono clips)
    bool playingAfter;
    // In clip frames, not output frames: three output frames at pitch 2 leave it at 6. It is back
    // at 0 once an unlooped clip has run out.
    double positionAfter;
  };
  // In the pitch 3 row the four-frame loop is read at 0, 3 and 6 − 4 = 2, and the next step, 5 − 4
  // = 1, is the position left behind. A source at pitch 0 still counts as playing while a paused
  // one does not, though neither moves.
  const Case cases[] = {
      {"plain", Ramp(8), 48000, 1.f, 1.f, false, true, false, 3, {0.f, .1f, .2f}, true, 3.0},
      {"volume halves", Ramp(8), 48000, 1.f, .5f, false, true, false, 3, {0.f, .05f, .1f}, true, 3.0},
      {"pitch 2 skips every other frame", Ramp(8), 48000, 2.f, 1.f, false, true, false, 3, {0.f, .2f, .4f}, true, 6.0},
      {"pitch 0.5 interpolates", Ramp(8), 48000, .5f, 1.f, false, true, false, 3, {0.f, .05f, .1f}, true, 1.5},
      {"a 24 kHz clip steps half a frame", Ramp(8), 24000, 1.f, 1.f, false, true, false, 3, {0.f, .05f, .1f}, true, 1.5},
      {"the end stops it and leaves silence", Ramp(4), 48000, 1.f, 1.f, false, true, false, 6, {0.f, .1f, .2f, .3f, 0.f, 0.f}, false, 0.0},
      {"a loop wraps to the start", Ramp(4), 48000, 1.f, 1.f, true, true, false, 6, {0.f, .1f, .2f, .3f, 0.f, .1f}, true, 2.0},
      {"a loop at pitch 3 wraps mid-step", Ramp(4), 48000, 3.f, 1.f, true, true, false, 3, {0.f, .3f, .2f}, true, 1.0},
      {"pitch 0 holds still", Ramp(4), 48000, 0.f, 1.f, false, true, false, 3, {0.f, 0.f, 0.f}, true, 0.0},
      {"never played adds nothing", Ramp(4), 48000, 1.f, 1.f, false, false, false, 3, {0.f, 0.f, 0.f}, false, 0.0},
      {"paused adds nothing and keeps its place", Ramp(4), 48000, 1.f, 1.f, false, true, true, 3, {0.f, 0.f, 0.f}, false, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig(c.clip, 1, c.rate);
    AudioSource& s = *rig.source;
    s.SetPitch(c.pitch);
    s.SetLoop(c.loop);
    if (c.play) s.Play();
    if (c.pause) s.Pause();
    // Interleaved left and right, so two floats per frame. It starts at zero because Add sums into
    // what the buffer already holds.
    std::vector<float> out(2 * c.frames, 0.f);
    // The row's volume goes in as the left and right gains; the source's own volume is left alone.
    audio::Mixer::Add(s, {c.volume, c.volume}, out);
    for (std::size_t f = 0; f < c.frames; ++f) {
      EXPECT_NEAR(out[2 * f], c.left[f], 1e-5f) << "frame " << f;
      EXPECT_FLOAT_EQ(out[2 * f + 1], out[2 * f]) << "frame " << f;
    }
    EXPECT_EQ(s.isPlaying(), c.playingAfter);
    EXPECT_NEAR(s.position(), c.positionAfter, 1e-9);
  }
}

TEST(MixerTest, StereoClipsKeepTheirSidesAndSourcesAddUp) {
  Rig a({1.f, -1.f, 1.f, -1.f}, 2, 48000);
  Rig b(std::vector<float>(4, 0.25f), 1, 48000);
  a.source->Play();
  b.source->Play();
  std::vector<float> out(4, 0.f);
  audio::Mixer::Add(*a.source, {0.5f, 1.f}, out);
  audio::Mixer::Add(*b.source, {1.f, 1.f}, out);
  // Left is 1 × 0.5 + 0.25 = 0.75 and right is −1 × 1 + 0.25 = −0.75. Swapped sides, swapped gains
  // or a second Add that overwrote the first would each give other numbers.
  EXPECT_FLOAT_EQ(out[0], 0.75f);
  EXPECT_FLOAT_EQ(out[1], -0.75f);
  // Advance moves as Add would, without sound.
  Rig c(Ramp(10), 1, 48000);
  c.source->SetPitch(1.5f);
  c.source->Play();
  audio::Mixer::Advance(*c.source, 4);
  EXPECT_DOUBLE_EQ(c.source->position(), 6.0);
  // Another four steps of 1.5 would reach 12, past the ten frames of a clip that does not loop, so
  // the source stops.
  audio::Mixer::Advance(*c.source, 4);
  EXPECT_FALSE(c.source->isPlaying());
}

// --- clips ---

std::string Wav(int channels, int rate, int bits, const std::vector<std::int32_t>& samples, int format = 1) {
  // Builds a WAV file with the plain 44-byte header: format fields from byte 20, the "data" tag at
  // 36, its size at 40 and the samples from 44. The damaged-file test cuts and patches the result
  // at these offsets, so an extra chunk here would shift what those cases break.
  const auto bytesPer = static_cast<std::uint32_t>(bits / 8);
  const auto data = static_cast<std::uint32_t>(samples.size()) * bytesPer;
  std::string s;
  // WAV numbers are little-endian, so the low byte goes first whatever the host's byte order.
  auto u32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>(v >> (8 * i)));
  };
  auto u16 = [&](std::uint32_t v) {
    s.push_back(static_cast<char>(v));
    s.push_back(static_cast<char>(v >> 8));
  };
  s += "RIFF";
  // The RIFF size leaves out the first 8 bytes, the tag and the size itself: 44 − 8 = 36, plus the
  // samples.
  u32(36 + data);
  s += "WAVEfmt ";
  u32(16);
  u16(static_cast<std::uint32_t>(format));
  u16(static_cast<std::uint32_t>(channels));
  u32(static_cast<std::uint32_t>(rate));
  // Bytes per second, then bytes per frame on the next line: 22050 Hz stereo at 16 bits gives
  // 88200 and 4.
  u32(static_cast<std::uint32_t>(rate) * static_cast<std::uint32_t>(channels) * bytesPer);
  u16(static_cast<std::uint32_t>(channels) * bytesPer);
  u16(static_cast<std::uint32_t>(bits));
  s += "data";
  u32(data);
  // Keeps the low bytes of each value, lowest first: −16384 at 16 bits becomes 00 C0.
  for (std::int32_t v : samples)
    for (std::uint32_t i = 0; i < bytesPer; ++i) s.push_back(static_cast<char>(static_cast<std::uint32_t>(v) >> (8 * i)));
  return s;
}

TEST(AudioClipTest, WavFilesOfEachSampleSizeDecode) {
  AudioClip c16;
  c16.Decode(Wav(2, 22050, 16, {16384, -16384, 32767, -32768}), ".wav", "x.wav");
  EXPECT_EQ(c16.channels(), 2);
  EXPECT_EQ(c16.sampleRate(), 22050);
  // ASSERT, because the lines below index the samples and would read past the end of a short
  // result.
  ASSERT_EQ(c16.frameCount(), 2);
  EXPECT_FLOAT_EQ(c16.samples()[0], 0.5f);
  EXPECT_FLOAT_EQ(c16.samples()[1], -0.5f);
  EXPECT_FLOAT_EQ(c16.samples()[3], -1.f);
  AudioClip c8;
  // Eight-bit WAV samples are unsigned around 128: 192 is (192 − 128) / 128 = 0.5, and 0 is −1.
  c8.Decode(Wav(1, 8000, 8, {128, 192, 0}), ".wav", "x.wav");
  ASSERT_EQ(c8.frameCount(), 3);
  EXPECT_FLOAT_EQ(c8.samples()[1], 0.5f);
  EXPECT_FLOAT_EQ(c8.samples()[2], -1.f);
  // Four channels keep their first two.
  AudioClip c4;
  // Eight samples over four channels are two frames, and dropping channels must not change that
  // count.
  c4.Decode(Wav(4, 48000, 16, {1, 2, 3, 4, 5, 6, 7, 8}), ".wav", "x.wav");
  EXPECT_EQ(c4.channels(), 2);
  EXPECT_EQ(c4.frameCount(), 2);
}

// A real OGG Vorbis file (a quarter second of a 440 Hz tone at 22,050 Hz, made with oggenc): its
// rate, length and pitch come through the decoder.
TEST(AudioClipTest, OggVorbisFilesDecode) {
  std::ifstream in(fs::path(HELI_SOURCE_DIR) / "tests/engine/audio/data/tone-440.ogg", std::ios::binary);
  // The inner parentheses stop the line from being parsed as a function declaration.
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A file that cannot be opened reads as empty, so a missing data file fails here and not as a
  // decoder error.
  ASSERT_FALSE(bytes.empty());
  AudioClip clip;
  clip.Decode(bytes, ".ogg", "tone-440.ogg");
  EXPECT_EQ(clip.channels(), 1);
  EXPECT_EQ(clip.sampleRate(), 22050);
  EXPECT_NEAR(clip.length(), 0.25, 0.01);
  // Rising zero crossings over the middle of the clip give the tone's pitch.
  const std::vector<float>& s = clip.samples();
  const std::size_t from = s.size() / 4, to = 3 * s.size() / 4;
  int crossings = 0;
  float peak = 0.f;
  for (std::size_t i = from + 1; i < to; ++i) {
    // Adds 1 when the wave goes from below zero to zero or above. A sine does so once a period, so
    // crossings per second are its frequency.
    crossings += s[i - 1] < 0.f && s[i] >= 0.f;
    peak = std::max(peak, std::abs(s[i]));
  }
  const double seconds = static_cast<double>(to - from) / 22050.0;
  // An eighth of a second holds about 55 periods, and one crossing more or less moves the result
  // by 8 Hz, which the tolerance of 15 absorbs.
  EXPECT_NEAR(crossings / seconds, 440.0, 15.0);
  EXPECT_NEAR(peak, 16000.f / 32768.f, 0.1f);
}

TEST(AudioClipTest, DamagedFilesAreOneContentErrorNamingTheFile) {
  const std::string good = Wav(1, 48000, 16, {1, 2, 3});
  struct Case {
    const char* name;
    std::string bytes, ext, reason;
  };
  std::string longChunk = good;
  // Byte 40 is the low byte of the data size: 6 becomes 127, with six bytes left in the file.
  longChunk[40] = '\x7f';  // the data chunk claims more bytes than the file has
  // The cuts follow Wav's layout: 30 bytes end inside the format fields, which run from 20 to 36,
  // and 36 bytes keep those whole but drop the data chunk. The last row passes good WAV bytes as
  // ".mp3", so the extension alone decides the refusal.
  const Case cases[] = {
      {"empty", "", ".wav", "no RIFF/WAVE header"},
      {"not RIFF", "hello world, not a wave", ".wav", "no RIFF/WAVE header"},
      {"cut in the header", good.substr(0, 30), ".wav", "runs past the end"},
      {"a chunk past the end", longChunk, ".wav", "runs past the end"},
      {"no data chunk", good.substr(0, 36), ".wav", "no data chunk"},
      {"compressed", Wav(1, 48000, 16, {1}, 2), ".wav", "is not PCM or float"},
      {"no channels", Wav(0, 48000, 16, {}), ".wav", "unsupported channel count"},
      {"garbage ogg", "OggS but not really a vorbis stream at all", ".ogg", "not a readable OGG Vorbis file"},
      {"other kind", good, ".mp3", "not a WAV or OGG file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AudioClip clip;
    try {
      clip.Decode(c.bytes, c.ext, "content/sounds/Bad" + c.ext);
      ADD_FAILURE() << "decoded";
    } catch (const content::ContentError& e) {
      const std::string m = e.what();
      EXPECT_NE(m.find("content/sounds/Bad" + c.ext), std::string::npos) << m;
      EXPECT_NE(m.find(c.reason), std::string::npos) << m;
    }
  }
}

TEST(AudioClipTest, SynthesisFollowsItsParameters) {
  AudioClip tone;
  tone.wave = "square";
  tone.duration = 0.5f;
  tone.frequency = 100.f;
  // Without attack and release the wave starts at full level, which the check of sample 100 needs:
  // it lies in the first half period of 240 frames.
  tone.attack = tone.release = 0.f;
  tone.gain = 0.5f;
  tone.Synthesise();
  EXPECT_EQ(tone.sampleRate(), 48000);
  EXPECT_EQ(tone.frameCount(), 24000);
  // A 100 Hz square: 480 frames a period, 240 high and 240 low, at ±gain.
  int changes = 0;
  for (std::size_t i = 1; i < tone.samples().size(); ++i) changes += (tone.samples()[i] > 0) != (tone.samples()[i - 1] > 0);
  EXPECT_NEAR(changes, 100, 2);
  EXPECT_NEAR(std::abs(tone.samples()[100]), 0.5f, 1e-6f);

  AudioClip notes;
  notes.notes = {440.f, 880.f, 660.f};
  // Three notes of 0.1 s at 48000 Hz make 14400 frames; the length comes from the notes, with
  // `duration` left at its default.
  notes.noteSeconds = 0.1f;
  notes.Synthesise();
  EXPECT_EQ(notes.frameCount(), 14400);

  // Two clips made one after the other: a generator that carried its state from the first to the
  // second would make them differ.
  AudioClip noise1, noise2;
  noise1.wave = noise2.wave = "noise";
  noise1.duration = noise2.duration = 0.1f;
  noise1.Synthesise();
  noise2.Synthesise();
  EXPECT_EQ(noise1.samples(), noise2.samples());  // the same seed, the same sound

  struct Bad {
    const char* name;
    void (*set)(AudioClip&);
    const char* reason;
  };
  // The rows that test another field also set a duration of 1, so that the length check is not
  // what refuses them.
  const Bad bad[] = {
      {"unknown wave", [](AudioClip& c) { c.wave = "bell"; c.duration = 1; }, "unknown wave \"bell\""},
      {"no length", [](AudioClip& c) { c.duration = 0; }, "lasts more than 0"},
      {"too long", [](AudioClip& c) { c.duration = 3600; }, "at most 60 s"},
      {"negative", [](AudioClip& c) { c.duration = 1; c.decay = -1; }, "finite and not negative"},
      {"not finite", [](AudioClip& c) { c.duration = 1; c.lowpass = NAN; }, "finite and not negative"},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.name);
    AudioClip c;
    b.set(c);
    try {
      c.Synthesise();
      ADD_FAILURE() << "made";
    } catch (const content::ContentError& e) {
      EXPECT_NE(std::string(e.what()).find(b.reason), std::string::npos) << e.what();
    }
  }
}

// --- the world's system ---

struct Counter : audio::AudioSink {
  std::size_t frames = 0;
  // Highest absolute sample of either channel so far. It never falls by itself, so a test for
  // silence has to start from a new Counter.
  float peak = 0.f;
  void Write(std::span<const float> stereo) override {
    frames += stereo.size() / 2;
    for (float x : stereo) peak = std::max(peak, std::abs(x));
  }
};

// A world with no output skips the mixing, and its sources still stand exactly where a mixed world's
// do, frame for frame: looping or ending inside a frame, mono or stereo, at other rates and pitches.
TEST(AudioSystemTest, WithoutAnOutputSourcesMoveOnExactlyAsAMixMovesThem) {
  ListenerReset reset;
  struct Case {
    const char* name;
    int channels, rate, frames;
    float pitch;
    bool loop;
  };
  // Twenty frames of 1/60 s are about 16000 output frames, 800 each. The 2000-frame clip ends
  // halfway into the third. The slow one moves 0.61 × 22050 / 48000 ≈ 0.28 clip frames a step and
  // needs about 3212 steps, so it ends early in the fifth. The one-frame loop wraps at each step.
  const std::vector<Case> cases = {
      {"LoopingMono", 1, 48000, 1000, 1.f, true},
      {"EndingMono", 1, 48000, 2000, 1.f, false},
      {"LoopingStereoAtAnotherRateAndPitch", 2, 44100, 1500, 1.37f, true},
      {"EndingSlowly", 2, 22050, 900, 0.61f, false},
      {"OneFrameLooping", 1, 48000, 1, 1.f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Shared by both worlds and declared before them, so it outlives the sources that point at it.
    auto clip = AudioClip::FromSamples(std::vector<float>(static_cast<size_t>(c.frames * c.channels), 0.25f), c.channels,
                                       c.rate);
    World heard, unheard;
    audio::Install(heard);
    audio::Install(unheard);
    Counter sink;
    // The sink is what sets the two worlds apart: `unheard` gets none.
    heard.GetSubsystem<audio::AudioSystem>()->AddSink(&sink);
    AudioSource* sources[2];
    World* worlds[2] = {&heard, &unheard};
    for (int w = 0; w < 2; ++w) {
      auto& s = worlds[w]->CreateGameObject("S").AddComponent<AudioSource>();
      s.SetClip(clip.get());
      s.SetLoop(c.loop);
      s.SetPitch(c.pitch);
      s.Play();
      sources[w] = &s;
    }
    for (int i = 0; i < 20; ++i) {
      heard.RunFrame(1.f / 60.f);
      unheard.RunFrame(1.f / 60.f);
      ASSERT_EQ(sources[0]->isPlaying(), sources[1]->isPlaying()) << "frame " << i;
      // Exact equality, no tolerance: the path without a sink has to round just as the mixing path
      // does.
      ASSERT_EQ(sources[0]->position(), sources[1]->position()) << "frame " << i;
    }
    // Guards the comparison: had the first world mixed nothing either, the two would agree without
    // proving anything.
    EXPECT_GT(sink.frames, 0u);
    EXPECT_EQ(sources[0]->isPlaying(), c.loop);
  }
}

TEST(AudioSystemTest, MixesByUnscaledFrameTimeAndTheListenerMutesOrPauses) {
  ListenerReset reset;
  World world;
  audio::Install(world);
  auto* system = world.GetSubsystem<audio::AudioSystem>();
  ASSERT_NE(system, nullptr);
  Counter sink;
  system->AddSink(&sink);
  auto clip = AudioClip::FromSamples(std::vector<float>(48000, 0.5f), 1, 48000);
  auto& s = world.CreateGameObject("S").AddComponent<AudioSource>();
  s.SetClip(clip.get());
  s.SetLoop(true);
  s.Play();
  // A mix by scaled time would give 12000 frames here, not 48000.
  world.time().timeScale = 0.25f;
  // 60 frames of 1/60 s: one second of sound whatever the time scale, the fractions carried.
  for (int i = 0; i < 60; ++i) world.RunFrame(1.f / 60.f);
  EXPECT_NEAR(static_cast<double>(sink.frames), 48000.0, 1.0);
  EXPECT_FLOAT_EQ(sink.peak, 0.5f);

  // Muted: silence, and the source still moves on.
  AudioListener::SetVolume(0.f);
  // Assigned in place, so the address given to AddSink stays the same while the count and peak
  // start over.
  sink = Counter{};
  const double before = s.position();
  for (int i = 0; i < 6; ++i) world.RunFrame(1.f / 60.f);
  EXPECT_EQ(sink.peak, 0.f);
  // The loop may have wrapped meanwhile, so the difference is taken modulo the clip: from 47000 to
  // 3800 is −43200, plus 48000 is 4800, a tenth of a second.
  EXPECT_NEAR(std::fmod(s.position() - before + 48000.0, 48000.0), 4800.0, 1.0);

  // Paused: silence, and the source stands where it was.
  AudioListener::SetVolume(1.f);
  // The volume goes back to 1 first, so the silence below comes from the pause alone.
  AudioListener::SetPause(true);
  const double held = s.position();
  for (int i = 0; i < 6; ++i) world.RunFrame(1.f / 60.f);
  EXPECT_EQ(sink.peak, 0.f);
  EXPECT_DOUBLE_EQ(s.position(), held);

  // A disabled source leaves the mix.
  AudioListener::SetPause(false);
  s.SetEnabled(false);
  // Checked with no frame in between: disabling takes the source off the list at once.
  EXPECT_TRUE(system->sources().empty());
  // The sink is a local destroyed before `world`, so the system must not keep its address.
  system->RemoveSink(&sink);
}

// --- the app ---

struct AudioAppTest : ::testing::Test {
  fs::path dir;
  ListenerReset reset;
  void SetUp() override {
    // The process id and test name keep tests that run side by side out of each other's files.
    dir = fs::temp_directory_path() / ("heli-audio-test-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir / "content/scenes");
    Write("content/project.json", R"({ "scenes": ["scenes/a.json"] })");
    Write("content/sounds/Beep.json",
          R"({ "type": "engine::AudioClip", "fields": { "wave": "sine", "frequency": 440, "duration": 0.25, "gain": 0.5 } })");
    Write("content/scenes/a.json", R"({ "objects": [
      { "name": "Cam", "tag": "MainCamera", "components": [ { "type": "Camera" }, { "type": "AudioListener" } ] },
      { "name": "Beep", "components": [ { "type": "AudioSource", "clip": { "asset": "sounds/Beep.json" } } ] } ] })");
    content::SetContentRoot(dir / "content");
    content::ResetContentCaches();
    RegisterEngineTypes();
    PlayerPrefs::Close();
  }
  void TearDown() override {
    PlayerPrefs::Close();
    // The root goes back to the repository's content before the folder it pointed at is deleted.
    content::SetContentRoot(fs::path(HELI_SOURCE_DIR) / "content");
    content::ResetContentCaches();
    // The overload with an error code does not throw when the clean-up fails.
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  // Paths are relative to the test's folder, and an existing file is overwritten. The unnamed
  // stream closes at the end of its statement, so the text is complete before an App reads it.
  void Write(const std::string& file, const std::string& text) {
    fs::create_directories((dir / file).parent_path());
    std::ofstream(dir / file, std::ios::binary) << text;
  }
  AppOptions Headless(int frames = 60) {
    AppOptions o;
    o.headless = true;
    o.frames = frames;
    o.dataDir = (dir / "data").string();
    return o;
  }
  // Gives an empty vector for a header it does not accept, so callers check the size before they
  // index. It expects the samples right after a 44-byte header.
  static std::vector<std::int16_t> ReadWav(const fs::path& file, int* channels = nullptr) {
    std::ifstream in(file, std::ios::binary);
    std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (b.size() < 44 || b.compare(0, 4, "RIFF") != 0 || b.compare(36, 4, "data") != 0) return {};
    if (channels) *channels = static_cast<unsigned char>(b[22]);
    std::uint32_t size = 0;
    std::memcpy(&size, b.data() + 40, 4);
    // The size in the header must match the bytes that follow, which catches a header not
    // completed after the samples were written.
    if (size != b.size() - 44) return {};
    std::vector<std::int16_t> s(size / 2);
    std::memcpy(s.data(), b.data() + 44, size);
    return s;
  }
};

TEST_F(AudioAppTest, AudioOutWritesTheMixOfTheRun) {
  AppOptions o = Headless(60);  // one second
  o.audioOut = (dir / "out.wav").string();
  App app(o);
  ASSERT_EQ(app.Run(), 0);
  int channels = 0;
  const auto s = ReadWav(dir / "out.wav", &channels);
  EXPECT_EQ(channels, 2);
  ASSERT_NEAR(static_cast<double>(s.size()), 2 * 48000.0, 4.0);
  // The quarter second beep plays on awake, then silence.
  auto peak = [&](double from, double to) {
    int p = 0;
    // 48000 frames of two samples are 96000 values a second, so 0.24 s is index 23040.
    for (auto i = static_cast<std::size_t>(from * 96000); i < static_cast<std::size_t>(to * 96000) && i < s.size(); ++i)
      p = std::max(p, std::abs(static_cast<int>(s[i])));
    return p;
  };
  // Gain 0.5 peaks near 16384 in 16 bits. The bounds 0.24 and 0.26 stay clear of the beep's end at
  // 0.25 s.
  EXPECT_GT(peak(0.0, 0.24), 15000);
  EXPECT_EQ(peak(0.26, 1.0), 0);
  EXPECT_FALSE(fs::exists(dir / "out.wav.part"));
}

// Hidden, no frame runs: the wave has no gap for the span and the sound goes on where it stopped.
TEST_F(AudioAppTest, AHiddenSpanIsLeftOutOfTheSoundWhichGoesOnWhereItStopped) {
  // Without attack and release the tone keeps its full level from start to end, so a quiet window
  // below means a gap and not a fade.
  Write("content/sounds/Beep.json",
        R"({ "type": "engine::AudioClip", "fields": { "wave": "sine", "frequency": 440, "duration": 0.5, "attack": 0, "release": 0, "gain": 0.5 } })");
  Write("run.input", "0.20 hide\n10.20 show\n");
  AppOptions o = Headless(60);
  o.input = (dir / "run.input").string();
  o.audioOut = (dir / "out.wav").string();
  App app(o);
  ASSERT_EQ(app.Run(), 0);
  const auto s = ReadWav(dir / "out.wav");
  ASSERT_NEAR(static_cast<double>(s.size()), 2 * 48000.0, 4.0) << "one second of frames, the ten hidden ones left out";
  // The half-second tone is whole and unbroken across the span, then silence.
  int quiet = 0;
  // A window of 240 frames is 5 ms, over two periods of 440 Hz, so it should hold a peak near
  // 16384. A gap at the hide time of 0.2 s would show from frame 9600.
  for (std::size_t f = 0; f < 24000; f += 240) {
    int p = 0;
    for (std::size_t i = 2 * f; i < 2 * (f + 240); ++i) p = std::max(p, std::abs(static_cast<int>(s[i])));
    quiet += p < 10000;
  }
  EXPECT_EQ(quiet, 0);
  for (std::size_t i = 2 * 24100; i < s.size(); ++i) ASSERT_EQ(s[i], 0) << "frame " << i / 2;
}

TEST_F(AudioAppTest, AudioOutRefusesATargetThatIsNotAFileAndKeepsAnOldOneOnBadContent) {
  fs::create_directories(dir / "adir");
  AppOptions o = Headless(3);
  o.audioOut = (dir / "adir").string();
  {
    // Made before the App, so messages from its construction count too; the block ends this
    // capture before the next one begins.
    log::Capture cap;
    App app(o);
    EXPECT_EQ(app.Run(), 1);
    EXPECT_EQ(cap.count(log::Level::Error, "exists and is not a regular file"), 1);
  }
  EXPECT_TRUE(fs::is_directory(dir / "adir"));

  // A run that ends on bad content leaves an existing target as it was.
  Write("content/sounds/Beep.json", R"({ "type": "engine::AudioClip", "fields": { "file": "sounds/Broken.wav" } })");
  // Has the RIFF and WAVE tags, but four bytes where a chunk header needs eight.
  Write("content/sounds/Broken.wav", "RIFF....WAVEjunk");
  Write("old.wav", "old");
  o.audioOut = (dir / "old.wav").string();
  log::Capture cap;
  App app(o);
  EXPECT_EQ(app.Run(), 2);
  // One error in total, and the next line finds the file's name in it: the failure is reported
  // once.
  EXPECT_EQ(cap.count(log::Level::Error), 1);
  EXPECT_EQ(cap.count(log::Level::Error, "content/sounds/Broken.wav"), 1);
  std::ifstream in(dir / "old.wav");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "old");
  EXPECT_FALSE(fs::exists(dir / "old.wav.part"));
}

TEST_F(AudioAppTest, AMissingClipIsOneContentErrorNamingIt) {
  for (const char* form : {R"({ "asset": "sounds/Nope.wav" })", R"({ "asset": "sounds/Nope.json" })"}) {
    SCOPED_TRACE(form);
    // Both passes write different text to the same scene path, so nothing cached from the first
    // may serve the second.
    content::ResetContentCaches();
    Write("content/scenes/a.json", std::string(R"({ "objects": [ { "name": "Beep", "components": [ { "type": "AudioSource", "clip": )") +
                                       form + " } ] } ] }");
    log::Capture cap;
    App app(Headless(3));
    EXPECT_EQ(app.Run(), 2);
    EXPECT_EQ(cap.count(log::Level::Error), 1);
    EXPECT_EQ(cap.count(log::Level::Error, "sounds/Nope"), 1);
  }
}

}  // namespace
