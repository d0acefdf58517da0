#pragma once
// The rules the three results tables share, apart from any drawing: the header rule, the list
// keys, the rows in view, the colour bands of CA and PA, and the row tints.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/colour.hpp"

namespace velquor::search {

// Every row and header button is this many points high.
inline constexpr float kRowHeight = 22.0f;
inline constexpr std::string_view kNoResults = "Nenhum resultado.";

// The texts the toolkit's per-frame store ids and the rows' interaction ids are made from.
inline constexpr std::string_view kPlayerSelectionId = "player_selected";
inline constexpr std::string_view kStaffSelectionId = "staff_search_selection";
inline constexpr std::string_view kClubResultsStateId = "club_results_state";
inline constexpr std::string_view kPlayerRowId = "player_row";
inline constexpr std::string_view kStaffRowId = "staff_row";
inline constexpr std::string_view kClubRowId = "row";
inline constexpr std::string_view kStaffRoleFilterId = "staff_role_filter";

// A click on the sorted column flips the direction; on another column selects it, ascending.
template <class Column>
void apply_header_click(Column& sort_column, bool& descending, Column clicked) {
  if (clicked == sort_column) {
    descending = !descending;
  } else {
    sort_column = clicked;
    descending = false;
  }
}

struct NavKeys {
  bool up = false;
  bool down = false;
  bool enter = false;
};

// Which key wins when Up and Down come in one frame: Up on the player and staff pages; on the
// club page Down while the selection is listed, Up when it is not.
enum class BothKeysRule : std::uint8_t { UpWins, DownWinsWhileListed };

struct ListKeyOutcome {
  std::optional<std::size_t> moved_to;  // new sorted position of the selection
  bool open = false;                    // Enter on a listed selection
  std::size_t open_position = 0;        // its sorted position, when open
  friend bool operator==(const ListKeyOutcome&, const ListKeyOutcome&) = default;
};

// The keys of one frame over `count` listed rows, the selection at sorted position `selected`
// (none when there is none or it is not listed). No rows: nothing happens.
ListKeyOutcome apply_list_keys(std::size_t count, std::optional<std::size_t> selected,
                               NavKeys keys, BothKeysRule rule);

// Distance from one row's top to the next.
constexpr float row_pitch(float item_spacing_y) { return kRowHeight + item_spacing_y; }

// The vertical scroll offset that puts the row at `position` at the top of the view.
float scroll_offset_for(std::size_t position, float item_spacing_y);

// The positions [first, end) a view shows at that scroll offset; the content is count x pitch.
struct VisibleRows {
  std::size_t first = 0;
  std::size_t end = 0;
  friend bool operator==(const VisibleRows&, const VisibleRows&) = default;
};
VisibleRows visible_rows(float scroll_y, float view_height, float pitch, std::size_t count);

// The text colour of a CA or PA cell.
Rgba ability_band_colour(std::uint8_t value);

// sRGB transfer function, on 0..1.
float srgb_to_linear(float c);
float linear_to_srgb(float c);

// Each channel, alpha included, halved and rounded (halves up).
Rgba halve_colour(Rgba c);
// The colour channels scaled by `factor` in linear light (decoded from sRGB, multiplied, encoded
// again), alpha scaled plainly; each rounded to the nearest step.
Rgba linear_multiply(Rgba c, float factor);

// White at alpha 20: the hover overlay of player and staff rows.
inline constexpr Rgba kHoverOverlay{255, 255, 255, 20};

// The fill painted over a row, none for a plain row.
std::optional<Rgba> player_row_tint(bool selected, bool hovered, Rgba selection);
std::optional<Rgba> club_row_tint(bool selected, bool hovered, Rgba selection, Rgba hovered_bg);
std::optional<Rgba> staff_row_tint(bool selected, bool hovered, Rgba selection);

// Header text colours of the player and staff tables.
inline constexpr Rgba kSortedHeaderColour = rgb(210, 210, 210);
inline constexpr Rgba kHeaderColour = rgb(140, 140, 140);

// A header button of the player and staff tables: the sorted column's label ends in " ^"
// (ascending) or " v" and is drawn brighter.
struct HeaderButton {
  std::string text;
  float width = 0;
  Rgba colour;
};
HeaderButton header_button(std::string_view label, float width, bool sorted, bool descending);

}  // namespace velquor::search
