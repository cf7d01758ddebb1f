#include "framework/utils/StringUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <limits>
#include <locale>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Template::Scripts::Utils::StringUtils;

struct IntCase {
  int input;
  const char* expected;
};

struct FloatCase {
  float input;
  const char* expected;
};

std::string Describe(float value) {
  std::ostringstream out;
  out.precision(9);
  out << value;
  return out.str();
}

float Above(float value) { return std::nextafter(value, std::numeric_limits<float>::infinity()); }
float Below(float value) { return std::nextafter(value, -std::numeric_limits<float>::infinity()); }

template <std::size_t N>
void ExpectMoney(const IntCase (&cases)[N]) {
  for (const IntCase& c : cases) EXPECT_EQ(StringUtils::ToKMB(c.input), c.expected) << "ToKMB(" << c.input << ")";
}

void ExpectMoney(const std::vector<FloatCase>& cases) {
  for (const FloatCase& c : cases) {
    EXPECT_EQ(StringUtils::ToKMB(c.input), c.expected) << "ToKMB(" << Describe(c.input) << "f)";
  }
}

// --- Integer money -------------------------------------------------------------------------

TEST(StringUtilsIntMoney, ListedExamples) {
  const IntCase cases[] = {
      {22, "$22"},           {-999, "$-999"},        {1000, "$1,0K"},       {999999, "$999,9K"},
      {1000000, "$1,0M"},    {999999999, "$999,9M"}, {1000000000, "$1.0B"}, {1500000000, "$1.5B"},
      {1234567, "$1,2M"},    {1234, "$1,2K"},        {0, "$0"},
  };
  ExpectMoney(cases);
}

TEST(StringUtilsIntMoney, BandEdgesAndCutDigits) {
  // K from 1,000 on (inclusive), M above 999,999, B above 999,999,999; the K and M forms keep
  // everything but the last two or six characters of the grouped currency text.
  const IntCase cases[] = {
      {999, "$999"},          {1, "$1"},
      {1001, "$1,0K"},        {1099, "$1,0K"},           {1100, "$1,1K"},          {12345, "$12,3K"},
      {123456, "$123,4K"},    {1000001, "$1,0M"},        {12345678, "$12,3M"},     {123456789, "$123,4M"},
      {1000000001, "$1.0B"},  {1949999999, "$1.9B"},     {1950000000, "$2.0B"},
      {std::numeric_limits<int>::max(), "$2.1B"},
  };
  ExpectMoney(cases);
}

TEST(StringUtilsIntMoney, BillionsRoundHalfAwayFromZero) {
  // Ties of the one decimal digit go up in magnitude; half-to-even would give $1.0B, $1.2B, -$1.2B.
  const IntCase cases[] = {
      {1050000000, "$1.1B"},  {1250000000, "$1.3B"},   {1249999999, "$1.2B"},
      {-1250000000, "-$1.3B"}, {-1050000000, "-$1.1B"},
  };
  ExpectMoney(cases);
}

TEST(StringUtilsIntMoney, NegativeAmounts) {
  const IntCase cases[] = {
      {-1, "$-1"},                 {-999, "$-999"},           {-1000, "-$1,0K"},
      {-1234, "-$1,2K"},           {-999999, "-$999,9K"},     {-1000000, "-$1,0M"},
      {-999999999, "-$999,9M"},    {-1000000000, "-$1.0B"},   {-1500000000, "-$1.5B"},
      {std::numeric_limits<int>::min(), "-$2.1B"},
  };
  ExpectMoney(cases);
}

// --- Float money ---------------------------------------------------------------------------

TEST(StringUtilsFloatMoney, ListedExamples) {
  ExpectMoney({
      {999.0f, "$999"},
      {1e9f, "$1,000,0M"},  // 10^9 is not above 1e9f: still the M form
      {1.5e9f, "$1.5B"},
      {2e11f, "$0.2T"},
      {5e14f, "$0.5Q"},
      {999.5f, "$1,0K"},
      {12.7f, "$12"},
  });
}

TEST(StringUtilsFloatMoney, ThresholdsOnBothSides) {
  // Each threshold itself stays in the lower form, the next float above it takes the next letter.
  // 1e14f is 100,000,000,376,832: above 1e14 but not above 1e14f, so it must stay in T.
  ExpectMoney({
      {999.0f, "$999"},          {Above(999.0f), "$9K"},  // currency text "$999" cut by two
      {999999.0f, "$999,9K"},    {Above(999999.0f), "$9M"},  // "$999,999" cut by six
      {999999.5f, "$1,0M"},
      {1e9f, "$1,000,0M"},         {Above(1e9f), "$1.0B"},
      {1e11f, "$100.0B"},        {Above(1e11f), "$0.1T"},
      {1e14f, "$100.0T"},        {Above(1e14f), "$0.1Q"},
      {1e17f, "$100.0Q"},        {Above(1e17f), "$0.1P"},
      {1e20f, "$100.0P"},        {Above(1e20f), "$0.1A"},
      {1e23f, "$100.0A"},        {Above(1e23f), "$0.1L"},
      {1e26f, "$100.0L"},        {Above(1e26f), "$0.1Z"},
      {1e29f, "$100.0Z"},        {Above(1e29f), "$0.1Y"},
      {1e32f, "$100.0Y"},        {Above(1e32f), "$0.1E"},
      {1e35f, "$100.0E"},        {Above(1e35f), "$0.1W"},
  });
}

TEST(StringUtilsFloatMoney, NegativeThresholds) {
  ExpectMoney({
      {-999.0f, "$-999"},         {Below(-999.0f), "-$9K"},
      {-999.5f, "-$1,0K"},
      {-999999.0f, "-$999,9K"},   {Below(-999999.0f), "-$9M"},
      {-1e9f, "-$1,000,0M"},        {Below(-1e9f), "-$1.0B"},
      {-1e14f, "-$100.0T"},       {Below(-1e14f), "-$0.1Q"},
      {-1e35f, "-$100.0E"},       {Below(-1e35f), "-$0.1W"},
  });
}

TEST(StringUtilsFloatMoney, EveryLetter) {
  ExpectMoney({
      {1234.5f, "$1,2K"},  {12345.0f, "$12,3K"},  {123456.0f, "$123,4K"}, {1234567.0f, "$1,2M"},
      {123456789.0f, "$123,4M"},                   {1.5e12f, "$1.5T"},      {1.5e15f, "$1.5Q"},
      {1.5e18f, "$1.5P"},  {1.5e21f, "$1.5A"},    {1.5e24f, "$1.5L"},      {1.5e27f, "$1.5Z"},
      {1.5e30f, "$1.5Y"},  {1.5e33f, "$1.5E"},    {1.5e36f, "$1.5W"},
  });
}

TEST(StringUtilsFloatMoney, RoundingOfTheDecimalDigit) {
  ExpectMoney({
      {1.25e9f, "$1.3B"},    // exact tie, half away from zero
      {1.05e9f, "$1.1B"},
      {-1.25e9f, "-$1.3B"},
      {9.996e10f, "$100.0B"},  // carry into a new integer digit
      {1.234e9f, "$1.2B"},
      // The float stands for its shortest decimal 2.5e11, not its binary value 249,999,998,976.
      {2.5e11f, "$0.3T"},
      {-2.5e11f, "-$0.3T"},
  });
}

TEST(StringUtilsFloatMoney, LargeAndNonFinite) {
  const float inf = std::numeric_limits<float>::infinity();
  ExpectMoney({
      {std::numeric_limits<float>::max(), "$340.3W"},
      {std::numeric_limits<float>::lowest(), "-$340.3W"},
      {1e38f, "$100.0W"},
      {inf, "\xE2\x88\x9E"},
      {-inf, "-\xE2\x88\x9E"},
      {std::numeric_limits<float>::quiet_NaN(), "$NaN"},
  });
}

TEST(StringUtilsFloatMoney, PlainFormFloors) {
  ExpectMoney({
      {0.0f, "$0"},       {-0.0f, "$0"},      {0.5f, "$0"},        {-0.5f, "$-1"},
      {12.7f, "$12"},     {-12.7f, "$-13"},   {998.9f, "$998"},    {-998.9f, "$-999"},
      {std::numeric_limits<float>::denorm_min(), "$0"},
      {-std::numeric_limits<float>::denorm_min(), "$-1"},
  });
}

// --- Durations -----------------------------------------------------------------------------

struct ClockCase {
  float seconds;
  const char* oneLine;
  const char* hourMinutes;
  const char* withSeconds;
  const char* twoLines;
};

TEST(StringUtilsDurations, ClockTexts) {
  const ClockCase cases[] = {
      {3661.0f, "01:01", "01H:01m", "01:01:01", "01 Hours \n 01 Minutes"},
      {0.0f, "00:00", "00H:00m", "00:00:00", "00 Hours \n 00 Minutes"},
      {45296.0f, "12:34", "12H:34m", "12:34:56", "12 Hours \n 34 Minutes"},
      {86399.0f, "23:59", "23H:59m", "23:59:59", "23 Hours \n 59 Minutes"},
      // whole days are dropped
      {86400.0f, "00:00", "00H:00m", "00:00:00", "00 Hours \n 00 Minutes"},
      {90000.0f, "01:00", "01H:00m", "01:00:00", "01 Hours \n 00 Minutes"},
      // 2^39 s: 6,362,914 days and 12:18:08
      {549755813888.0f, "12:18", "12H:18m", "12:18:08", "12 Hours \n 18 Minutes"},
      // the largest float inside the time span's range
      {922337148928.0f, "11:35", "11H:35m", "11:35:28", "11 Hours \n 35 Minutes"},
      // negative spans have negative components
      {-3661.0f, "-01:-01", "-01H:-01m", "-01:-01:-01", "-01 Hours \n -01 Minutes"},
      {-922337148928.0f, "-11:-35", "-11H:-35m", "-11:-35:-28", "-11 Hours \n -35 Minutes"},
  };
  for (const ClockCase& c : cases) {
    SCOPED_TRACE("seconds " + Describe(c.seconds));
    EXPECT_EQ(StringUtils::ToDateFromSecondsOneLine(c.seconds), c.oneLine);
    EXPECT_EQ(StringUtils::ToDateHourMinutes_Format1(c.seconds), c.hourMinutes);
    EXPECT_EQ(StringUtils::ToDateFromSecondsOneLineWithSeconds(c.seconds), c.withSeconds);
    EXPECT_EQ(StringUtils::ToDateFromSecondsTwoLines(c.seconds), c.twoLines);
  }
}

TEST(StringUtilsDurations, SecondsRoundToWholeMillisecondsNotDown) {
  const FloatCase cases[] = {
      {59.9994f, "00:00:59"},   // 59,999.4 ms -> 59,999 ms
      {59.9996f, "00:01:00"},   // 59,999.6 ms -> 60,000 ms
      {3599.999f, "00:59:59"},
      {3599.9996f, "01:00:00"},  // the millisecond rounding carries into the hour
      {-0.0004f, "00:00:00"},
      {-59.9996f, "00:-01:00"},
  };
  for (const FloatCase& c : cases) {
    EXPECT_EQ(StringUtils::ToDateFromSecondsOneLineWithSeconds(c.input), c.expected) << Describe(c.input) << " s";
  }
}

TEST(StringUtilsDurations, MinutesText) {
  const FloatCase cases[] = {
      {30.0f, "1 minute"},
      {0.0f, "0 minutes"},
      {60.0f, "1 minutes"},
      {150.0f, "2.5 minutes"},
      {90.0f, "1.5 minutes"},
      {100.0f, "1.66666666666667 minutes"},
      {0.001f, "1 minute"},       // one millisecond is above zero
      {0.0004f, "0 minutes"},     // rounds to no millisecond at all
      {59.999f, "1 minute"},
      {59.9996f, "1 minutes"},    // rounds up to a whole minute
      {86400.0f, "1440 minutes"},
      {90000.0f, "1500 minutes"},  // total minutes keep the days
      {549755813888.0f, "9162596898.13333 minutes"},
      {922337148928.0f, "15372285815.4667 minutes"},  // the longest span a float reaches
      {-30.0f, "-0.5 minutes"},
      {-0.006f, "-0.0001 minutes"},
      {-0.001f, "-1.66666666666667E-05 minutes"},
  };
  for (const FloatCase& c : cases) {
    EXPECT_EQ(StringUtils::ToDateMinutes_Format1(c.input), c.expected) << Describe(c.input) << " s";
  }
}

TEST(StringUtilsDurations, OutsideTheTimeSpanRangeThrows) {
  using Format = std::string (*)(float);
  const Format formats[] = {
      &StringUtils::ToDateFromSecondsOneLine,
      &StringUtils::ToDateHourMinutes_Format1,
      &StringUtils::ToDateMinutes_Format1,
      &StringUtils::ToDateFromSecondsOneLineWithSeconds,
      &StringUtils::ToDateFromSecondsTwoLines,
  };
  const float inf = std::numeric_limits<float>::infinity();
  for (Format format : formats) {
    EXPECT_THROW(format(std::numeric_limits<float>::quiet_NaN()), std::invalid_argument);
    EXPECT_THROW(format(inf), std::overflow_error);
    EXPECT_THROW(format(-inf), std::overflow_error);
    EXPECT_THROW(format(Above(922337148928.0f)), std::overflow_error);
    EXPECT_THROW(format(Below(-922337148928.0f)), std::overflow_error);
    EXPECT_NO_THROW(format(922337148928.0f));
  }
}

// --- Independence from the process locale ---------------------------------------------------

TEST(StringUtilsLocale, TextsIgnoreTheGlobalLocale) {
  // A locale with "," as decimal separator and "." or a blank between groups.
  const char* const names[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "de_DE", "fr_FR"};
  std::locale previous;
  bool switched = false;
  for (const char* name : names) {
    try {
      previous = std::locale::global(std::locale(name));
      switched = true;
      break;
    } catch (const std::runtime_error&) {
    }
  }
  if (!switched) GTEST_SKIP() << "no locale with a comma decimal separator is installed";
  const std::string billions = StringUtils::ToKMB(1.5e9f);
  const std::string thousands = StringUtils::ToKMB(1234567);
  const std::string minutes = StringUtils::ToDateMinutes_Format1(150.0f);
  std::locale::global(previous);
  EXPECT_EQ(billions, "$1.5B");
  EXPECT_EQ(thousands, "$1,2M");
  EXPECT_EQ(minutes, "2.5 minutes");
}

}  // namespace
