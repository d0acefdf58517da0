#pragma once
// The window's event-driven loop without a windowing system: when it waits for events and for
// how long, when it draws a frame, and how the wake-ups of other threads reach it. Each system
// gives its waits, its clock and what its events said through `FramePlatform`; the frame itself
// is drawn by the caller.

#include <functional>
#include <memory>
#include <optional>

#include "ui/repaint_schedule.hpp"
#include "ui/window.hpp"

namespace velquor::ui {

// What a windowing system does for the loop.
class FramePlatform {
 public:
  virtual ~FramePlatform() = default;
  virtual double now() = 0;  // seconds on a monotonic clock
  // Waits at most `seconds` for an event, then handles every event there is; 0: only handles
  // those already there.
  virtual void wait_events(double seconds) = 0;
  virtual bool close_requested() = 0;  // the user or the system closed the window
  virtual bool take_input() = 0;       // an input event was handled since the last call
};

// Wake-ups from any thread (the worker after a reply). A wake-up is marked before the platform's
// wait is ended, so that one raised while a frame is drawn is not lost; once closed, a wake-up
// no longer reaches the platform, whose window may be gone.
class WakeSignal {
 public:
  // `post` ends the platform's wait; it is called from the waking thread.
  explicit WakeSignal(std::function<void()> post);
  ~WakeSignal() { close(); }
  WakeSignal(const WakeSignal&) = delete;
  WakeSignal& operator=(const WakeSignal&) = delete;

  // Hands out wake-ups; they may outlive this.
  Waker waker() const;
  // Whether a wake-up came since the last call.
  bool take();
  void close();

 private:
  struct State;
  std::shared_ptr<State> state_;
};

// What a frame asked for the frames after it.
struct FrameRequests {
  std::optional<double> repaint_delay;  // the application's, through its FrameContext
  bool animate = false;                 // a widget animates
  std::optional<double> repaint_after;  // a widget waits for a time (seconds)
  bool pointer_held = false;            // a mouse button is down
  bool item_active = false;             // a widget is active
  bool text_input = false;              // a text field has the keyboard
  bool dialog_open = false;             // the folder picker's dialog is open
};

// Turns a frame's requests into the schedule's: while the pointer holds a widget the frames run
// freely; a text field only needs its caret to blink; an open dialog is looked at ten times a
// second for its answer.
void schedule_requests(RepaintSchedule& schedule, double now, const FrameRequests& requests);

struct FrameOutcome {
  bool close = false;  // the application closed the window
  FrameRequests requests;
};

// Draws one frame at `now` (the time the loop passes to the application).
using FrameDrawer = std::function<FrameOutcome(double now)>;

// Runs until the window is closed: waits for events up to the next repaint deadline and draws a
// frame only when one is due, an input arrived or a wake-up came.
void run_frame_loop(FramePlatform& platform, WakeSignal& wake, const FrameDrawer& draw);

}  // namespace velquor::ui
