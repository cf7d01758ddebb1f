#pragma once
// When this process began, on the steady clock: what a cold start is counted from. On Linux the
// kernel's record of the exec (to its 10 ms tick, so a figure from it may read up to a tick long);
// elsewhere the moment the engine's static data was set up, after the program was loaded.
#include <chrono>

namespace engine {

std::chrono::steady_clock::time_point ProcessStartTime();

}  // namespace engine
