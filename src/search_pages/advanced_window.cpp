// "Busca Avançada": the player filters that do not fit the page's bar.
#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>

#include "search/player_search.hpp"
#include "search/search_texts.hpp"
#include "search_pages/page_widgets.hpp"
#include "search_pages/search_pages.hpp"
#include "shell/search_step.hpp"
#include "ui/drag_core.hpp"
#include "ui/look.hpp"
#include "ui/widgets.hpp"
#include "ui/zoom.hpp"

namespace velquor::search_pages {

namespace texts = search::texts;
using detail::note_item;
using detail::text_field;
using detail::text_width;

namespace {

// The noted key is built from the raw text, not from the shown() form that is drawn on the button.
bool button(std::string_view text) {
  const bool clicked = ImGui::Button(detail::shown(text).c_str());
  note_item(std::string("advanced:") + std::string(text));
  return clicked;
}

void gap(float points) { ImGui::Dummy(ImVec2(0, ui::scaled(points))); }

// Draws one position's checkbox and minimum. The row index is pushed as an ImGui id because
// "##min" is the same label in each row. It also indexes ADVANCED_SEARCH_POSITIONS and
// min_familiarity, so it must stay below kPositionCount.
void position_filter_row(search::PlayerSearchFilter& filter, std::size_t row) {
  ImGui::PushID(static_cast<int>(row));
  const float start = ImGui::GetCursorPosX();
  // A local copy for ImGui to flip; the filter changes only through set_position_selected, on the
  // frame of the click.
  bool on = search::position_selected(filter, row);
  const std::string label = detail::shown(search::position_checkbox_label(row));
  if (ImGui::Checkbox(label.c_str(), &on)) search::set_position_selected(filter, row, on);
  note_item(std::string("position:") + std::string(search::ADVANCED_SEARCH_POSITIONS[row].abbreviation));
  // Measured from the row's start, so the minimums line up in a column whatever the label's
  // length.
  ImGui::SameLine(start + ui::scaled(130));
  ui::label(texts::kMinFamiliarity);
  ImGui::SameLine();
  ui::DragSettings settings;
  settings.min = 1;
  settings.max = 20;
  settings.speed = 1;
  settings.width = 44;
  // Holds a value only when the drag was edited; lround takes the nearest whole number, so 7.6 is
  // stored as 8.
  if (const auto edited = ui::drag_value("##min", filter.min_familiarity[row], settings)) {
    search::set_min_familiarity(filter, row, static_cast<int>(std::lround(*edited)));
  }
  note_item(std::string("minimum:") + std::string(search::ADVANCED_SEARCH_POSITIONS[row].abbreviation));
  ImGui::PopID();
}

void advanced_search_body(search::PlayerSearchFilter& filter) {
  {
    ui::WrapRow row;
    row.item(text_width(texts::kClubUidLabel));
    ui::label(texts::kClubUidLabel);
    // The width announced to the wrap row has to match the 130 given to the field below.
    row.item(ui::scaled(130));
    // Read once, before the field can edit the filter, so the disabled state and the hover text
    // agree within the frame.
    const bool enabled = search::advanced_club_field_enabled(filter);
    ImGui::BeginDisabled(!enabled);
    text_field("club_uid", filter.club_uid_text, 130, texts::kClubUidHint);
    ImGui::EndDisabled();
    if (enabled) detail::hover_text(texts::kClubUidHover);
  }
  ImGui::Separator();
  ui::label(texts::kRanges, ui::LabelStyle::Strong);
  gap(2);
  const auto ranges = search::advanced_range_rows();
  for (std::size_t i = 0; i < ranges.size(); ++i) {
    ImGui::PushID(static_cast<int>(i));
    const search::RangeRow& range = ranges[i];
    ui::label(range.label);
    ImGui::SameLine();
    // Tied to the order of advanced_range_rows(): 0 is age, 1 is ca, and any later row is pa.
    const std::string name = i == 0 ? "age" : i == 1 ? "ca" : "pa";
    // min_text is a pointer to member, so the field edits the filter's own text directly.
    text_field(name + "_min", filter.*range.min_text, 44, texts::kMinHint);
    ImGui::SameLine();
    ui::label(texts::kAtMostLabel);
    ImGui::SameLine();
    text_field(name + "_max", filter.*range.max_text, 44, texts::kMaxHint);
    ImGui::PopID();
  }
  ImGui::Separator();
  ui::label(texts::kPositions, ui::LabelStyle::Strong);
  detail::hover_text(texts::kPositionsHover);
  gap(2);
  for (std::size_t row = 0; row < search::kPositionCount; ++row) position_filter_row(filter, row);
  // Checked after the widgets, so the message reflects this frame's edits.
  if (const auto error = search::validate_player_filter(filter)) {
    ui::label(*error, ui::LabelStyle::Error);
  }
}

// Only reports the click, None on a frame without one; the caller applies it.
search::AdvancedSearchAction advanced_search_footer(const search::PlayerSearchFilter& filter) {
  search::AdvancedSearchAction action = search::AdvancedSearchAction::None;
  if (button(texts::kAdvancedClearAll)) action = search::AdvancedSearchAction::ClearAll;
  ImGui::SameLine();
  if (button(texts::kCancel)) action = search::AdvancedSearchAction::Cancel;
  ImGui::SameLine();
  ImGui::BeginDisabled(!search::advanced_ok_enabled(filter));
  if (button(texts::kOk)) action = search::AdvancedSearchAction::Ok;
  ImGui::EndDisabled();
  return action;
}

}  // namespace

search::AdvancedSearchAction advanced_search_window(shell::App& app) {
  if (!app.advanced_search_open) return search::AdvancedSearchAction::None;
  const ImVec2 screen = ImGui::GetMainViewport()->WorkSize;
  const float zoom = ui::current_zoom();
  // The geometry works in unzoomed points: at zoom 1.5 a 1920 pixel work area is passed as 1280.
  // Its results go through ui::scaled on the way back.
  const search::AdvancedWindowGeometry geometry =
      search::advanced_window_geometry(screen.x / zoom, screen.y / zoom);
  // The default size applies only while ImGui has no stored size for the window, whereas the
  // constraints below hold on each frame.
  ImGui::SetNextWindowSize(
      ImVec2(ui::scaled(geometry.default_width), ui::scaled(geometry.default_height)),
      ImGuiCond_FirstUseEver);
  ImGui::SetNextWindowSizeConstraints(
      ImVec2(ui::scaled(geometry.min_width), ui::scaled(geometry.min_height)),
      ImVec2(ui::scaled(geometry.max_width), FLT_MAX));
  bool open = true;
  search::AdvancedSearchAction action = search::AdvancedSearchAction::None;
  const std::string title = detail::shown(texts::kAdvancedTitle) + "##advanced_search";
  // Begin returns false while the window is collapsed, which skips the contents and leaves the
  // action None; End is still required.
  if (ImGui::Begin(title.c_str(), &open)) {
    const float footer = ImGui::GetFrameHeightWithSpacing() + ImGui::GetStyle().ItemSpacing.y * 2;
    // Leaves room for the separator and buttons under the scrolling body: with 400 available and a
    // footer of 32, the body gets 368 unless body_max_height is lower. std::clamp needs that
    // maximum to be no less than the scaled 20.
    const float body = std::clamp(ImGui::GetContentRegionAvail().y - footer, ui::scaled(20),
                                  ui::scaled(geometry.body_max_height));
    ImGui::BeginChild("##body", ImVec2(0, body), false);
    advanced_search_body(app.player_search);
    ImGui::EndChild();
    ImGui::Separator();
    action = advanced_search_footer(app.player_search);
  }
  ImGui::End();
  // The title bar's close button clears open without setting an action, so it is handled apart
  // from the footer's buttons.
  if (!open) shell::close_advanced_search(app);
  shell::apply_advanced_search_action(app, action);
  return action;
}

}  // namespace velquor::search_pages
