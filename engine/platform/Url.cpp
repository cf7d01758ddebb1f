#include "engine/platform/Url.h"

#include <cstdint>
#include <mutex>
#include <optional>

#include <fmt/format.h>

#include "engine/core/Log.h"

namespace engine::platform {

namespace {

struct OpenerSlot {
  std::mutex mutex;
  std::function<bool(const std::string&)> opener;
};

OpenerSlot& slot() {
  static OpenerSlot s;
  return s;
}

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool equalsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHex(char c) { return isDigit(c) || (lower(c) >= 'a' && lower(c) <= 'f'); }
bool isAlnum(char c) { return isDigit(c) || (lower(c) >= 'a' && lower(c) <= 'z'); }

// Decodes the UTF-8 sequence at s[i], advancing i; nullopt when it is malformed.
std::optional<char32_t> decode(std::string_view s, std::size_t& i) {
  auto b = static_cast<unsigned char>(s[i++]);
  if (b < 0x80) return b;
  int extra = -1;
  if (b >= 0xC2 && b <= 0xDF) extra = 1;
  else if (b >= 0xE0 && b <= 0xEF) extra = 2;
  else if (b >= 0xF0 && b <= 0xF4) extra = 3;
  if (extra < 0 || i + static_cast<std::size_t>(extra) > s.size()) return std::nullopt;
  char32_t cp = b & (0x3F >> extra);
  for (int k = 0; k < extra; ++k) {
    auto c = static_cast<unsigned char>(s[i++]);
    if ((c & 0xC0) != 0x80) return std::nullopt;
    cp = (cp << 6) | (c & 0x3F);
  }
  static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
  if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
  return cp;
}

// Control characters (C0, DEL, C1) and every Unicode space, which have no place in an address.
bool isSpaceOrControl(char32_t c) {
  return c <= 0x20 || (c >= 0x7F && c <= 0xA0) || c == 0x1680 || (c >= 0x2000 && c <= 0x200B) ||
         c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000 || c == 0xFEFF;
}

// Host-name characters: letters, digits, "-._~", percent escapes and non-ASCII (international names).
bool isHostChar(char c) {
  return isAlnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '%' ||
         static_cast<unsigned char>(c) >= 0x80;
}

bool checkPort(std::string_view port) {
  if (port.size() > 5) return false;
  unsigned value = 0;
  for (char c : port) {
    if (!isDigit(c)) return false;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  return value <= 65535;
}

// The address with control characters escaped, shortened for the log.
std::string printable(std::string_view url) {
  std::string out;
  for (char c : url.substr(0, 200)) {
    auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7F)
      out += fmt::format("\\x{:02x}", b);
    else
      out += c;
  }
  if (url.size() > 200) out += "…";
  return out;
}

bool refuse(std::string* reason, const char* why) {
  if (reason) *reason = why;
  return false;
}

}  // namespace

bool IsOpenableUrl(std::string_view url, std::string* reason) {
  for (std::size_t i = 0; i < url.size();) {
    auto cp = decode(url, i);
    if (!cp) return refuse(reason, "not valid UTF-8");
    if (isSpaceOrControl(*cp)) return refuse(reason, "contains whitespace or a control character");
  }
  auto sep = url.find("://");
  if (sep == std::string_view::npos) return refuse(reason, "not an http or https address");
  auto scheme = url.substr(0, sep);
  if (!equalsNoCase(scheme, "http") && !equalsNoCase(scheme, "https"))
    return refuse(reason, "only http and https addresses are opened");

  auto rest = url.substr(sep + 3);
  auto authority = rest.substr(0, rest.find_first_of("/?#"));
  if (auto at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);

  std::string_view host, port;
  bool hasPort = false;
  if (!authority.empty() && authority.front() == '[') {
    auto close = authority.find(']');
    if (close == std::string_view::npos) return refuse(reason, "unterminated IPv6 host");
    host = authority.substr(1, close - 1);
    for (char c : host)
      if (!isHex(c) && c != ':' && c != '.') return refuse(reason, "bad character in IPv6 host");
    auto after = authority.substr(close + 1);
    if (!after.empty()) {
      if (after.front() != ':') return refuse(reason, "bad text after IPv6 host");
      hasPort = true;
      port = after.substr(1);
    }
  } else {
    auto colon = authority.find(':');
    host = authority.substr(0, colon);
    if (colon != std::string_view::npos) {
      hasPort = true;
      port = authority.substr(colon + 1);
    }
    for (char c : host)
      if (!isHostChar(c)) return refuse(reason, "bad character in host name");
  }
  if (host.empty()) return refuse(reason, "no host");
  if (hasPort && !checkPort(port)) return refuse(reason, "bad port");
  return true;
}

bool OpenURL(std::string_view url) {
  std::string reason;
  if (!IsOpenableUrl(url, &reason)) {
    log::warning("open url refused ({}): {}", reason, printable(url));
    return false;
  }
  std::function<bool(const std::string&)> opener;
  {
    auto& s = slot();
    std::lock_guard lock(s.mutex);
    opener = s.opener;
  }
  std::string address(url);
  log::info("open url: {}", address);
  if (!opener) return true;
  if (opener(address)) return true;
  log::warning("open url failed: {}", address);
  return false;
}

void SetUrlOpener(std::function<bool(const std::string&)> opener) {
  auto& s = slot();
  std::lock_guard lock(s.mutex);
  s.opener = std::move(opener);
}

}  // namespace engine::platform
