#include "engine/audio/AudioSystem.h"

#include "engine/audio/AudioSource.h"
#include "engine/content/Registry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace engine::audio {

AudioSystem::AudioSystem(World& world) : world_(world), buffer_(2 * kChunkFrames, 0.f) {}

void AudioSystem::Add(AudioSource& s) {
  if (std::find(sources_.begin(), sources_.end(), &s) == sources_.end()) sources_.push_back(&s);
}
void AudioSystem::Remove(AudioSource& s) { std::erase(sources_, &s); }
void AudioSystem::AddListener(AudioListener& l) {
  if (std::find(listeners_.begin(), listeners_.end(), &l) == listeners_.end()) listeners_.push_back(&l);
}
void AudioSystem::RemoveListener(AudioListener& l) { std::erase(listeners_, &l); }
void AudioSystem::AddSink(AudioSink* sink) {
  if (sink && std::find(sinks_.begin(), sinks_.end(), sink) == sinks_.end()) sinks_.push_back(sink);
}
void AudioSystem::RemoveSink(AudioSink* sink) { std::erase(sinks_, sink); }

// A spatial source is panned by where it lies left or right of the listener and softened beyond
// its minDistance (1/distance); spatialBlend mixes that with the flat 2D gains.
Gains AudioSystem::GainsOf(const AudioSource& s) const {
  const float v = s.volume() * AudioListener::volume();
  Gains g{v, v};
  const AudioListener* l = listener();
  if (s.spatialBlend() <= 0.f || !l) return g;
  const Transform& lt = l->transform();
  const Vector3 d = s.transform().position() - lt.position();
  const float dist = std::sqrt(glm::dot(d, d));
  const float atten = dist <= s.minDistance() ? 1.f : s.minDistance() / dist;
  const float pan = dist > 1e-4f ? std::clamp(glm::dot(d, lt.right()) / dist, -1.f, 1.f) : 0.f;
  const float angle = (pan + 1.f) * 0.25f * 3.14159265f;  // equal-power pan
  const float b = s.spatialBlend();
  g.left = v * ((1.f - b) + b * atten * std::cos(angle) * 1.41421356f);
  g.right = v * ((1.f - b) + b * atten * std::sin(angle) * 1.41421356f);
  return g;
}

std::span<const float> AudioSystem::MixFrames(std::size_t frames) {
  frames = std::min(frames, kChunkFrames);
  std::span<float> out(buffer_.data(), 2 * frames);
  Mixer::Clear(out);
  MoveSources(frames, &out);
  for (AudioSink* sink : sinks_) sink->Write(out);
  return out;
}

// Moves every playing source on by `frames`, adding it into *out when there is a mix to make; with
// none (a headless run without --audio-out) the sources move exactly as a mix would move them.
void AudioSystem::MoveSources(std::size_t frames, std::span<float>* out) {
  if (AudioListener::pause()) return;
  // A source that a mix ends stays in the list (it is still enabled); Play starts it again.
  for (AudioSource* s : sources_) {
    if (!s->isPlaying()) continue;
    const Gains g = GainsOf(*s);
    if (g.left == 0.f && g.right == 0.f)
      Mixer::Advance(*s, frames);
    else if (out)
      Mixer::Add(*s, g, *out);
    else
      Mixer::Skip(*s, frames);
  }
  if (out)
    for (float& x : *out) x = std::clamp(x, -1.f, 1.f);
}

void AudioSystem::AfterRoutines(float) {
  const double dt = world_.time().unscaledDeltaTime;
  if (!(dt > 0.0)) return;
  pending_ += dt * kSampleRate;
  auto whole = static_cast<std::size_t>(pending_);
  pending_ -= static_cast<double>(whole);
  while (whole > 0) {
    const std::size_t n = std::min(whole, kChunkFrames);
    if (sinks_.empty())
      MoveSources(n, nullptr);
    else
      MixFrames(n);
    whole -= n;
  }
}

void Install(World& world) {
  if (world.GetSubsystem<AudioSystem>()) return;
  auto system = std::make_unique<AudioSystem>(world);
  for (AudioSource* s : world.FindObjectsOfType<AudioSource>())
    if (s->isActiveAndEnabled()) system->Add(*s);
  for (AudioListener* l : world.FindObjectsOfType<AudioListener>())
    if (l->isActiveAndEnabled()) system->AddListener(*l);
  world.AddSubsystem(std::move(system));
}

void RegisterAudioTypes() {
  auto& r = content::ComponentRegistry::Instance();
  r.Register<AudioSource>();
  r.Register<AudioListener>();
  r.RegisterAsset<AudioClip>();
  // Sound files named directly as assets: { "asset": "sounds/Click.wav" }.
  auto load = [](const std::string& contentPath, const std::string&) -> std::unique_ptr<Asset> {
    auto c = std::make_unique<AudioClip>();
    c->SetPath(contentPath);
    c->file = contentPath;
    c->OnLoaded();
    return c;
  };
  for (const char* ext : {".wav", ".ogg"}) r.RegisterAssetLoader(ext, load);
}

// --- WAV file output ---

namespace {
void Put32(unsigned char* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}
void Header(unsigned char* h, unsigned long long frames) {
  const auto data = static_cast<std::uint32_t>(std::min<unsigned long long>(frames * 4ULL, 0xFFFFFFFFULL - 36));
  std::memcpy(h, "RIFF", 4);
  Put32(h + 4, 36 + data);
  std::memcpy(h + 8, "WAVEfmt ", 8);
  Put32(h + 16, 16);
  h[20] = 1, h[21] = 0;  // PCM
  h[22] = 2, h[23] = 0;  // stereo
  Put32(h + 24, kSampleRate);
  Put32(h + 28, kSampleRate * 4);
  h[32] = 4, h[33] = 0;   // block align
  h[34] = 16, h[35] = 0;  // bits
  std::memcpy(h + 36, "data", 4);
  Put32(h + 40, data);
}
}  // namespace

bool WavFileSink::Open(const std::string& target, std::string& why) {
  if (!file_.Open(target, why)) return false;
  target_ = target;
  unsigned char h[44];
  Header(h, 0);
  pending_.assign(h, h + sizeof h);
  pcm_.resize(2 * AudioSystem::kChunkFrames);
  frames_ = 0;
  return true;
}

void WavFileSink::Flush() {
  file_.Write(pending_.data(), pending_.size());
  pending_.clear();
}

void WavFileSink::Write(std::span<const float> stereo) {
  if (!file_.open()) return;
  const std::size_t n = std::min(stereo.size(), pcm_.size());
  for (std::size_t i = 0; i < n; ++i)
    pcm_[i] = static_cast<short>(std::lround(std::clamp(stereo[i], -1.f, 1.f) * 32767.f));
  // Little-endian hosts only (x86, ARM, WebAssembly): the samples go out as they are in memory.
  const char* bytes = reinterpret_cast<const char*>(pcm_.data());
  pending_.insert(pending_.end(), bytes, bytes + n * sizeof(short));
  if (pending_.size() >= (1u << 16)) Flush();
  frames_ += n / 2;
}

bool WavFileSink::Close(std::string& why) {
  if (!file_.open()) return true;
  Flush();
  unsigned char h[44];
  Header(h, frames_);
  file_.WriteAt(0, h, sizeof h);
  if (file_.Commit(why)) return true;
  why = "cannot write the sound of the run to " + target_ + " (" + why + ")";
  return false;
}

}  // namespace engine::audio
