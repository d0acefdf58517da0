/*
 * Implements Painter by appending one Shape per drawing call to a public list and drawing nothing.
 * The kind tells which fields of a shape carry values, and the rest stay zero or empty. Measuring
 * text records nothing and answers from fixed glyph sizes, so layout results do not depend on a
 * font.
 */
#pragma once
// A painter that keeps every shape it is given, in order, so tests read the drawing back.

#include <string>
#include <vector>

#include "profile/painter.hpp"

namespace velquor::profile::testing {

// The painter fills this by position, so the member order matters: swapping radius, thickness and
// rounding would still compile but put values in the wrong fields.
struct Shape {
  enum class Kind { FillRect, StrokeRect, StrokeCircle, FillCircle, Segment, FillConvex,
                    StrokeClosed, Text };
  Kind kind;
  Rect rect{};
  Point centre{};
  float radius = 0.0f;
  float thickness = 0.0f;
  float rounding = 0.0f;
  Rgba colour{};
  std::vector<Point> points;
  std::string text;
};

class RecordingPainter final : public Painter {
 public:
  // Nothing here clears the list, so shapes from successive drawings pile up.
  std::vector<Shape> shapes;
  // Every glyph is 6 x 13 points, enough to check the centring.
  float glyph_width = 6.0f;
  float line_height = 13.0f;

  void fill_rect(Rect rect, Rgba colour, float rounding) override {
    shapes.push_back({Shape::Kind::FillRect, rect, {}, 0, 0, rounding, colour, {}, {}});
  }
  void stroke_rect(Rect rect, Rgba colour, float thickness) override {
    shapes.push_back({Shape::Kind::StrokeRect, rect, {}, 0, thickness, 0, colour, {}, {}});
  }
  void stroke_circle(Point centre, float radius, Rgba colour, float thickness) override {
    shapes.push_back({Shape::Kind::StrokeCircle, {}, centre, radius, thickness, 0, colour, {}, {}});
  }
  void fill_circle(Point centre, float radius, Rgba colour) override {
    shapes.push_back({Shape::Kind::FillCircle, {}, centre, radius, 0, 0, colour, {}, {}});
  }
  void segment(Point from, Point to, Rgba colour, float thickness) override {
    shapes.push_back({Shape::Kind::Segment, {}, {}, 0, thickness, 0, colour, {from, to}, {}});
  }
  // The span does not own its points, so they are copied to outlive the call.
  void fill_convex(std::span<const Point> points, Rgba colour) override {
    shapes.push_back({Shape::Kind::FillConvex, {}, {}, 0, 0, 0, colour,
                      std::vector<Point>(points.begin(), points.end()), {}});
  }
  void stroke_closed(std::span<const Point> points, Rgba colour, float thickness) override {
    shapes.push_back({Shape::Kind::StrokeClosed, {}, {}, 0, thickness, 0, colour,
                      std::vector<Point>(points.begin(), points.end()), {}});
  }
  // The width counts bytes and ignores the font size: a five-byte text measures 30 by 13.
  Point text_size(std::string_view text, float) override {
    return {glyph_width * static_cast<float>(text.size()), line_height};
  }
  // The rect has no extent, since both corners are the top left, and the font size is kept in
  // radius.
  void text(Point top_left, std::string_view text, float size, Rgba colour) override {
    shapes.push_back({Shape::Kind::Text, Rect{top_left, top_left}, {}, size, 0, 0, colour, {},
                      std::string(text)});
  }
};

}  // namespace velquor::profile::testing
