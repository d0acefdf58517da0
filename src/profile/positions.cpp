/*
 * Turns available space into fixed layout steps for the positions tab, without drawing anything.
 */
#include "profile/positions.hpp"

#include <algorithm>

namespace velquor::profile {

const std::array<std::array<std::string_view, 3>, 7> POSITION_GRID = {{
    {"", "pos_st", ""},
    {"pos_aml", "pos_amc", "pos_amr"},
    {"pos_ml", "pos_mc", "pos_mr"},
    {"pos_wbl", "pos_dm", "pos_wbr"},
    {"pos_dl", "pos_dc", "pos_dr"},
    {"", "pos_sw", ""},
    {"", "pos_gk", ""},
}};

PositionsLayout positions_layout(float width, float height) {
  const float h = std::max(height, 0.0f);
  PositionsLayout out;
  if (width < 820.0f) {
    out.side = std::min(500.0f, std::max(390.0f, h - 24.0f));
    return out;
  }
  out.two_columns = true;
  out.left_width = std::min(0.4f * width, 440.0f);
  out.heading = h >= 414.0f;
  // Without the heading its 24 points go to the pitch. An area 1000 by 500 gives a 400-point left
  // column and a 476-point pitch.
  out.side = std::min(500.0f, std::max(340.0f, out.heading ? h - 24.0f : h));
  return out;
}

MarkerSize marker_size(float side) {
  MarkerSize out;
  out.compact = side < 390.0f;
  // A side of 370 is compact with a 22-point shirt, so the marker is 22 + 2 + 22 = 46 points tall.
  out.shirt = side < 360.0f ? 20.0f : out.compact ? 22.0f : 24.0f;
  out.gap = out.compact ? 2.0f : 4.0f;
  out.height = out.shirt + out.gap + 22.0f;
  return out;
}

}  // namespace velquor::profile
