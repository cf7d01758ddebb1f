#include "engine/platform/Haptics.h"

#include <atomic>
#include <mutex>

namespace engine::platform {

namespace {

struct Device {
  std::mutex mutex;
  std::function<void(float, int)> play;
  std::atomic<int> played{0};
};

Device& device() {
  static Device d;
  return d;
}

}  // namespace

void Haptics::PlayLight() {
  auto& d = device();
  d.played.fetch_add(1, std::memory_order_relaxed);
  std::function<void(float, int)> play;
  {
    std::lock_guard lock(d.mutex);
    play = d.play;
  }
  if (play) play(kLightStrength, kLightMilliseconds);
}

void Haptics::SetDevice(std::function<void(float strength, int ms)> play) {
  auto& d = device();
  std::lock_guard lock(d.mutex);
  d.play = std::move(play);
}

int Haptics::playedCount() { return device().played.load(std::memory_order_relaxed); }

}  // namespace engine::platform
