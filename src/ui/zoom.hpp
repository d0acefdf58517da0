#pragma once
// The zoom of the whole window. Every size written in points goes through `scaled` (or the
// `_scaled` literal) at its use, so that a change of zoom reaches every fixed size at once.

#include <array>
#include <cstdint>

namespace velquor::ui {

// The zoom factors the scale setting offers, by its stored byte (100 %, 125 %, 150 %).
inline constexpr std::array<float, 3> kZoomFactors{1.0f, 1.1f, 1.2f};

// The factor of a stored scale byte; an unknown byte is 1.0.
float zoom_for_scale_byte(std::uint8_t byte);

// The nearest offered factor; what the window applies, whatever it is asked for.
float nearest_zoom(float factor);

// The zoom in force on the UI thread (1.0 until the window sets one).
float current_zoom();
void set_current_zoom(float factor);

inline float scaled(float points) { return points * current_zoom(); }

// Font sizes in points before the zoom.
inline constexpr float kBodyFontSize = 13.0f;
inline constexpr float kHeadingFontSize = 18.0f;
inline constexpr float kGlyphFontSize = 14.0f;

namespace literals {
inline float operator""_scaled(long double points) { return scaled(static_cast<float>(points)); }
inline float operator""_scaled(unsigned long long points) {
  return scaled(static_cast<float>(points));
}
}  // namespace literals

}  // namespace velquor::ui
