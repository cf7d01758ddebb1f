#include "framework/utils/SerializableUtils.h"

#include <charconv>
#include <cmath>

#include <fmt/format.h>

namespace Template::Scripts::Utils::SerializableUtils {

std::string FloatText(float f) {
  if (std::isnan(f)) return "NaN";
  if (std::isinf(f)) return f > 0 ? "Infinity" : "-Infinity";
  // Shortest round-trip digits, locale-independent; scientific only for very large or small
  // magnitudes, as the general format does (1E+20, 1E-05).
  char buf[64];
  const float a = std::fabs(f);
  if (a != 0 && (a >= 1e15f || a < 1e-4f)) {
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, f, std::chars_format::scientific);
    std::string s(buf, end);
    // "1e+20" → "1E+20", "1.5e-05" → "1.5E-05"
    for (char& c : s)
      if (c == 'e') c = 'E';
    return s;
  }
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, f, std::chars_format::fixed);
  return std::string(buf, end);
}

std::string SerializableVector3::ToString() const {
  return fmt::format("[{}, {}, {}]", FloatText(x), FloatText(y), FloatText(z));
}

std::string SerializableQuaternion::ToString() const {
  return fmt::format("[{}, {}, {}, {}]", FloatText(x), FloatText(y), FloatText(z), FloatText(w));
}

}  // namespace Template::Scripts::Utils::SerializableUtils
