#include "framework/utils/StringUtils.h"

// GCC 12 at -O2 and above reports a false -Wrestrict overlap inside std::string's inlined copies
// (GCC bug 105329); nothing here copies overlapping memory.
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ == 12
#pragma GCC diagnostic ignored "-Wrestrict"
#endif

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string_view>
#include <system_error>

namespace Template::Scripts::Utils {

namespace {

// A decimal number as sign, significant digits and the place of the decimal point:
// value = 0.d1 d2 … dn × 10^point. The digits have no leading or trailing zeros; zero has none.
struct Decimal {
  bool negative = false;
  std::string digits;
  int point = 0;

  bool IsZero() const { return digits.empty(); }
};

void Normalize(Decimal& number) {
  const auto first = number.digits.find_first_not_of('0');
  if (first == std::string::npos) {
    number.digits.clear();
    number.point = 0;
    return;
  }
  number.digits.erase(0, first);
  number.point -= static_cast<int>(first);
  number.digits.erase(number.digits.find_last_not_of('0') + 1);
}

// Reads std::to_chars scientific output: "-d.ddde+XX".
Decimal FromScientific(std::string_view text) {
  Decimal number;
  std::size_t i = 0;
  if (i < text.size() && text[i] == '-') {
    number.negative = true;
    ++i;
  }
  int integerDigits = 0;
  bool inFraction = false;
  for (; i < text.size() && text[i] != 'e'; ++i) {
    if (text[i] == '.') {
      inFraction = true;
      continue;
    }
    number.digits += text[i];
    if (!inFraction) ++integerDigits;
  }
  int exponent = 0;
  if (i < text.size()) {
    ++i;  // 'e'
    if (i < text.size() && text[i] == '+') ++i;
    std::from_chars(text.data() + i, text.data() + text.size(), exponent);
  }
  number.point = integerDigits + exponent;
  Normalize(number);
  return number;
}

Decimal FromInteger(std::int64_t value) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
  Decimal number;
  if (!text.empty() && text.front() == '-') {
    number.negative = true;
    text.remove_prefix(1);
  }
  number.digits = std::string(text);
  number.point = static_cast<int>(text.size());
  Normalize(number);
  return number;
}

// The float's shortest round-trip decimal (finite values only).
Decimal FromFloat(float value) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  Decimal number = FromScientific(std::string_view(buffer, static_cast<std::size_t>(result.ptr - buffer)));
  number.negative = std::signbit(value);
  return number;
}

// The double correctly rounded to `significant` digits (finite values only).
Decimal FromDouble(double value, int significant) {
  char buffer[64];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, significant - 1);
  return FromScientific(std::string_view(buffer, static_cast<std::size_t>(result.ptr - buffer)));
}

// Keeps `decimals` digits after the decimal point, rounding half away from zero.
void RoundHalfAwayFromZero(Decimal& number, int decimals) {
  const int keep = number.point + decimals;
  if (keep >= static_cast<int>(number.digits.size())) return;
  if (keep < 0) {
    number.digits.clear();
    number.point = 0;
    return;
  }
  const bool up = number.digits[static_cast<std::size_t>(keep)] >= '5';
  number.digits.resize(static_cast<std::size_t>(keep));
  if (up) {
    int i = keep - 1;
    for (; i >= 0; --i) {
      char& digit = number.digits[static_cast<std::size_t>(i)];
      if (digit != '9') {
        ++digit;
        break;
      }
      digit = '0';
    }
    if (i < 0) {  // every kept digit was 9 (or none was kept): one more integer digit
      number.digits.insert(number.digits.begin(), '1');
      ++number.point;
    }
  }
  Normalize(number);
}

// The digits before the decimal point, at least one, with `group` between groups of three
// when it is given.
std::string IntegerPart(const Decimal& number, const char* group) {
  if (number.point <= 0) return "0";
  std::string out;
  for (int i = 0; i < number.point; ++i) {
    if (group != nullptr && i > 0 && (number.point - i) % 3 == 0) out += group;
    out += i < static_cast<int>(number.digits.size()) ? number.digits[static_cast<std::size_t>(i)] : '0';
  }
  return out;
}

// Exactly `count` digits after the decimal point (the number is already rounded to them).
std::string FractionPart(const Decimal& number, int count) {
  std::string out;
  for (int j = 0; j < count; ++j) {
    const int i = number.point + j;
    out += i >= 0 && i < static_cast<int>(number.digits.size()) ? number.digits[static_cast<std::size_t>(i)] : '0';
  }
  return out;
}

// All the significant digits after the decimal point, none when the number is whole.
std::string FractionDigits(const Decimal& number) {
  const int count = static_cast<int>(number.digits.size()) - number.point;
  return count > 0 ? FractionPart(number, count) : std::string();
}

// The custom pattern "$0" + `scaleCommas` commas + ".0" + suffix: the value divided by 1,000 per
// comma, at least one integer digit without grouping, exactly one decimal digit.
std::string FormatScaledPattern(Decimal number, int scaleCommas, char suffix, const NumberCulture& culture) {
  if (!number.IsZero()) number.point -= 3 * scaleCommas;
  RoundHalfAwayFromZero(number, 1);
  std::string out;
  if (number.negative && !number.IsZero()) out += culture.negativeSign;
  out += '$';
  out += IntegerPart(number, nullptr);
  out += culture.decimalSeparator;
  out += FractionPart(number, 1);
  out += suffix;
  return out;
}

// The culture's currency text with no decimals: "$1,234,567", negative "-$1,234,567".
std::string FormatCurrencyNoDecimals(Decimal number, const NumberCulture& culture) {
  RoundHalfAwayFromZero(number, 0);
  std::string out;
  if (number.negative && !number.IsZero()) out += culture.negativeSign;
  out += culture.currencySymbol;
  out += IntegerPart(number, culture.groupSeparator);
  return out;
}

// Drops the last `count` characters and appends the magnitude letter.
std::string CutAndAppend(std::string text, std::size_t count, char letter) {
  text.erase(text.size() - std::min(count, text.size()));
  text += letter;
  return text;
}

std::string PlainInteger(std::int64_t value) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

// The general number format with 15 significant digits: fixed notation for decimal exponents
// -4 to 14, else "d.dddE+XX"; trailing zeros dropped.
std::string FormatGeneral15(double value, const NumberCulture& culture) {
  if (value == 0.0) return "0";
  const Decimal number = FromDouble(value, 15);
  std::string out = number.negative ? culture.negativeSign : "";
  const int exponent = number.point - 1;
  if (exponent > -5 && exponent < 15) {
    out += IntegerPart(number, nullptr);
    const std::string fraction = FractionDigits(number);
    if (!fraction.empty()) {
      out += culture.decimalSeparator;
      out += fraction;
    }
    return out;
  }
  out += number.digits.front();
  if (number.digits.size() > 1) {
    out += culture.decimalSeparator;
    out += number.digits.substr(1);
  }
  out += 'E';
  out += exponent < 0 ? '-' : '+';
  const int magnitude = exponent < 0 ? -exponent : exponent;
  if (magnitude < 10) out += '0';
  out += PlainInteger(magnitude);
  return out;
}

// A duration as a time span of whole milliseconds, counted in 100 ns ticks.
struct TimeSpan {
  static constexpr std::int64_t kTicksPerMillisecond = 10'000;
  static constexpr std::int64_t kTicksPerSecond = 1'000 * kTicksPerMillisecond;
  static constexpr std::int64_t kTicksPerMinute = 60 * kTicksPerSecond;
  static constexpr std::int64_t kTicksPerHour = 60 * kTicksPerMinute;

  std::int64_t ticks = 0;

  static TimeSpan FromSeconds(float seconds) {
    const double value = seconds;
    if (std::isnan(value)) throw std::invalid_argument("StringUtils: the duration is not a number");
    // Whole milliseconds, half away from zero.
    const double millis = value * 1000.0 + (value >= 0.0 ? 0.5 : -0.5);
    constexpr double kMaxMillis =
        static_cast<double>(std::numeric_limits<std::int64_t>::max() / kTicksPerMillisecond);
    if (millis > kMaxMillis || millis < -kMaxMillis) {
      throw std::overflow_error("StringUtils: the duration is too long for a time span");
    }
    return TimeSpan{static_cast<std::int64_t>(millis) * kTicksPerMillisecond};
  }

  // Components, negative for a negative span; hours are 0 to 23, whole days dropped.
  int Hours() const { return static_cast<int>((ticks / kTicksPerHour) % 24); }
  int Minutes() const { return static_cast<int>((ticks / kTicksPerMinute) % 60); }
  int Seconds() const { return static_cast<int>((ticks / kTicksPerSecond) % 60); }
  double TotalMinutes() const { return static_cast<double>(ticks) / static_cast<double>(kTicksPerMinute); }
};

// The custom format "00": at least two digits, the sign in front ("07", "-07").
std::string TwoDigits(int value, const NumberCulture& culture) {
  if (value < 0) return culture.negativeSign + TwoDigits(-value, culture);
  std::string digits = PlainInteger(value);
  if (digits.size() < 2) digits.insert(digits.begin(), '0');
  return digits;
}

}  // namespace

std::string StringUtils::ToKMB(int num) {
  const Decimal value = FromInteger(num);
  if (num < -999'999'999 || num > 999'999'999) return FormatScaledPattern(value, 3, 'B', culture_);
  if (num < -999'999 || num > 999'999) return CutAndAppend(FormatCurrencyNoDecimals(value, culture_), 6, 'M');
  if (num <= -1'000 || num >= 1'000) return CutAndAppend(FormatCurrencyNoDecimals(value, culture_), 2, 'K');
  return "$" + PlainInteger(num);
}

std::string StringUtils::ToKMB(float num) {
  struct Tier {
    float threshold;
    int scaleCommas;
    char suffix;
  };
  // Single-precision thresholds, compared in single precision. Each letter but B takes over at
  // one tenth of its divisor.
  static constexpr Tier kTiers[] = {
      {1e35f, 12, 'W'}, {1e32f, 11, 'E'}, {1e29f, 10, 'Y'}, {1e26f, 9, 'Z'}, {1e23f, 8, 'L'},
      {1e20f, 7, 'A'},  {1e17f, 6, 'P'},  {1e14f, 5, 'Q'},  {1e11f, 4, 'T'}, {1e9f, 3, 'B'},
  };
  for (const Tier& tier : kTiers) {
    if (num > tier.threshold || num < -tier.threshold) {
      if (std::isinf(num)) return num > 0 ? culture_.positiveInfinitySymbol : culture_.negativeInfinitySymbol;
      return FormatScaledPattern(FromFloat(num), tier.scaleCommas, tier.suffix, culture_);
    }
  }
  // The K and M forms cut the currency text literally: 999.0001f is "$999" cut by two, "$9K".
  if (num > 999'999.0f || num < -999'999.0f) {
    return CutAndAppend(FormatCurrencyNoDecimals(FromFloat(num), culture_), 6, 'M');
  }
  if (num > 999.0f || num < -999.0f) return CutAndAppend(FormatCurrencyNoDecimals(FromFloat(num), culture_), 2, 'K');
  if (std::isnan(num)) return std::string("$") + culture_.nanSymbol;
  // Here -999 <= num <= 999: the largest integer not above it.
  return "$" + PlainInteger(static_cast<std::int64_t>(std::floor(num)));
}

std::string StringUtils::ToDateFromSecondsOneLine(float num) {
  const TimeSpan span = TimeSpan::FromSeconds(num);
  return TwoDigits(span.Hours(), culture_) + ":" + TwoDigits(span.Minutes(), culture_);
}

std::string StringUtils::ToDateHourMinutes_Format1(float num) {
  const TimeSpan span = TimeSpan::FromSeconds(num);
  return TwoDigits(span.Hours(), culture_) + "H:" + TwoDigits(span.Minutes(), culture_) + "m";
}

std::string StringUtils::ToDateMinutes_Format1(float num) {
  const double minutes = TimeSpan::FromSeconds(num).TotalMinutes();
  if (minutes > 0.0 && minutes < 1.0) return "1 minute";
  return FormatGeneral15(minutes, culture_) + " minutes";
}

std::string StringUtils::ToDateFromSecondsOneLineWithSeconds(float num) {
  const TimeSpan span = TimeSpan::FromSeconds(num);
  return TwoDigits(span.Hours(), culture_) + ":" + TwoDigits(span.Minutes(), culture_) + ":" +
         TwoDigits(span.Seconds(), culture_);
}

std::string StringUtils::ToDateFromSecondsTwoLines(float num) {
  const TimeSpan span = TimeSpan::FromSeconds(num);
  return TwoDigits(span.Hours(), culture_) + " Hours \n " + TwoDigits(span.Minutes(), culture_) + " Minutes";
}

}  // namespace Template::Scripts::Utils
