/*
 * Works out how long the loop may sleep from the last frame's time, the nearest deadline and the
 * count of settling frames.
 */
#include "ui/repaint_schedule.hpp"

#include <algorithm>

namespace velquor::ui {

void RepaintSchedule::repaint_after(double now, double delay) {
  const double at = now + std::max(0.0, delay);
  if (deadline_ < 0.0 || at < deadline_) deadline_ = at;
}

double RepaintSchedule::wait_seconds(double now) const {
  if (last_frame_ < 0.0) return 0.0;
  // Free running is still paced: after a frame at 10.000 s the next is due at about 10.017 s.
  if (continuous_ || settle_ > 0) return std::max(0.0, last_frame_ + kMinInterval - now);
  double until = last_frame_ + kMaxWait;
  if (deadline_ >= 0.0) until = std::min(until, deadline_);
  return std::max(0.0, until - now);
}

void RepaintSchedule::frame_started(double now) {
  last_frame_ = now;
  continuous_ = false;
  if (settle_ > 0) --settle_;
  if (deadline_ >= 0.0 && deadline_ <= now) deadline_ = -1.0;
}

}  // namespace velquor::ui
