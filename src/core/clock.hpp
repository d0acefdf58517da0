#pragma once
// Injectable time: the worker, the layout resolution and the detection log take their clock and
// sleep from here so tests never wait.

#include <chrono>
#include <cstdint>
#include <functional>

namespace velquor {

using MonoTime = std::chrono::steady_clock::time_point;
using MonoClock = std::function<MonoTime()>;
using SleepFn = std::function<void(std::chrono::milliseconds)>;
// Milliseconds since the Unix epoch.
using WallClock = std::function<std::int64_t()>;

MonoClock system_mono_clock();
SleepFn system_sleep();
WallClock system_wall_clock();

}  // namespace velquor
