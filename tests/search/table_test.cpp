// The rules the three tables share: header clicks, list keys, the rows in view, the colour
// bands and the row tints.

#include "search/search_table.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace velquor::search {
namespace {

// Calls the functions shared by the tables with literal input and compares whole results, so
// neither a window nor a game is involved. The list keys and the ability bands run through case
// tables in one loop, with the case's text or value streamed into the failure message. The tests
// share no state, but the header test depends on call order: each click starts from the column and
// direction the one before it left. Col is a made-up column type for that test, passed to
// apply_header_click in place of a table's own.
enum class Col : std::uint8_t { A, B };

TEST(SearchTable, HeaderRule) {
  Col col = Col::A;
  bool desc = true;
  apply_header_click(col, desc, Col::A);
  EXPECT_EQ(col, Col::A);
  EXPECT_FALSE(desc);
  apply_header_click(col, desc, Col::A);
  EXPECT_TRUE(desc);
  // Another column starts ascending even after a descending one.
  apply_header_click(col, desc, Col::B);
  EXPECT_EQ(col, Col::B);
  EXPECT_FALSE(desc);
}

TEST(SearchTable, ListKeys) {
  using Rule = BothKeysRule;
  constexpr auto none = std::nullopt;
  struct Case {
    const char* what;
    std::size_t count;
    std::optional<std::size_t> selected;
    NavKeys keys;
    // Decides when up and down are both set. With row 2 of 5 selected, UpWins gives 1 and
    // DownWinsWhileListed gives 3; with no selection the latter goes up too, to row 4.
    Rule rule;
    // In order: the row to move to (empty when there is no move), whether a row opens, and which.
    // A move counts before enter, so down plus enter without a selection opens row 0.
    ListKeyOutcome want;
  };
  const Case cases[] = {
      {"empty list ignores keys", 0, none, {true, true, true}, Rule::UpWins, {}},
      {"down without selection: first", 5, none, {false, true, false}, Rule::UpWins, {0, false, 0}},
      {"up without selection: last", 5, none, {true, false, false}, Rule::UpWins, {4, false, 0}},
      {"down moves one", 5, 2, {false, true, false}, Rule::UpWins, {3, false, 0}},
      {"up moves one", 5, 2, {true, false, false}, Rule::UpWins, {1, false, 0}},
      {"down stays on last", 5, 4, {false, true, false}, Rule::UpWins, {4, false, 0}},
      {"up stays on first", 5, 0, {true, false, false}, Rule::UpWins, {0, false, 0}},
      {"one row: up selects it", 1, none, {true, false, false}, Rule::UpWins, {0, false, 0}},
      {"one row: down selects it", 1, none, {false, true, false}, Rule::UpWins, {0, false, 0}},
      {"enter opens the selection", 5, 3, {false, false, true}, Rule::UpWins, {none, true, 3}},
      {"enter without selection", 5, none, {false, false, true}, Rule::UpWins, {}},
      {"enter after a move", 5, none, {false, true, true}, Rule::UpWins, {0, true, 0}},
      {"both: up wins", 5, 2, {true, true, false}, Rule::UpWins, {1, false, 0}},
      {"both, clubs, listed: down", 5, 2, {true, true, false}, Rule::DownWinsWhileListed,
       {3, false, 0}},
      {"both, clubs, not listed: up", 5, none, {true, true, false}, Rule::DownWinsWhileListed,
       {4, false, 0}},
      {"a position beyond the rows is not listed", 3, 7, {false, true, false}, Rule::UpWins,
       {0, false, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(apply_list_keys(c.count, c.selected, c.keys, c.rule), c.want) << c.what;
  }
}

TEST(SearchTable, RowsInView) {
  const float pitch = row_pitch(4.0f);  // 26
  EXPECT_EQ(scroll_offset_for(10, 4.0f), 260.0f);
  EXPECT_EQ(visible_rows(0, 100, pitch, 1000), (VisibleRows{0, 4}));
  // The end is exclusive: 260 / 26 = 10 and 312 / 26 = 12 exactly, so row 12 stays out. At offset
  // 265 the end is 317 / 26 = 12.2, rounded up to 13.
  EXPECT_EQ(visible_rows(260, 52, pitch, 1000), (VisibleRows{10, 12}));
  EXPECT_EQ(visible_rows(265, 52, pitch, 1000), (VisibleRows{10, 13}));
  EXPECT_EQ(visible_rows(25000, 500, pitch, 1000), (VisibleRows{961, 981}));
  EXPECT_EQ(visible_rows(1e9f, 500, pitch, 1000), (VisibleRows{1000, 1000}));
  // A negative offset counts as 0 before the height is added: 30 / 26 rounds up to 2.
  EXPECT_EQ(visible_rows(-50, 30, pitch, 3), (VisibleRows{0, 2}));
  EXPECT_EQ(visible_rows(0, 100, pitch, 0), (VisibleRows{}));
  // NaN passes no comparison and cannot be converted to an index, so it has to give the empty
  // range.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(visible_rows(nan, 100, pitch, 10), (VisibleRows{}));
  EXPECT_EQ(visible_rows(0, 100, 0.0f, 10), (VisibleRows{}));
}

TEST(SearchTable, AbilityBands) {
  const Rgba red = rgb(0xF4, 0x43, 0x36), orange = rgb(0xFF, 0x98, 0x00),
             lime = rgb(0xCD, 0xDC, 0x39), light = rgb(0x8B, 0xC3, 0x4A),
             green = rgb(0x4C, 0xAF, 0x50);
  // Both sides of each boundary: the upper value, such as 30, still belongs to the lower band.
  const std::pair<int, Rgba> cases[] = {
      {0, red},     {1, red},     {30, red},     {31, orange}, {70, orange},
      {71, lime},   {110, lime},  {111, light},  {150, light}, {151, green},
      {200, green}, {255, green},
  };
  for (const auto& [v, want] : cases) {
    // v stays an int so that a failure prints a number, not a character.
    EXPECT_EQ(ability_band_colour(static_cast<std::uint8_t>(v)), want) << v;
  }
}

TEST(SearchTable, RowTints) {
  const Rgba sel{51, 102, 204, 255};
  // Halved per channel, alpha too, halves rounded up.
  EXPECT_EQ(player_row_tint(true, true, sel), (Rgba{26, 51, 102, 128}));
  EXPECT_EQ(player_row_tint(false, true, sel), (Rgba{255, 255, 255, 20}));
  EXPECT_EQ(player_row_tint(false, false, sel), std::nullopt);
  // 40 % in linear light: 0.4 x linear(51/255) = 0.4 x 0.0331 = 0.01325, sRGB 0.1173, so 30.
  EXPECT_EQ(club_row_tint(true, false, sel, rgb(0, 0, 0)), (Rgba{30, 65, 135, 102}));
  // White is 1.0 in linear light, and 0.4 comes back as sRGB 0.665, so 170. Alpha is scaled
  // directly: 200 x 0.4 = 80.
  EXPECT_EQ(club_row_tint(false, true, sel, Rgba{255, 255, 255, 200}), (Rgba{170, 170, 170, 80}));
  EXPECT_EQ(club_row_tint(false, false, sel, sel), std::nullopt);
  EXPECT_EQ(staff_row_tint(true, true, sel), (Rgba{25, 56, 118, 77}));
  EXPECT_EQ(staff_row_tint(false, true, sel), (Rgba{255, 255, 255, 20}));
  EXPECT_EQ(staff_row_tint(false, false, sel), std::nullopt);
  // The ends of the scale stay put.
  EXPECT_EQ(linear_multiply(Rgba{0, 0, 0, 0}, 0.4f), (Rgba{0, 0, 0, 0}));
  EXPECT_EQ(linear_multiply(Rgba{255, 255, 255, 255}, 1.0f), (Rgba{255, 255, 255, 255}));
  for (int c = 0; c < 256; ++c) {
    // The tolerance is far below one 8-bit step (1/255 = 0.0039), so each channel value survives
    // the round trip.
    const float unit = static_cast<float>(c) / 255.0f;
    EXPECT_NEAR(linear_to_srgb(srgb_to_linear(unit)), unit, 1e-5f) << c;
  }
}

}  // namespace
}  // namespace velquor::search
