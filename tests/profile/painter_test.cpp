/*
 * Checks the drawing of the pitch and of a player's shirt by recording the shapes instead of
 * painting them. The tests address shapes by their position in the recording, so a change in paint
 * order breaks the indices used here even if the picture looks the same. Most expected sizes scale
 * with the rectangle passed in, while the pitch margin, spot radius, plate height and font size
 * are fixed.
 */
#include "profile/painter.hpp"

#include <gtest/gtest.h>

#include "profile/recording_painter.hpp"

namespace velquor::profile {
namespace {

using testing::RecordingPainter;
using testing::Shape;
using Kind = Shape::Kind;

// The margin is 14 on each side: 10 + 14 = 24 and 1010 - 14 = 996. The inner height of 572 is
// split into ten bands of 57.2.
TEST(PaintPitch, InnerAreaBandsAndCircleOfAWidePitch) {
  RecordingPainter painter;
  const Rect inner = paint_pitch(painter, Rect{{10, 20}, {1010, 620}});
  EXPECT_EQ(inner, (Rect{{24, 34}, {996, 606}}));
  EXPECT_FLOAT_EQ(inner.width(), 972.0f);
  EXPECT_FLOAT_EQ(inner.height(), 572.0f);

  // Turf comes first, then the bands at 1 to 10, then the markings at 11 to 22.
  ASSERT_EQ(painter.shapes.size(), 1u + 10u + 12u);
  EXPECT_EQ(painter.shapes[0].kind, Kind::FillRect);
  EXPECT_EQ(painter.shapes[0].rounding, 6.0f);
  EXPECT_EQ(painter.shapes[0].colour, kPitchTurf);
  for (int k = 0; k < 10; ++k) {
    const Shape& band = painter.shapes[1 + static_cast<std::size_t>(k)];
    EXPECT_NEAR(band.rect.min.y, 34.0f + 57.2f * static_cast<float>(k), 1e-3f) << k;
    EXPECT_NEAR(band.rect.max.y, 34.0f + 57.2f * static_cast<float>(k + 1), 1e-3f) << k;
    EXPECT_EQ(band.rect.min.x, 24.0f);
    EXPECT_EQ(band.rect.max.x, 996.0f);
    EXPECT_EQ(band.colour, k % 2 == 0 ? kPitchLight : kPitchDark) << k;
  }
  const Shape& circle = painter.shapes[13];
  ASSERT_EQ(circle.kind, Kind::StrokeCircle);
  // The radius is 0.13 of the shorter inner side, here the height: 0.13 * 572 = 74.36.
  EXPECT_NEAR(circle.radius, 74.36f, 1e-3f);
  EXPECT_EQ(circle.centre, inner.centre());
  for (std::size_t i = 11; i < painter.shapes.size(); ++i) {
    EXPECT_EQ(painter.shapes[i].colour, kPitchMarking) << i;
  }
}

TEST(PaintPitch, NarrowPitchTakesTheCircleFromItsWidthAndGoalsSitInTheMargin) {
  RecordingPainter painter;
  const Rect inner = paint_pitch(painter, Rect{{0, 0}, {228, 528}});  // inner 200 x 500
  // Now the width is shorter: 0.13 * 200 = 26, where the height would give 65.
  EXPECT_NEAR(painter.shapes[13].radius, 26.0f, 1e-4f);
  const Shape& top_goal = painter.shapes[18];
  const Shape& bottom_goal = painter.shapes[22];
  ASSERT_EQ(top_goal.kind, Kind::StrokeRect);
  ASSERT_EQ(bottom_goal.kind, Kind::StrokeRect);
  // The goal is 0.018 * 500 = 9 deep, within the margin of 14, and ends on the edge of the inner
  // area.
  EXPECT_NEAR(top_goal.rect.min.y, inner.min.y - 0.018f * 500.0f, 1e-3f);
  EXPECT_EQ(top_goal.rect.max.y, inner.min.y);
  EXPECT_NEAR(top_goal.rect.min.x, inner.min.x + 0.44f * 200.0f, 1e-3f);
  EXPECT_EQ(bottom_goal.rect.min.y, inner.max.y);
  EXPECT_NEAR(bottom_goal.rect.max.y, inner.max.y + 9.0f, 1e-3f);
  // Spots are filled discs of radius 2: the centre and both penalty spots.
  for (const std::size_t i : {std::size_t{14}, std::size_t{17}, std::size_t{21}}) {
    EXPECT_EQ(painter.shapes[i].kind, Kind::FillCircle) << i;
    EXPECT_EQ(painter.shapes[i].radius, 2.0f);
  }
  EXPECT_NEAR(painter.shapes[17].centre.y, inner.min.y + 0.11f * 500.0f, 1e-3f);
}

TEST(PaintShirt, PlateOfFixedHeightWithTheLabelCentred) {
  for (const std::string_view label : {"DC (L)", "GL"}) {
    RecordingPainter painter;
    paint_shirt(painter, Rect{{100, 200}, {154, 230}}, label, Rgba{48, 104, 190, 255});
    ASSERT_EQ(painter.shapes.size(), 6u);
    // Three convex quads fill the shirt, while its outline is a single closed loop of 13 points.
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(painter.shapes[i].kind, Kind::FillConvex);
      EXPECT_EQ(painter.shapes[i].colour, (Rgba{48, 104, 190, 255}));
      EXPECT_EQ(painter.shapes[i].points.size(), 4u);
    }
    const Shape& outline = painter.shapes[3];
    EXPECT_EQ(outline.kind, Kind::StrokeClosed);
    EXPECT_EQ(outline.points.size(), 13u);
    EXPECT_EQ(outline.colour, kShirtOutline);
    const Shape& plate = painter.shapes[4];
    EXPECT_NEAR(plate.rect.width(), 46.44f, 1e-3f);
    EXPECT_NEAR(plate.rect.height(), 16.0f, 1e-4f);
    EXPECT_NEAR(plate.rect.centre().y, 200.0f + 18.6f, 1e-3f);
    EXPECT_NEAR(plate.rect.centre().x, 127.0f, 1e-3f);
    EXPECT_EQ(plate.rounding, 3.0f);
    const Shape& text = painter.shapes[5];
    ASSERT_EQ(text.kind, Kind::Text);
    EXPECT_EQ(text.text, label);
    EXPECT_EQ(text.radius, 11.0f) << "font size";
    // The recorded text counts as 6 wide per byte and 13 high, so "DC (L)" is 36 wide and starts
    // at 127 - 18 = 109.
    const float w = 6.0f * static_cast<float>(label.size());
    EXPECT_NEAR(text.rect.min.x + w / 2.0f, 127.0f, 1e-3f);
    EXPECT_NEAR(text.rect.min.y + 6.5f, 218.6f, 1e-3f);
  }
  RecordingPainter empty;
  paint_shirt(empty, Rect{{0, 0}, {54, 30}}, "", Rgba{});
  // The three fills, the outline and the plate remain.
  EXPECT_EQ(empty.shapes.size(), 5u) << "an empty label paints no text";
}

}  // namespace
}  // namespace velquor::profile
