#pragma once
// The measures of the positions and traits tab, in points: how it splits its area, how tall the
// pitch is, and how big the markers on it are.

#include <array>
#include <string_view>

namespace velquor::profile {

struct PositionsLayout {
  bool two_columns = false;
  float left_width = 0.0f;  // the pitch column, two-column layout only
  bool heading = true;      // "Posições" above the pitch
  float side = 0.0f;        // the pitch's height
};

// For the available width and height (a negative height counts as 0).
PositionsLayout positions_layout(float width, float height);

struct MarkerSize {
  bool compact = false;
  float shirt = 0.0f;   // height of the shirt icon
  float gap = 0.0f;     // between shirt and rating cell
  float height = 0.0f;  // of the whole marker
};

MarkerSize marker_size(float side);

// Seven rows of three cells, top to bottom; an empty key is an empty cell.
extern const std::array<std::array<std::string_view, 3>, 7> POSITION_GRID;

}  // namespace velquor::profile
