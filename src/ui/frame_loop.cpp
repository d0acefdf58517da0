/*
 * Runs the window loop: wait, collect input and wake-ups, draw if there is a reason to, then
 * schedule what the frame asked for. Wake-ups cross threads through a state shared by the signal
 * and its wakers, so a waker stays usable after the signal is gone.
 */
#include "ui/frame_loop.hpp"

#include <atomic>
#include <mutex>

namespace velquor::ui {

struct WakeSignal::State {
  std::mutex mutex;
  bool open = true;
  std::atomic<bool> pending{false};
  std::function<void()> post;
};

WakeSignal::WakeSignal(std::function<void()> post) : state_(std::make_shared<State>()) {
  state_->post = std::move(post);
}

Waker WakeSignal::waker() const {
  return Waker([state = state_] {
    state->pending = true;
    // The post runs under the lock, so close() returns only when no post is running and none can
    // follow. The post must not call close() itself, or it would deadlock.
    std::lock_guard lock(state->mutex);
    if (state->open && state->post) state->post();
  });
}

bool WakeSignal::take() { return state_->pending.exchange(false); }

void WakeSignal::close() {
  std::lock_guard lock(state_->mutex);
  state_->open = false;
}

void schedule_requests(RepaintSchedule& schedule, double now, const FrameRequests& requests) {
  if (requests.repaint_delay) schedule.repaint_after(now, *requests.repaint_delay);
  if (requests.animate) schedule.repaint_now();
  if (requests.repaint_after) schedule.repaint_after(now, *requests.repaint_after);
  // The text field is excepted because an active one would otherwise keep frames running without
  // pause.
  if (requests.pointer_held || (requests.item_active && !requests.text_input)) {
    schedule.repaint_now();
  } else if (requests.text_input) {
    schedule.repaint_after(now, 0.2);
  }
  if (requests.dialog_open) schedule.repaint_after(now, 0.1);
}

void run_frame_loop(FramePlatform& platform, WakeSignal& wake, const FrameDrawer& draw) {
  RepaintSchedule schedule;
  while (!platform.close_requested()) {
    platform.wait_events(schedule.wait_seconds(platform.now()));
    // No frame for a window that is closing.
    if (platform.close_requested()) break;
    if (platform.take_input()) schedule.input_arrived();
    // Taken before the frame: a wake-up raised while it is drawn is for the next one.
    const bool woken = wake.take();
    const double now = platform.now();
    // An event that is neither input nor a wake-up goes back to waiting without a frame, unless
    // one is due.
    if (!woken && !schedule.frame_due(now)) continue;
    schedule.frame_started(now);
    const FrameOutcome outcome = draw(now);
    if (outcome.close) break;
    schedule_requests(schedule, now, outcome.requests);
  }
}

}  // namespace velquor::ui
