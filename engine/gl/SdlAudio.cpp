#include "engine/gl/SdlAudio.h"

#include "engine/core/Log.h"

#include <SDL.h>

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>
#endif

namespace engine::gl {

namespace {

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
// ALSA prints its own errors to stderr (a dozen lines on a machine without a sound card) before SDL
// reports the one failure the game logs. Its messages go to the debug log instead.
void QuietAlsaMessage(const char* file, int line, const char* function, int err, const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  log::debug("ALSA {}:{} ({}) {}{}", file ? file : "?", line, function ? function : "?", text,
             err ? " [error " + std::to_string(err) + "]" : std::string());
}

void QuietAlsa() {
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  // The library stays loaded (SDL loads the same one), so the handler stays valid.
  void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
  if (!alsa) return;
  auto set = reinterpret_cast<int (*)(Handler)>(dlsym(alsa, "snd_lib_error_set_handler"));
  if (set) set(&QuietAlsaMessage);
}
#else
void QuietAlsa() {}
#endif

class SdlAudioSink final : public audio::AudioSink {
 public:
  explicit SdlAudioSink(SDL_AudioDeviceID device) : device_(device) {}
  ~SdlAudioSink() override {
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  void Write(std::span<const float> stereo) override {
    constexpr Uint32 kFrameBytes = 2 * sizeof(float);
    // A lead of about 50 ms covers the frames' unevenness; past 200 ms (a long hitch), start afresh.
    constexpr Uint32 kLead = audio::kSampleRate / 20 * kFrameBytes;
    constexpr Uint32 kMost = audio::kSampleRate / 5 * kFrameBytes;
    const Uint32 queued = SDL_GetQueuedAudioSize(device_);
    if (queued > kMost) SDL_ClearQueuedAudio(device_);
    if (queued == 0) {
      static const float silence[2 * 2400] = {};
      SDL_QueueAudio(device_, silence, kLead);
    }
    SDL_QueueAudio(device_, stereo.data(), static_cast<Uint32>(stereo.size() * sizeof(float)));
  }

 private:
  SDL_AudioDeviceID device_;
};

}  // namespace

std::unique_ptr<audio::AudioSink> OpenSdlAudio(std::string& why) {
  QuietAlsa();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    why = SDL_GetError();
    return nullptr;
  }
  SDL_AudioSpec want{}, have{};
  want.freq = audio::kSampleRate;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = 1024;
  const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device == 0) {
    why = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  SDL_PauseAudioDevice(device, 0);
  log::info("sound: {} Hz stereo on {}", have.freq, SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "?");
  return std::make_unique<SdlAudioSink>(device);
}

}  // namespace engine::gl
