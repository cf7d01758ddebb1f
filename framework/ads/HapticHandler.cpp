#include "framework/ads/HapticHandler.h"

#include "engine/platform/Haptics.h"
#include "framework/ui/SettingsHandler.h"

void HapticHandler::SmallHaptic() {
  if (Template::Scripts::Utils::SettingsTemplate::SettingsHandler::IsHaptic()) engine::platform::Haptics::PlayLight();
}
