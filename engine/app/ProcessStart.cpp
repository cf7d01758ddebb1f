#include "engine/app/ProcessStart.h"

#include <fstream>
#include <sstream>
#include <string>

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <time.h>
#include <unistd.h>
#endif

namespace engine {

namespace {

const std::chrono::steady_clock::time_point g_loaded = std::chrono::steady_clock::now();

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
// Seconds from the process's start to now, from /proc/self/stat's start time (clock ticks after
// boot) and the boot clock; negative when it cannot be read.
double SecondsSinceExec() {
  std::ifstream in("/proc/self/stat");
  std::string stat;
  if (!std::getline(in, stat)) return -1;
  // The command name (field 2) is in parentheses and may hold spaces: count fields after it.
  const auto close = stat.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(stat.substr(close + 1));
  std::string field;
  unsigned long long startTicks = 0;
  for (int i = 3; i <= 22 && (fields >> field); ++i)
    if (i == 22) startTicks = std::stoull(field);
  const long hz = sysconf(_SC_CLK_TCK);
  timespec boot{};
  if (startTicks == 0 || hz <= 0 || clock_gettime(CLOCK_BOOTTIME, &boot) != 0) return -1;
  const double now = static_cast<double>(boot.tv_sec) + static_cast<double>(boot.tv_nsec) * 1e-9;
  return now - static_cast<double>(startTicks) / static_cast<double>(hz);
}
#endif

}  // namespace

std::chrono::steady_clock::time_point ProcessStartTime() {
  static const std::chrono::steady_clock::time_point start = [] {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
    const auto now = std::chrono::steady_clock::now();
    double since = -1;
    try {
      since = SecondsSinceExec();
    } catch (const std::exception&) {
    }
    // Sane only when it lies before the engine's own start-up and within a minute of now.
    const auto exec = now - std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                std::chrono::duration<double>(since));
    if (since >= 0 && since < 60 && exec <= g_loaded) return exec;
#endif
    return g_loaded;
  }();
  return start;
}

}  // namespace engine
