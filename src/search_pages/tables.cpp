// The three results tables: header buttons, the rows in view, the selection and the list keys.
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "search/club_search.hpp"
#include "search/player_search.hpp"
#include "search/search_memo.hpp"
#include "search/search_table.hpp"
#include "search/staff_search.hpp"
#include "search_pages/page_widgets.hpp"
#include "search_pages/search_pages.hpp"
#include "shell/search_step.hpp"
#include "ui/look.hpp"
#include "ui/widgets.hpp"
#include "ui/zoom.hpp"

namespace velquor::search_pages {

namespace {

using shell::RowIndex;

// One piece of a row. Its width should equal that of the header button above it, because header
// and rows are laid out separately and line up only through equal widths and gaps.
struct Cell {
  std::string text;
  float width;  // points
  Rgba colour;
};

// What table_rows needs to know about one kind of table. The span and the callbacks refer to data
// of the function that fills them in, so a spec must be used before that function returns and must
// not be stored.
struct RowsSpec {
  std::span<const RowIndex> order;  // sorted position to match index
  std::function<std::uint64_t(std::size_t match)> address_of;
  search::BothKeysRule rule = search::BothKeysRule::UpWins;
  std::string_view row_id;
  float text_align_x = 0.0f;  // 0 left, 0.5 centred
  std::function<std::vector<Cell>(std::size_t match)> cells;
  std::function<std::optional<Rgba>(bool selected, bool hovered)> tint;
};

search::NavKeys list_nav_keys() {
  search::NavKeys keys;
  // The last argument lets a held key repeat, so the selection keeps moving while an arrow is
  // down.
  keys.up = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_UpArrow), true);
  keys.down = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_DownArrow), true);
  keys.enter = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), true) ||
               ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter), true);
  return keys;
}

// The keys act only while the frame allows them and no field took the keyboard meanwhile.
bool keys_allowed(const shell::UiStore& store) {
  // A button held with the mouse also counts as an active item, so the keys wait until it is
  // released.
  return shell::list_keys_enabled(store) && !ImGui::IsAnyItemActive() &&
         !ImGui::GetIO().WantTextInput;
}

void separator() {
  ImGui::Dummy(ImVec2(0, ui::scaled(1)));
  ImGui::Separator();
  ImGui::Dummy(ImVec2(0, ui::scaled(1)));
}

// The header row of the player and staff tables, one button a column (`header[i]` drawn for
// `columns[i]`); a click is applied to the sort once the row is drawn.
template <std::size_t N, class ColumnDef, class Column>
void sort_header(const std::array<search::HeaderButton, N>& header,
                 const std::array<ColumnDef, N>& columns, Column& sort_column, bool& descending,
                 float align_x) {
  std::optional<Column> clicked;
  for (std::size_t i = 0; i < N; ++i) {
    if (i > 0) ImGui::SameLine();
    // The column's own label serves as the id and the log name, separate from the header text that
    // is shown.
    if (detail::frameless_button(header[i].text, columns[i].label, header[i].width,
                                 search::kRowHeight, header[i].colour, align_x)) {
      clicked = columns[i].column;
    }
  }
  // The caller asks for the row order after this, so the rows follow the new sort in the same
  // frame, while the header drawn above still shows the old one until the next.
  if (clicked) search::apply_header_click(sort_column, descending, *clicked);
}

// What every table does below its header: the keys, the rows in view and the clicks; the
// selection is updated in place.
TableResult table_rows(const RowsSpec& spec, std::optional<std::uint64_t>& selection,
                       bool keys_enabled) {
  TableResult result;
  const std::size_t count = spec.order.size();
  const float spacing_y = ImGui::GetStyle().ItemSpacing.y;
  const float spacing_x = ImGui::GetStyle().ItemSpacing.x;
  // The distance from the top of one row to the top of the next. Scrolling, the visible range and
  // the row positions all use it and must agree: with a pitch of 24, sorted row 10 starts at 240.
  const float pitch = ui::scaled(search::kRowHeight) + spacing_y;
  std::optional<std::size_t> scroll_to;
  if (keys_enabled) {
    // The keys are handled before any row is drawn, so the tint below already shows the new
    // selection. This also lets a click in the same frame override what Enter asked for.
    const search::ListKeyStep step = search::apply_list_keys_over(
        spec.order, selection, list_nav_keys(), spec.rule, spec.address_of);
    selection = step.selection;
    scroll_to = step.scroll_to;
    result.open = step.open;
    result.match = step.open_match;
  }

  ImGui::BeginChild("##results", ImVec2(0, 0), false);
  // Puts the given sorted row at the top of the view. The toolkit applies the new offset when the
  // window next begins, so this frame still draws the rows of the old one.
  if (scroll_to) ImGui::SetScrollY(static_cast<float>(*scroll_to) * pitch);
  // Only rows in the half-open range from first to end are built, which keeps the cost of a long
  // list tied to the window's height.
  const search::VisibleRows visible = search::visible_rows(
      ImGui::GetScrollY(), ImGui::GetWindowHeight(), pitch, count);
  ImDrawList* draw = ImGui::GetWindowDrawList();
  const float height = ui::scaled(search::kRowHeight);
  for (std::size_t p = visible.first; p < visible.end; ++p) {
    // Two indirections lead to a record: with the order {2, 0, 1}, sorted row 0 is match 2, and
    // the callbacks then look up matches[2] to find the record's index in the full list.
    const std::size_t match = spec.order[p];
    const std::uint64_t address = spec.address_of(match);
    // Each row is placed from its position rather than after the previous one, since the rows
    // above the view were never laid out.
    ImGui::SetCursorPosY(static_cast<float>(p) * pitch);
    const ImVec2 min = ImGui::GetCursorScreenPos();
    float x = min.x;
    for (const Cell& cell : spec.cells(match)) {
      const float width = ui::scaled(cell.width);
      const std::string text = detail::shown(cell.text);
      ImGui::PushStyleColor(ImGuiCol_Text, ui::to_imvec4(cell.colour));
      // Text keeps two points clear of both cell edges and is clipped there, so a long name cannot
      // run into the next column.
      const ImVec2 cell_min(x + ui::scaled(2), min.y);
      const ImVec2 cell_max(x + width - ui::scaled(2), min.y + height);
      ImGui::RenderTextClipped(cell_min, cell_max, text.data(), text.data() + text.size(), nullptr,
                               ImVec2(spec.text_align_x, 0.5f));
      ImGui::PopStyleColor();
      x += width + spacing_x;
    }
    // The gap added after the last cell is taken off again. For the player table this gives 200 +
    // 80 + 50 + 50 + 50 = 430 scaled points plus four gaps. The minimum of one covers a row
    // without cells, because the toolkit does not accept a button of zero width.
    const float row_width = std::max(1.0f, x - spacing_x - min.x);
    ImGui::PushID(spec.row_id.data(), spec.row_id.data() + spec.row_id.size());
    const char* bytes = reinterpret_cast<const char*>(&address);
    // The id is made from the record's address, not its position, so a row keeps its identity when
    // sorting moves it. All bytes are hashed, as the value may contain zero bytes that would end a
    // plain string.
    ImGui::PushID(bytes, bytes + sizeof address);
    // Drawing the text did not move the layout cursor, so this one button covers the whole row
    // from its left edge.
    const bool clicked = ImGui::InvisibleButton("##row", ImVec2(row_width, height));
    const bool hovered = ImGui::IsItemHovered();
    ImGui::PopID();
    ImGui::PopID();
    detail::note_item("row:" + std::to_string(address));
    // A click both selects and opens. Storing the match rather than the sorted position keeps the
    // result independent of the sort.
    if (clicked) {
      selection = address;
      result.open = true;
      result.match = match;
    }
    // An empty selection equals no address, so nothing is tinted as selected then. The fill is
    // painted after the text and therefore lies over it: an opaque tint would hide the row.
    if (const auto tint = spec.tint(selection == address, hovered)) {
      draw->AddRectFilled(min, ImVec2(min.x + row_width, min.y + height), ui::to_imu32(*tint));
    }
  }
  // The content is as tall as every row, drawn or not.
  ImGui::SetCursorPosY(static_cast<float>(count) * pitch);
  // Moving the cursor alone does not reliably extend the content. The empty item does, so the
  // scroll range covers count times pitch.
  ImGui::Dummy(ImVec2(0, 0));
  ImGui::EndChild();
  return result;
}

// Null when the build is unknown or has no recorded data. The player and staff tables then show
// the "no results" label, because they cannot work out ages without a schema.
const fields::ReleaseSchema* schema_of(const shell::App& app) {
  if (!app.game_build || app.game_build->recorded == nullptr) return nullptr;
  return app.game_build->recorded->schema;
}

}  // namespace

TableResult player_results_table(shell::App& app, shell::UiStore& store,
                                 const shell::FrameResults& results) {
  ImGui::PushID("player_results");
  search::PlayerSearchFilter& filter = app.player_search;
  // The header is drawn before the checks for results, so the sort can be changed even while the
  // list is empty.
  sort_header(search::player_header(filter.sort_column, filter.descending), search::PLAYER_COLUMNS,
              filter.sort_column, filter.descending, 0.0f);
  separator();
  TableResult result;
  const shell::MatchList& matches = results.players;
  const fields::ReleaseSchema* schema = schema_of(app);
  // Past this point the lists and the schema can be dereferenced freely. The early return needs
  // its own PopID to leave the id stack balanced.
  if (matches.empty() || !results.lists || schema == nullptr) {
    ui::label(search::kNoResults);
    ImGui::PopID();
    return result;
  }
  const auto& rows = results.lists->players;
  const Rgba text = ui::visuals().text;
  const Rgba selection_colour = ui::visuals().selection;
  const std::optional<fields::GameDate> date = app.game_date;
  RowsSpec spec;
  // Asked for after the header, so that a click on it counts in this frame.
  spec.order = shell::player_order_now(app, matches);
  // The callbacks capture local variables by reference, which holds because table_rows calls them
  // before this function returns.
  spec.address_of = [&](std::size_t m) { return rows[matches[m]].address; };
  spec.rule = search::BothKeysRule::UpWins;
  spec.row_id = search::kPlayerRowId;
  spec.cells = [&](std::size_t m) {
    const search_lists::PlayerRow& row = rows[matches[m]];
    search::PlayerRowCells c = search::player_row_cells(row, search::player_row_age(row, *schema, date));
    return std::vector<Cell>{{std::move(c.name), 200, text},
                             {std::move(c.uid), 80, text},
                             {std::move(c.ca), 50, c.ca_colour},
                             {std::move(c.pa), 50, c.pa_colour},
                             {std::move(c.age), 50, text}};
  };
  spec.tint = [&](bool selected, bool hovered) {
    return search::player_row_tint(selected, hovered, selection_colour);
  };
  std::optional<std::uint64_t> selection = shell::search_selection(store, shell::Page::Players);
  result = table_rows(spec, selection, keys_allowed(store));
  // Written back only when there is a selection, so an empty one never erases what the store
  // holds.
  if (selection) shell::set_search_selection(store, shell::Page::Players, *selection);
  ImGui::PopID();
  return result;
}

TableResult staff_results_table(shell::App& app, shell::UiStore& store,
                                const shell::FrameResults& results) {
  ImGui::PushID("staff_results");
  search::StaffSearchState& state = app.staff_search;
  // Centred over the centred cells.
  sort_header(search::staff_header(state.sort_column, state.descending), search::STAFF_COLUMNS,
              state.sort_column, state.descending, 0.5f);
  separator();
  TableResult result;
  const shell::MatchList& matches = results.staff;
  const fields::ReleaseSchema* schema = schema_of(app);
  if (matches.empty() || !results.lists || schema == nullptr) {
    ui::label(search::kNoResults);
    ImGui::PopID();
    return result;
  }
  const auto& rows = results.lists->staff;
  const Rgba text = ui::visuals().text;
  const Rgba selection_colour = ui::visuals().selection;
  const std::optional<fields::GameDate> date = app.game_date;
  // Copied once for the frame and handed to every row, as the cells of a staff row depend on the
  // role being filtered.
  const std::optional<std::uint8_t> role_filter = state.role_filter;
  RowsSpec spec;
  spec.order = shell::staff_order_now(app, matches);
  spec.address_of = [&](std::size_t m) { return rows[matches[m]].address; };
  spec.rule = search::BothKeysRule::UpWins;
  spec.row_id = search::kStaffRowId;
  // Matches the alignment given to the header above. Changing only one of them would shift titles
  // against their values.
  spec.text_align_x = 0.5f;
  spec.cells = [&](std::size_t m) {
    const search_lists::StaffRow& row = rows[matches[m]];
    search::StaffRowCells c =
        search::staff_row_cells(row, search::staff_row_age(row, *schema, date), role_filter);
    // The order must follow the staff columns: 200 + 160 + 80 + 50 + 50 + 50 = 590 points before
    // the gaps.
    return std::vector<Cell>{{std::move(c.name), 200, text}, {std::move(c.role), 160, text},
                             {std::move(c.uid), 80, text},   {std::move(c.ca), 50, c.ca_colour},
                             {std::move(c.pa), 50, c.pa_colour}, {std::move(c.age), 50, text}};
  };
  spec.tint = [&](bool selected, bool hovered) {
    return search::staff_row_tint(selected, hovered, selection_colour);
  };
  std::optional<std::uint64_t> selection = shell::search_selection(store, shell::Page::Staff);
  result = table_rows(spec, selection, keys_allowed(store));
  if (selection) shell::set_search_selection(store, shell::Page::Staff, *selection);
  ImGui::PopID();
  return result;
}

TableResult club_results_table(shell::App& app, shell::UiStore& store,
                               const shell::FrameResults& results) {
  ImGui::PushID("club_results");
  // A working copy of the stored state. The header click and the row selection both change this
  // copy, and neither lasts unless it is stored again at the end.
  search::ClubResultsState state = shell::club_results_state(store);
  const Rgba text = ui::visuals().text;
  {
    const auto header = search::club_header(state);
    std::optional<search::ClubSortColumn> clicked;
    for (std::size_t i = 0; i < header.size(); ++i) {
      if (i > 0) ImGui::SameLine();
      const search::ClubColumn& column = search::CLUB_COLUMNS[i];
      if (detail::frameless_button(header[i], column.label, column.width, search::kRowHeight,
                                   text)) {
        clicked = column.column;
      }
    }
    if (clicked) search::apply_header_click(state.sort_column, state.descending, *clicked);
  }
  separator();
  TableResult result;
  const shell::MatchList& matches = results.clubs;
  // No schema is required here, since club rows show no age. This branch does not return early, so
  // a sort click on an empty list is still stored.
  if (matches.empty() || !results.lists) {
    ui::label(search::kNoResults);
  } else {
    const auto& rows = results.lists->clubs;
    const ui::Visuals v = ui::visuals();
    RowsSpec spec;
    spec.order = shell::club_order_now(app, matches, state);
    spec.address_of = [&](std::size_t m) { return rows[matches[m]].address; };
    // The other two tables let Up win when both arrows are pressed. This one has its own rule.
    spec.rule = search::BothKeysRule::DownWinsWhileListed;
    spec.row_id = search::kClubRowId;
    spec.cells = [&](std::size_t m) {
      search::ClubRowCells c = search::club_row_cells(rows[matches[m]]);
      return std::vector<Cell>{{std::move(c.name), 260, text},
                               {std::move(c.uid), 110, text},
                               {std::move(c.budget), 130, text}};
    };
    spec.tint = [&](bool selected, bool hovered) {
      return search::club_row_tint(selected, hovered, v.selection, v.hovered);
    };
    // The selection is updated directly inside the working copy, so it needs no separate write to
    // the store.
    result = table_rows(spec, state.selected, keys_allowed(store));
  }
  // The whole state goes back every frame, the sort of a click included.
  shell::set_club_results_state(store, state);
  ImGui::PopID();
  return result;
}

}  // namespace velquor::search_pages
