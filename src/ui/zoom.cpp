/*
 * Keeps the window's zoom and snaps a requested factor to the nearest offered one, so `g_zoom`
 * holds only values of `kZoomFactors`.
 */
#include "ui/zoom.hpp"

#include <cmath>

namespace velquor::ui {
namespace {
float g_zoom = 1.0f;  // UI thread only
}

float zoom_for_scale_byte(std::uint8_t byte) {
  return byte < kZoomFactors.size() ? kZoomFactors[byte] : 1.0f;
}

float nearest_zoom(float factor) {
  if (!std::isfinite(factor)) return 1.0f;
  float best = kZoomFactors[0];
  for (float f : kZoomFactors) {
    // Strictly less, so a tie keeps the earlier, smaller factor.
    if (std::fabs(f - factor) < std::fabs(best - factor)) best = f;
  }
  return best;
}

float current_zoom() { return g_zoom; }
void set_current_zoom(float factor) { g_zoom = nearest_zoom(factor); }

}  // namespace velquor::ui
