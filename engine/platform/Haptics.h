#pragma once
// Touch feedback. The window layer installs SDL's haptic device where one exists; without a device
// a play does nothing but count, so tests and bots can observe it.
#include <functional>

namespace engine::platform {

class Haptics {
 public:
  // The light tap of a button or a pickup.
  static constexpr float kLightStrength = 0.25f;
  static constexpr int kLightMilliseconds = 20;

  static void PlayLight();
  // Installs the device: plays a rumble of `strength` (0…1) for `ms` milliseconds.
  // An empty function removes it.
  static void SetDevice(std::function<void(float strength, int ms)> device);
  // Plays requested so far in this process, with or without a device.
  static int playedCount();
};

}  // namespace engine::platform
