/*
 * Gathers frame requests in one shared record until they are taken; the shortest delay stays, so
 * 2.0 then 0.5 leaves 0.5.
 */
#include "ui/pacing.hpp"

#include <algorithm>

namespace velquor::ui {
namespace {
PacingRequests g_requests;  // UI thread only
}

void request_animation_frame() { g_requests.animate = true; }

void request_repaint_after(double seconds) {
  g_requests.after = g_requests.after ? std::min(*g_requests.after, seconds) : seconds;
}

PacingRequests take_pacing_requests() {
  PacingRequests out = g_requests;
  g_requests = {};
  return out;
}

}  // namespace velquor::ui
