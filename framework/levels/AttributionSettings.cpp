#include "framework/levels/AttributionSettings.h"

#include <optional>

#ifndef HELI_ATTRIBUTION_APP_TOKEN
#define HELI_ATTRIBUTION_APP_TOKEN ""
#endif

namespace Template::Scripts::FirstScene {

namespace {
std::optional<std::string>& overrideToken() {
  static std::optional<std::string> t;
  return t;
}
}  // namespace

const std::string& AttributionAppToken() {
  static const std::string build = HELI_ATTRIBUTION_APP_TOKEN;
  return overrideToken() ? *overrideToken() : build;
}

bool IsWellFormedAppToken(const std::string& token) {
  if (token.size() != 12) return false;
  for (char c : token)
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
  return true;
}

void SetAttributionAppTokenForTests(std::string token) { overrideToken() = std::move(token); }

}  // namespace Template::Scripts::FirstScene
