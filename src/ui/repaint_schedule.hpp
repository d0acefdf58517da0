#pragma once
// When the window draws its next frame. The loop sleeps until an event or the nearest repaint
// deadline (never longer than a second); it runs freely only while something animates, a
// widget is held, or an input has just arrived and the toolkit needs a few frames to settle.

namespace velquor::ui {

class RepaintSchedule {
 public:
  static constexpr double kMaxWait = 1.0;  // seconds
  static constexpr int kSettleFrames = 2;  // frames drawn after an input without further input
  static constexpr double kMinInterval = 1.0 / 60.0;  // free running never goes faster

  // A frame is wanted `delay` seconds after `now` (the nearest request wins).
  void repaint_after(double now, double delay);
  // The next frame is wanted at once (an animation, a held widget).
  void repaint_now() { continuous_ = true; }
  // An input event arrived: draw now and a few frames after it.
  void input_arrived() { settle_ = kSettleFrames + 1; }

  // How long the loop may sleep, from `now`: 0 when a frame is due.
  double wait_seconds(double now) const;
  // Whether a frame is due at `now` (after the sleep, or after a wake-up without input).
  bool frame_due(double now) const { return wait_seconds(now) <= 0.0; }
  // A frame begins at `now`: the requests it serves are gone; those made while it is drawn
  // are for the frames after it.
  void frame_started(double now);

 private:
  double deadline_ = -1.0;  // < 0: none
  double last_frame_ = -1.0;
  bool continuous_ = false;
  int settle_ = 0;
};

}  // namespace velquor::ui
