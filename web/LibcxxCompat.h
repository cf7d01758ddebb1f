#pragma once
// Included before every source of the browser build (cmake/Web.cmake): what the WebAssembly
// toolchain's libc++ (13) lacks of C++20 and the sources use. std::bit_cast, from the compiler's
// builtin. <charconv> for floating-point numbers (it has integers only), which the engine reads and
// writes with it (input scripts, preferences, number formats): the forms the sources use,
// through the C library's correctly rounded conversions, with <charconv>'s rules: no leading
// whitespace or '+', no locale, no "0x" in the general format, the value left alone on an error.
// Desktop standard libraries have them and never see this file.
#include <bit>
#include <charconv>
#include <type_traits>

#if defined(_LIBCPP_VERSION) && !defined(__cpp_lib_bit_cast)
namespace std {
template <class To, class From>
  requires(sizeof(To) == sizeof(From) && is_trivially_copyable_v<To> && is_trivially_copyable_v<From>)
constexpr To bit_cast(const From& from) noexcept {
  return __builtin_bit_cast(To, from);
}
}  // namespace std
#endif

#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

namespace std {

namespace heli_charconv {

inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

inline bool StartsWithNoCase(const char* p, const char* last, const char* word) {
  for (; *word; ++word, ++p)
    if (p == last || (*p | 0x20) != *word) return false;
  return true;
}

// The end of the longest prefix of [first, last) that is a number in the general format, or first.
inline const char* MatchGeneral(const char* first, const char* last) {
  const char* p = first;
  if (p != last && *p == '-') ++p;
  if (StartsWithNoCase(p, last, "infinity")) return p + 8;
  if (StartsWithNoCase(p, last, "inf")) return p + 3;
  if (StartsWithNoCase(p, last, "nan")) {
    const char* q = p + 3;
    if (q != last && *q == '(') {
      const char* r = q + 1;
      while (r != last && (IsDigit(*r) || ((*r | 0x20) >= 'a' && (*r | 0x20) <= 'z') || *r == '_')) ++r;
      if (r != last && *r == ')') return r + 1;
    }
    return q;
  }
  const char* digitsStart = p;
  while (p != last && IsDigit(*p)) ++p;
  bool any = p != digitsStart;
  if (p != last && *p == '.') {
    const char* fraction = ++p;
    while (p != last && IsDigit(*p)) ++p;
    any = any || p != fraction;
  }
  if (!any) return first;
  if (p != last && (*p == 'e' || *p == 'E')) {
    const char* q = p + 1;
    if (q != last && (*q == '+' || *q == '-')) ++q;
    const char* exponent = q;
    while (q != last && IsDigit(*q)) ++q;
    if (q != exponent) p = q;
  }
  return p;
}

template <typename T>
from_chars_result FromChars(const char* first, const char* last, T& value) {
  const char* end = MatchGeneral(first, last);
  if (end == first) return {first, errc::invalid_argument};
  const string text(first, end);
  errno = 0;
  char* parsed = nullptr;
  T result;
  if constexpr (sizeof(T) == sizeof(float))
    result = strtof(text.c_str(), &parsed);
  else
    result = static_cast<T>(strtod(text.c_str(), &parsed));
  if (parsed != text.c_str() + text.size()) return {first, errc::invalid_argument};
  if (errno == ERANGE) return {end, errc::result_out_of_range};
  value = result;
  return {end, errc{}};
}

template <typename T>
to_chars_result ToCharsScientific(char* first, char* last, T value, int precision) {
  char buffer[64];
  int n = snprintf(buffer, sizeof buffer, "%.*e", precision, static_cast<double>(value));
  if (n < 0 || n >= static_cast<int>(sizeof buffer)) return {last, errc::value_too_large};
  if (n > last - first) return {last, errc::value_too_large};
  memcpy(first, buffer, static_cast<size_t>(n));
  return {first + n, errc{}};
}

// The fewest significant digits that read back as the same value: the correctly rounded decimal
// with that many digits is the one <charconv> gives.
template <typename T>
to_chars_result ToCharsShortestScientific(char* first, char* last, T value) {
  const int most = sizeof(T) == sizeof(float) ? 8 : 16;
  char buffer[64];
  for (int precision = 0; precision < most; ++precision) {
    snprintf(buffer, sizeof buffer, "%.*e", precision, static_cast<double>(value));
    T back;
    if constexpr (sizeof(T) == sizeof(float))
      back = strtof(buffer, nullptr);
    else
      back = strtod(buffer, nullptr);
    if (back == value) return ToCharsScientific(first, last, value, precision);
  }
  return ToCharsScientific(first, last, value, most);
}

}  // namespace heli_charconv

inline from_chars_result from_chars(const char* first, const char* last, float& value) {
  return heli_charconv::FromChars(first, last, value);
}
inline from_chars_result from_chars(const char* first, const char* last, double& value) {
  return heli_charconv::FromChars(first, last, value);
}
// Only the scientific format is supplied; any other is refused as an invalid argument.
inline to_chars_result to_chars(char* first, char* last, float value, chars_format format) {
  if (format != chars_format::scientific) return {last, errc::invalid_argument};
  return heli_charconv::ToCharsShortestScientific(first, last, value);
}
inline to_chars_result to_chars(char* first, char* last, double value, chars_format format) {
  if (format != chars_format::scientific) return {last, errc::invalid_argument};
  return heli_charconv::ToCharsShortestScientific(first, last, value);
}
inline to_chars_result to_chars(char* first, char* last, double value, chars_format format, int precision) {
  if (format != chars_format::scientific) return {last, errc::invalid_argument};
  return heli_charconv::ToCharsScientific(first, last, value, precision < 0 ? 6 : precision);
}

}  // namespace std
#endif
