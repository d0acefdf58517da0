/*
 * Merges a frame's repaint requests: the soonest wins, and negative delays count as zero.
 */
#include <algorithm>

#include "ui/window.hpp"

namespace velquor::ui {

void FrameContext::repaint_after(double seconds) {
  seconds = std::max(0.0, seconds);
  repaint_ = repaint_ ? std::min(*repaint_, seconds) : seconds;
}

}  // namespace velquor::ui
