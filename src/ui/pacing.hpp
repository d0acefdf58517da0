#pragma once
// Requests for further frames raised while a frame is drawn (a spinner, a widget waiting for a
// time); the window's loop takes them after the frame.

#include <optional>

namespace velquor::ui {

void request_animation_frame();
void request_repaint_after(double seconds);

struct PacingRequests {
  bool animate = false;
  std::optional<double> after;  // seconds
};

// What was asked since the last call, cleared.
PacingRequests take_pacing_requests();

}  // namespace velquor::ui
