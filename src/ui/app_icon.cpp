/*
 * Paints the icon in software by supersampling: each pixel averages a grid of sample points, and
 * each point is coloured by its signed distance to a few shapes. A filled shape is where the
 * distance is negative, and an outline is the narrow band around zero. Layers are painted from
 * back to front, so the order of the tests in the sampling function decides what covers what.
 */
#include "ui/app_icon.hpp"

#include <algorithm>
#include <cmath>

namespace velquor::ui {
namespace {

struct Colour {
  float r, g, b;
};

float length(float x, float y) { return std::sqrt(x * x + y * y); }

// Signed distances (negative inside), in pixels.
float rounded_square(float x, float y, float half, float radius) {
  // The absolute values fold all four quadrants into one, and qx, qy are measured from the centre
  // of the corner arc. With half 60 and radius 22, the point (60, 0) gives qx 22 and qy -38, so
  // the result is 22 + 0 - 22 = 0, on the edge.
  const float qx = std::fabs(x) - (half - radius);
  const float qy = std::fabs(y) - (half - radius);
  return length(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - radius;
}

float segment(float x, float y, float ax, float ay, float bx, float by, float half_width) {
  const float px = x - ax, py = y - ay, dx = bx - ax, dy = by - ay;
  // The projection onto the line is clamped to the segment, which gives it round ends. The two end
  // points must differ, or this divides by zero.
  const float t = std::clamp((px * dx + py * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
  return length(px - dx * t, py - dy * t) - half_width;
}

Colour mix(Colour a, Colour b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// Colour and coverage of one sample point, centre of the icon at (0, 0).
void sample(float x, float y, Colour& colour, float& alpha) {
  constexpr float kHalf = 60.0f;
  alpha = 0.0f;
  // Outside the square the colour is left as the caller set it, so it counts only when weighted by
  // alpha.
  if (rounded_square(x, y, kHalf, 22.0f) > 0.0f) return;
  alpha = 1.0f;
  // Night-blue gradient from the top left.
  const float t = std::clamp((x + y + 2 * kHalf) / (4 * kHalf), 0.0f, 1.0f);
  colour = mix(Colour{38, 78, 150}, Colour{12, 24, 52}, t);
  // A thin inner frame and the halfway line and centre circle of a pitch, in faint white.
  const Colour chalk{210, 225, 245};
  const bool frame = std::fabs(rounded_square(x, y, kHalf - 9.0f, 14.0f)) < 1.6f;
  const bool halfway = std::fabs(y) < 1.6f && std::fabs(x) < kHalf - 9.0f;
  const bool circle = std::fabs(length(x, y) - 30.0f) < 1.6f;
  // One blend for all three shapes, so places where they cross are no brighter.
  if (frame || halfway || circle) colour = mix(colour, chalk, 0.45f);
  // The gold "V" with a dark edge, over everything.
  const float v = std::min(segment(x, y, -27.0f, -30.0f, 0.0f, 32.0f, 8.5f),
                           segment(x, y, 27.0f, -30.0f, 0.0f, 32.0f, 8.5f));
  // Fills the whole stroke plus 2.5 pixels; the gold painted next leaves only that margin dark.
  if (v < 2.5f) colour = Colour{10, 18, 35};
  if (v < 0.0f)
    colour = mix(Colour{255, 214, 90}, Colour{235, 160, 20}, std::clamp((y + 30) / 62, 0.0f, 1.0f));
}

}  // namespace

RgbaImage draw_app_icon() {
  RgbaImage image{kIconSize, kIconSize, std::vector<std::uint8_t>(kIconSize * kIconSize * 4)};
  constexpr int kSub = 4;  // 4 x 4 samples a pixel for smooth edges
  for (int py = 0; py < kIconSize; ++py) {
    for (int px = 0; px < kIconSize; ++px) {
      float r = 0, g = 0, b = 0, a = 0;
      for (int sy = 0; sy < kSub; ++sy) {
        for (int sx = 0; sx < kSub; ++sx) {
          // Samples sit at the centres of the sub-cells, from -63.875 to 63.875, so the icon is
          // symmetric. The 64 is half of kIconSize and must change with it.
          const float x = static_cast<float>(px) + (static_cast<float>(sx) + 0.5f) / kSub - 64.0f;
          const float y = static_cast<float>(py) + (static_cast<float>(sy) + 0.5f) / kSub - 64.0f;
          Colour c{0, 0, 0};
          float coverage = 0;
          sample(x, y, c, coverage);
          r += c.r * coverage;
          g += c.g * coverage;
          b += c.b * coverage;
          a += coverage;
        }
      }
      auto* out = &image.pixels[static_cast<std::size_t>((py * kIconSize + px) * 4)];
      const auto byte = [](float v) {
        return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 255.0f)));
      };
      // Dividing by the coverage, not by 16, gives straight alpha, so edge pixels do not darken. A
      // pixel without coverage stays zero.
      if (a > 0) {
        out[0] = byte(r / a);
        out[1] = byte(g / a);
        out[2] = byte(b / a);
      }
      // The sum counts covered samples: 8 of 16 give 127.5, stored as 128.
      out[3] = byte(a * 255.0f / (kSub * kSub));
    }
  }
  return image;
}

}  // namespace velquor::ui
