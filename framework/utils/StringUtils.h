#pragma once
// Short display texts for numbers: money amounts with a dollar sign and a magnitude letter
// ("$22", "$1,2K", "$1,2M", "$1.5B", "$0.2T" … "$340.3W") and durations in seconds as clock or
// word texts ("01:01:01", "01H:01m", "2.5 minutes").
//
// Every text follows the fixed "en-US" rules ("$" currency sign, "," group separator, "."
// decimal separator), whatever the machine's locale: the digits, separators and rounding are
// produced here from std::to_chars output, never through the C or C++ locale.
//
// Rounding:
// - The currency text (no decimals) and the "$0,,,.0B"-style patterns round half away from zero
//   on the decimal value (1,050,000,000 gives $1.1B, 1,250,000,000 gives $1.3B).
// - A float argument stands for its shortest round-trip decimal (what std::to_chars prints for
//   it), not for its exact binary value. Both readings give the texts that the listed examples
//   ask for (2e11f gives $0.2T, 5e14f gives $0.5Q, 1.5e9f gives $1.5B, 999.5f gives K, 12.7f gives
//   $12); they differ only where a float's binary error lands on a rounding tie, and there the
//   shortest decimal keeps the text equal to the number as written: 2.5e11f (exactly
//   249,999,998,976) gives $0.3T, as 250,000,000,000 does, not $0.2T.
// - The magnitude thresholds of the float form are single-precision constants compared in
//   single precision: 1e14f is 100,000,000,376,832, which is not above 1e14f and so gives
//   $100.0T, not $0.1Q.
//
// Choices where the rules leave room:
// - Negative amounts: the currency text of the K and M forms is "-$1,234" before it is cut
//   ("-$1,2K"); the lettered patterns put the sign before the dollar ("-$1.5B"); the plain form
//   is "$" followed by the signed number ("$-999").
// - The K and M forms cut the rounded currency text by two or six characters as it stands, so a
//   float just above 999 gives "$9K" ("$999" cut by two) and one just above 999,999 gives "$9M".
// - Float money that is not a number gives "$NaN" (it passes no threshold); infinities give the
//   culture's infinity symbols "∞" and "-∞" in place of the lettered pattern.
// - Durations are rounded to whole milliseconds, half away from zero. A duration that is not a
//   number throws std::invalid_argument; one beyond the time span's range (±922,337,203,685,477
//   ms, about ±29,227 years, infinities included) throws std::overflow_error.
// - ToDateMinutes_Format1 writes the minutes with up to 15 significant digits, trailing zeros
//   dropped (100 s gives 1.66666666666667 minutes), in the scientific form "-1.66666666666667E-05"
//   only below 1e-4 in magnitude (-1 ms), as the general number format does.
#include <string>

namespace Template::Scripts::Utils {

// The symbols of a number-formatting culture.
struct NumberCulture {
  const char* currencySymbol;
  const char* groupSeparator;
  const char* decimalSeparator;
  const char* negativeSign;
  const char* positiveInfinitySymbol;
  const char* negativeInfinitySymbol;
  const char* nanSymbol;
};

class StringUtils {
 public:
  StringUtils() = delete;

  // Money text of a float amount; the magnitude letters run K, M, B, T, Q, P, A, L, Z, Y, E, W.
  static std::string ToKMB(float num);
  // Money text of an integer amount: plain up to 999, then K, M and B.
  static std::string ToKMB(int num);

  // "{hours:00}:{minutes:00}", e.g. "01:01" for 3661 s. Whole days are dropped.
  static std::string ToDateFromSecondsOneLine(float num);
  // "{hours:00}H:{minutes:00}m", e.g. "01H:01m".
  static std::string ToDateHourMinutes_Format1(float num);
  // "1 minute" for more than 0 and less than one minute, else "{total minutes} minutes".
  static std::string ToDateMinutes_Format1(float num);
  // "{hours:00}:{minutes:00}:{seconds:00}", e.g. "01:01:01".
  static std::string ToDateFromSecondsOneLineWithSeconds(float num);
  // "{hours:00} Hours \n {minutes:00} Minutes": two lines, the second starting with a blank.
  static std::string ToDateFromSecondsTwoLines(float num);

 private:
  // The fixed culture of every currency and pattern text.
  static constexpr NumberCulture culture_{"$", ",", ".", "-", "\xE2\x88\x9E", "-\xE2\x88\x9E", "NaN"};
};

}  // namespace Template::Scripts::Utils
