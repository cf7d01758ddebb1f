#pragma once
// Date-times of the device's local clock as ticks: a signed 64-bit count of 100-nanosecond
// intervals since 0001-01-01 00:00:00, the form in which the presence detectors keep their stamps.
#include <cstdint>
#include <functional>

namespace Template::Scripts::TimeServices {

struct DateTime {
  static constexpr std::int64_t TicksPerSecond = 10'000'000;
  static constexpr std::int64_t TicksPerDay = 86'400 * TicksPerSecond;
  // 9999-12-31 23:59:59.9999999, the last representable moment.
  static constexpr std::int64_t MaxTicks = 3'155'378'975'999'999'999;
  // 1970-01-01 00:00:00.
  static constexpr std::int64_t UnixEpochTicks = 621'355'968'000'000'000;

  std::int64_t Ticks = 0;

  // The local clock now: the system time moved by the local time zone's current offset.
  static DateTime Now();
  // Whether `ticks` names a moment between 0001-01-01 and the end of 9999.
  static constexpr bool IsValid(std::int64_t ticks) { return ticks >= 0 && ticks <= MaxTicks; }

  bool operator==(const DateTime&) const = default;
};

// (later − earlier) in seconds and in days, as 64-bit floats. Both must be valid date-times, so the
// tick difference cannot overflow.
inline double TotalSeconds(DateTime later, DateTime earlier) {
  return static_cast<double>(later.Ticks - earlier.Ticks) / static_cast<double>(DateTime::TicksPerSecond);
}
inline double TotalDays(DateTime later, DateTime earlier) {
  return static_cast<double>(later.Ticks - earlier.Ticks) / static_cast<double>(DateTime::TicksPerDay);
}

// Where a detector reads the current time; DateTime::Now unless a test injects its own.
using Clock = std::function<DateTime()>;

}  // namespace Template::Scripts::TimeServices
