/*
 * Computes what a results table shows and how its keys move the selection, each function working
 * from its arguments alone. apply_list_keys yields a sorted position, scroll_offset_for turns a
 * position into an offset, and visible_rows turns an offset back into positions; the last two
 * agree only when given the same pitch. The row tints rest on per-channel byte helpers.
 */
#include "search/search_table.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

namespace velquor::search {

ListKeyOutcome apply_list_keys(std::size_t count, std::optional<std::size_t> selected,
                               NavKeys keys, BothKeysRule rule) {
  ListKeyOutcome out;
  if (count == 0) return out;
  // A position past the end counts as no selection, so Up then starts at the last row and Down at
  // the first.
  if (selected && *selected >= count) selected.reset();
  bool up = keys.up;
  bool down = keys.down;
  if (up && down) {
    if (rule == BothKeysRule::DownWinsWhileListed && selected) {
      up = false;
    } else {
      down = false;
    }
  }
  // Up on the first row, like Down on the last, still reports a move to the same position, so the
  // caller scrolls to it.
  if (up) {
    out.moved_to = selected ? (*selected == 0 ? 0 : *selected - 1) : count - 1;
  } else if (down) {
    out.moved_to = selected ? std::min(*selected + 1, count - 1) : 0;
  }
  // Enter acts after the move: Down and Enter in one frame with nothing selected open row 0.
  const std::optional<std::size_t> now = out.moved_to ? out.moved_to : selected;
  if (keys.enter && now) {
    out.open = true;
    out.open_position = *now;
  }
  return out;
}

HeaderButton header_button(std::string_view label, float width, bool sorted, bool descending) {
  if (!sorted) return {std::string(label), width, kHeaderColour};
  return {fmt::format("{}{}", label, descending ? " v" : " ^"), width, kSortedHeaderColour};
}

float scroll_offset_for(std::size_t position, float item_spacing_y) {
  return static_cast<float>(position) * row_pitch(item_spacing_y);
}

VisibleRows visible_rows(float scroll_y, float view_height, float pitch, std::size_t count) {
  // Written as !(pitch > 0) so that a NaN pitch is refused as well.
  if (count == 0 || !(pitch > 0.0f) || !std::isfinite(scroll_y) || !std::isfinite(view_height)) {
    return {};
  }
  const double top = std::max(0.0, static_cast<double>(scroll_y));
  const double height = std::max(0.0, static_cast<double>(view_height));
  const double n = static_cast<double>(count);
  // Capped at the count before the cast back, since converting a double too large for size_t is
  // undefined. At pitch 24, scroll 50 and height 100 give [2, 7): rows cut by either edge are
  // included.
  const double first = std::min(n, std::floor(top / pitch));
  const double end = std::min(n, std::ceil((top + height) / pitch));
  return VisibleRows{static_cast<std::size_t>(first),
                     static_cast<std::size_t>(std::max(first, end))};
}

Rgba ability_band_colour(std::uint8_t value) {
  // Bands are ten values wide, the upper value included: 110 is band 11 and 111 band 12. 0 joins
  // band 1, and everything above 190 is band 20.
  const unsigned band = value == 0 ? 1u : std::min(20u, (value + 9u) / 10u);
  if (band <= 3) return rgb(0xF4, 0x43, 0x36);
  if (band <= 7) return rgb(0xFF, 0x98, 0x00);
  if (band <= 11) return rgb(0xCD, 0xDC, 0x39);
  if (band <= 15) return rgb(0x8B, 0xC3, 0x4A);
  return rgb(0x4C, 0xAF, 0x50);
}

float srgb_to_linear(float c) {
  return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

// The inverse of srgb_to_linear; its threshold is the other's 0.04045 divided by 12.92.
float linear_to_srgb(float c) {
  return c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f;
}

namespace {

std::uint8_t to_byte(float unit) {
  // Clamped first, so a factor above 1 saturates instead of wrapping the byte.
  const float v = std::clamp(unit, 0.0f, 1.0f) * 255.0f;
  return static_cast<std::uint8_t>(std::lround(v));
}

// The sum is made in unsigned, so 255 gives 128 rather than wrapping to 0; 1 stays 1.
std::uint8_t halve(std::uint8_t c) { return static_cast<std::uint8_t>((c + 1u) / 2u); }

std::uint8_t scale_linear(std::uint8_t c, float factor) {
  // Scaling in linear light darkens less than scaling the byte: 255 at factor 0.4 becomes 170, not
  // 102.
  return to_byte(linear_to_srgb(srgb_to_linear(static_cast<float>(c) / 255.0f) * factor));
}

}  // namespace

Rgba halve_colour(Rgba c) { return Rgba{halve(c.r), halve(c.g), halve(c.b), halve(c.a)}; }

Rgba linear_multiply(Rgba c, float factor) {
  return Rgba{scale_linear(c.r, factor), scale_linear(c.g, factor), scale_linear(c.b, factor),
              to_byte(static_cast<float>(c.a) / 255.0f * factor)};
}

std::optional<Rgba> player_row_tint(bool selected, bool hovered, Rgba selection) {
  // Selection is tested first, so a row both selected and hovered shows only the selection tint.
  if (selected) return halve_colour(selection);
  if (hovered) return kHoverOverlay;
  return std::nullopt;
}

std::optional<Rgba> club_row_tint(bool selected, bool hovered, Rgba selection, Rgba hovered_bg) {
  if (selected) return linear_multiply(selection, 0.4f);
  if (hovered) return linear_multiply(hovered_bg, 0.4f);
  return std::nullopt;
}

std::optional<Rgba> staff_row_tint(bool selected, bool hovered, Rgba selection) {
  if (selected) return linear_multiply(selection, 0.3f);
  if (hovered) return kHoverOverlay;
  return std::nullopt;
}

}  // namespace velquor::search
