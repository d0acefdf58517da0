#pragma once
// The pitch and the shirt icon, drawn through a small painter interface so that the drawing can be
// checked shape by shape without a window: the toolkit layer adapts it to its draw list, tests
// record what is painted.

#include <cstdint>
#include <span>
#include <string_view>

#include "core/colour.hpp"

namespace velquor::profile {

struct Point {
  float x = 0.0f;
  float y = 0.0f;
  friend bool operator==(const Point&, const Point&) = default;
};

struct Rect {
  Point min;
  Point max;
  float width() const { return max.x - min.x; }
  float height() const { return max.y - min.y; }
  Point centre() const { return {(min.x + max.x) / 2.0f, (min.y + max.y) / 2.0f}; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

// The rectangle of two corner points in any order.
Rect rect_between(Point a, Point b);

class Painter {
 public:
  virtual ~Painter() = default;
  virtual void fill_rect(Rect rect, Rgba colour, float rounding) = 0;
  // Stroked on the inside of the rectangle's edge, square corners, no fill.
  virtual void stroke_rect(Rect rect, Rgba colour, float thickness) = 0;
  virtual void stroke_circle(Point centre, float radius, Rgba colour, float thickness) = 0;
  virtual void fill_circle(Point centre, float radius, Rgba colour) = 0;
  virtual void segment(Point from, Point to, Rgba colour, float thickness) = 0;
  virtual void fill_convex(std::span<const Point> points, Rgba colour) = 0;
  // A closed line through the points, centred on the path.
  virtual void stroke_closed(std::span<const Point> points, Rgba colour, float thickness) = 0;
  // The laid-out size of one unwrapped line of the proportional font at `size` points.
  virtual Point text_size(std::string_view text, float size) = 0;
  virtual void text(Point top_left, std::string_view text, float size, Rgba colour) = 0;
};

inline constexpr float kPitchMargin = 14.0f;
inline constexpr Rgba kPitchTurf{26, 80, 49, 255};
inline constexpr Rgba kPitchLight{38, 111, 65, 255};
inline constexpr Rgba kPitchDark{32, 99, 58, 255};
inline constexpr Rgba kPitchMarking{208, 230, 208, 255};
inline constexpr Rgba kShirtOutline{225, 235, 240, 255};
inline constexpr Rgba kShirtPlate{19, 36, 48, 255};

// Paints a pitch, goals at top and bottom, and returns the inner playing area (the rectangle
// shrunk by 14 points on every side).
Rect paint_pitch(Painter& painter, Rect outer);

// Paints a shirt filling the rectangle with `label` centred on its plate.
void paint_shirt(Painter& painter, Rect rect, std::string_view label, Rgba fill);

}  // namespace velquor::profile
