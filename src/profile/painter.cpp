/*
 * Draws a striped pitch and a shirt icon entirely through the abstract painter, keeping no state
 * between calls. Positions are given as fractions of a rectangle and converted to points by one
 * helper, so the shapes scale with the area while line widths, dots and text keep fixed sizes.
 * Call order is layer order: backgrounds come first, markings and text last.
 */
#include "profile/painter.hpp"

#include <algorithm>
#include <array>

namespace velquor::profile {
namespace {

constexpr float kMarkingWidth = 1.2f;

// A point at fractions of a rectangle, from its top-left corner.
Point at(const Rect& r, float fx, float fy) {
  return {r.min.x + fx * r.width(), r.min.y + fy * r.height()};
}

}  // namespace

Rect rect_between(Point a, Point b) {
  return Rect{{std::min(a.x, b.x), std::min(a.y, b.y)}, {std::max(a.x, b.x), std::max(a.y, b.y)}};
}

Rect paint_pitch(Painter& painter, Rect outer) {
  const Rect inner{{outer.min.x + kPitchMargin, outer.min.y + kPitchMargin},
                   {outer.max.x - kPitchMargin, outer.max.y - kPitchMargin}};
  const float w = inner.width();
  const float h = inner.height();
  painter.fill_rect(outer, kPitchTurf, 6.0f);
  // Both edges come from the same formula, so neighbouring bands meet exactly and rounding does
  // not build up. For a height of 500, band 3 runs from 150 to 200.
  for (int k = 0; k < 10; ++k) {
    const float top = inner.min.y + (static_cast<float>(k) * h) / 10.0f;
    const float bottom = inner.min.y + (static_cast<float>(k + 1) * h) / 10.0f;
    painter.fill_rect(Rect{{inner.min.x, top}, {inner.max.x, bottom}},
                      k % 2 == 0 ? kPitchLight : kPitchDark, 0.0f);
  }
  const auto box = [&](float x0, float y0, float x1, float y1) {
    painter.stroke_rect(rect_between(at(inner, x0, y0), at(inner, x1, y1)), kPitchMarking,
                        kMarkingWidth);
  };
  const auto spot = [&](float fx, float fy) {
    painter.fill_circle(at(inner, fx, fy), 2.0f, kPitchMarking);
  };
  painter.stroke_rect(inner, kPitchMarking, kMarkingWidth);
  painter.segment(at(inner, 0.0f, 0.5f), at(inner, 1.0f, 0.5f), kPitchMarking, kMarkingWidth);
  // The shorter side sets the radius, so the circle fits any proportions: 400 by 500 gives 52.
  painter.stroke_circle(inner.centre(), 0.13f * std::min(w, h), kPitchMarking, kMarkingWidth);
  painter.fill_circle(inner.centre(), 2.0f, kPitchMarking);
  box(0.2f, 0.0f, 0.8f, 0.16f);
  box(0.36f, 0.0f, 0.64f, 0.055f);
  spot(0.5f, 0.11f);
  // The negative fraction puts the goal above the playing area, in the turf margin. At a height of
  // 500 it is 9 points deep, within the 14-point margin.
  box(0.44f, -0.018f, 0.56f, 0.0f);
  box(0.2f, 0.84f, 0.8f, 1.0f);
  box(0.36f, 0.945f, 0.64f, 1.0f);
  spot(0.5f, 0.89f);
  box(0.44f, 1.0f, 0.56f, 1.018f);
  return inner;
}

// The shirt's outline is concave, so the fill is split into three convex pieces. The sleeves reach
// in to 0.30 and 0.70, overlapping the body so no gap shows at the seams.
void paint_shirt(Painter& painter, Rect rect, std::string_view label, Rgba fill) {
  const auto p = [&rect](float fx, float fy) { return at(rect, fx, fy); };
  const std::array body = {p(0.24f, 0.08f), p(0.76f, 0.08f), p(0.76f, 1.0f), p(0.24f, 1.0f)};
  const std::array left = {p(0.24f, 0.08f), p(0.0f, 0.29f), p(0.12f, 0.53f), p(0.30f, 0.40f)};
  const std::array right = {p(0.76f, 0.08f), p(1.0f, 0.29f), p(0.88f, 0.53f), p(0.70f, 0.40f)};
  painter.fill_convex(body, fill);
  painter.fill_convex(left, fill);
  painter.fill_convex(right, fill);
  const std::array outline = {p(0.24f, 0.08f), p(0.0f, 0.29f),  p(0.12f, 0.53f), p(0.24f, 0.45f),
                              p(0.24f, 1.0f),  p(0.76f, 1.0f),  p(0.76f, 0.45f), p(0.88f, 0.53f),
                              p(1.0f, 0.29f),  p(0.76f, 0.08f), p(0.59f, 0.08f), p(0.5f, 0.22f),
                              p(0.41f, 0.08f)};
  painter.stroke_closed(outline, kShirtOutline, 1.0f);
  const Point plate_centre = p(0.5f, 0.62f);
  const float half_width = 0.43f * rect.width();
  painter.fill_rect(Rect{{plate_centre.x - half_width, plate_centre.y - 8.0f},
                         {plate_centre.x + half_width, plate_centre.y + 8.0f}},
                    kShirtPlate, 3.0f);
  // The plate is painted even without a label.
  if (label.empty()) return;
  const Point size = painter.text_size(label, 11.0f);
  painter.text({plate_centre.x - size.x / 2.0f, plate_centre.y - size.y / 2.0f}, label, 11.0f,
               Rgba{255, 255, 255, 255});
}

}  // namespace velquor::profile
