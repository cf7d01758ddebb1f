#include "engine/platform/PrefsFile.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

namespace engine::platform {

using json = nlohmann::json;

json PrefsFloatValue(float f) {
  auto text = fmt::format("{}", f);
  double d = 0.0;
  std::from_chars(text.data(), text.data() + text.size(), d);
  return json(d);
}

namespace {

// Checks one stored value and converts it to the in-memory form; false names the problem.
bool normalize(const std::string& key, json& value, std::string& problem) {
  if (value.is_number_unsigned()) {
    auto v = value.get<std::uint64_t>();
    if (v > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) {
      problem = fmt::format("key '{}': integer {} is out of range", key, v);
      return false;
    }
    value = json(static_cast<int>(v));
    return true;
  }
  if (value.is_number_integer()) {
    auto v = value.get<std::int64_t>();
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) {
      problem = fmt::format("key '{}': integer {} is out of range", key, v);
      return false;
    }
    value = json(static_cast<int>(v));
    return true;
  }
  if (value.is_number_float()) {
    double d = value.get<double>();
    // Beyond FLT_MAX plus half an ulp a double rounds to an infinite float.
    if (!std::isfinite(d) || std::fabs(d) >= 0x1.ffffffp+127) {
      problem = fmt::format("key '{}': number {} is out of range", key, d);
      return false;
    }
    value = PrefsFloatValue(static_cast<float>(d));
    return true;
  }
  if (value.is_string()) return true;
  problem = fmt::format("key '{}' holds a {}, not an int, float or string", key, value.type_name());
  return false;
}

}  // namespace

json ParsePrefsText(std::string_view text, std::string& problem) {
  json parsed;
  try {
    parsed = json::parse(text);
  } catch (const json::exception& e) {
    problem = e.what();
    return json::object();
  }
  if (!parsed.is_object()) {
    problem = fmt::format("holds a {}, not a JSON object", parsed.type_name());
    return json::object();
  }
  // A value that cannot be read costs only its own key: one huge number must not lose the
  // player's progress and settings stored beside it.
  json kept = json::object();
  for (auto& [key, value] : parsed.items()) {
    std::string bad;
    if (normalize(key, value, bad))
      kept[key] = std::move(value);
    else
      problem += (problem.empty() ? "" : "; ") + bad;
  }
  return kept;
}

}  // namespace engine::platform
