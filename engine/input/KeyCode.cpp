#include "engine/input/KeyCode.h"

#include <array>

namespace engine {

namespace {

constexpr std::array<std::string_view, kKeyCodeCount> kNames = {
#define HELI_ENGINE_KEY_NAME(name) std::string_view(#name),
    HELI_ENGINE_KEY_CODES(HELI_ENGINE_KEY_NAME)
#undef HELI_ENGINE_KEY_NAME
};

}  // namespace

std::string_view KeyName(KeyCode key) {
  const auto index = static_cast<std::size_t>(key);
  return index < kNames.size() ? kNames[index] : std::string_view{};
}

bool ParseKeyName(std::string_view name, KeyCode& out) {
  for (std::size_t i = 0; i < kNames.size(); ++i) {
    if (kNames[i] == name) {
      out = static_cast<KeyCode>(i);
      return true;
    }
  }
  return false;
}

}  // namespace engine
