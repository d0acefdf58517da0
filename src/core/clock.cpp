/*
 * Supplies the real clocks and sleep as stateless lambdas: steady time for intervals, since it
 * never runs backwards, and system time for timestamps, which can jump when adjusted.
 */
#include "core/clock.hpp"

#include <thread>

namespace velquor {

MonoClock system_mono_clock() {
  return [] { return std::chrono::steady_clock::now(); };
}

SleepFn system_sleep() {
  return [](std::chrono::milliseconds d) { std::this_thread::sleep_for(d); };
}

WallClock system_wall_clock() {
  return [] {
    return static_cast<std::int64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                         std::chrono::system_clock::now().time_since_epoch())
                                         .count());
  };
}

}  // namespace velquor
