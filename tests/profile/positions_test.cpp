/*
 * Pins the breakpoints of the positions page: when it splits into two columns, when the heading is
 * shown, how large the pitch is and how its markers shrink.
 */
#include "profile/positions.hpp"

#include <gtest/gtest.h>

namespace velquor::profile {
namespace {

// With two columns the left one takes 0.4 of the width, up to 440: 820 gives 328. The heading
// costs 24 of height and needs 390 left over, so 414 keeps it and 413 drops it, giving the pitch
// the full 413.
TEST(PositionsLayout, OneOrTwoColumnsAndThePitchSide) {
  const struct {
    float width, height;
    bool two, heading;
    float left, side;
  } cases[] = {
      {819, 600, false, true, 0, 500},  // min(500, max(390, 576))
      {819, 300, false, true, 0, 390},
      {820, 600, true, true, 328, 500},
      {820, 413, true, false, 328, 413},
      {820, 414, true, true, 328, 390},
      {820, 300, true, false, 328, 340},
      {2000, -5, true, false, 440, 340},
  };
  for (const auto& c : cases) {
    const PositionsLayout got = positions_layout(c.width, c.height);
    EXPECT_EQ(got.two_columns, c.two) << c.width << "x" << c.height;
    EXPECT_EQ(got.heading, c.heading) << c.width << "x" << c.height;
    EXPECT_FLOAT_EQ(got.side, c.side) << c.width << "x" << c.height;
    if (c.two) {
      EXPECT_FLOAT_EQ(got.left_width, c.left) << c.width;
    }
  }
}

// Height is shirt plus gap plus 22, as in 24 + 4 + 22 = 50.
TEST(MarkerSize, CompactBelow390AndSmallerShirtsBelow360) {
  const struct {
    float side;
    bool compact;
    float shirt, gap, height;
  } cases[] = {{389, true, 22, 2, 46}, {359, true, 20, 2, 44}, {390, false, 24, 4, 50},
               {360, true, 22, 2, 46}};
  for (const auto& c : cases) {
    const MarkerSize got = marker_size(c.side);
    EXPECT_EQ(got.compact, c.compact) << c.side;
    EXPECT_EQ(got.shirt, c.shirt) << c.side;
    EXPECT_EQ(got.gap, c.gap) << c.side;
    EXPECT_EQ(got.height, c.height) << c.side;
  }
}

}  // namespace
}  // namespace velquor::profile
