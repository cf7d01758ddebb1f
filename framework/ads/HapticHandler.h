#pragma once
// One light haptic tap, played only while the player has haptics switched on in the settings
// (SettingsHandler::IsHaptic, the stored preference "Haptic"). It goes to the platform's haptic
// device (SDL's, installed by the window layer where one exists); without a device it does nothing.
class HapticHandler {
 public:
  static void SmallHaptic();
};
