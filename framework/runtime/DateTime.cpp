#include "framework/runtime/DateTime.h"

#include <chrono>
#include <ctime>

namespace Template::Scripts::TimeServices {

DateTime DateTime::Now() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::int64_t sinceEpoch = floor<duration<std::int64_t, std::ratio<1, TicksPerSecond>>>(now.time_since_epoch()).count();
  const std::time_t seconds = system_clock::to_time_t(now);
  std::tm local{};
  std::int64_t offsetSeconds = 0;
  if (localtime_r(&seconds, &local)) offsetSeconds = local.tm_gmtoff;
  return DateTime{UnixEpochTicks + sinceEpoch + offsetSeconds * TicksPerSecond};
}

}  // namespace Template::Scripts::TimeServices
