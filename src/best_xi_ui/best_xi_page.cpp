/*
 * Draws a page on which the user picks a club, a formation and some options, and then sees players
 * set out on a football pitch and in lists per slot. show_best_xi_page passes the App's page
 * state, build and lists to best_xi_page, which runs the controls between begin_best_xi_frame and
 * finish_best_xi_frame and hands the cached result to best_xi_board. The controls write straight
 * into the shared BestXiPage, while the board functions only read it. A clicked player's row
 * travels back up as an optional; if several widgets report one in the same frame, the last one
 * drawn wins.
 */
#include "best_xi_ui/best_xi_page.hpp"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <vector>

#include "best_xi/board.hpp"
#include "best_xi/formations.hpp"
#include "profile/painter.hpp"
#include "profile_ui/imgui_painter.hpp"
#include "shell/pages.hpp"
#include "ui/drag_core.hpp"
#include "ui/look.hpp"
#include "ui/widgets.hpp"
#include "ui/zoom.hpp"

namespace velquor::best_xi_ui {

namespace {

namespace bx = best_xi;
using search_lists::PlayerRow;

// Refers to the item submitted last, so the call has to follow its widget directly. The
// std::string copy gives the C interface a terminated text, and "%s" keeps a percent sign in the
// text from being read as a format.
void hover_text(std::string_view text) {
  if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) {
    ImGui::SetTooltip("%s", std::string(text).c_str());
  }
}

// A wrap position of 0 stands for the right edge of the window's content. It is popped at once, so
// it applies to this text alone.
void wrapped(std::string_view text, ui::LabelStyle style = ui::LabelStyle::Plain) {
  ImGui::PushTextWrapPos(0.0f);
  ui::label(text, style);
  ImGui::PopTextWrapPos();
}

// The Dummy counts as an item, so the style's item spacing is added to the scaled height.
void space(float points) { ImGui::Dummy(ImVec2(0.0f, ui::scaled(points))); }

// Body of the club combo's popup. An empty selected_club stands for the managed clubs, so choosing
// that entry resets the optional, while choosing a row stores the club's uid.
void best_xi_club_picker(bx::BestXiPage& page, const search_lists::SearchLists& lists) {
  ImGui::SetNextItemWidth(-1.0f);
  ImGui::InputTextWithHint("##best_xi_club_filter", std::string(bx::kClubFilterHint).c_str(),
                           &page.club_filter);
  if (ImGui::Selectable(std::string(bx::kManagedClubsEntry).c_str(), !page.selected_club)) {
    page.selected_club.reset();
    ImGui::CloseCurrentPopup();
  }
  // The filter and the sort run only while the popup is open: this is its body.
  const bx::ClubList list = bx::best_xi_club_list(lists, page.club_filter);
  const float rows_height =
      static_cast<float>(list.entries.size()) * ImGui::GetTextLineHeightWithSpacing();
  // The list grows with its rows up to the scaled limit: with rows of 20 pixels and a limit of
  // 300, 4 rows take 80, while 40 rows take 300 and scroll.
  const float height = std::min(ui::scaled(bx::kClubListMaxHeight), rows_height);
  // ImGui reads a child height of 0 as "use the remaining space", so an empty list must not open a
  // child at all.
  if (height > 0.0f && ImGui::BeginChild("best_xi_club_list", ImVec2(0.0f, height))) {
    for (const bx::ClubListEntry& entry : list.entries) {
      // ImGui hides what follows ## but still hashes it into the ID, so two clubs with the same
      // text stay separate rows.
      const std::string id = fmt::format("{}##{}", entry.text, entry.uid);
      if (ImGui::Selectable(id.c_str(), page.selected_club == entry.uid)) {
        page.selected_club = entry.uid;
        // The rows sit in a child window, where a Selectable does not close the surrounding popup
        // by itself.
        ImGui::CloseCurrentPopup();
      }
    }
  }
  // EndChild is due after each BeginChild, even one that returned false, so this repeats the
  // height test instead of using the result.
  if (height > 0.0f) ImGui::EndChild();
  if (list.more) ui::label(bx::kClubListMoreHint, ui::LabelStyle::Weak);
}

// The page keeps the index into kFormations, not the name. These Selectables sit directly in the
// popup, which ImGui closes on a click without an explicit call.
void formation_picker(bx::BestXiPage& page) {
  for (std::size_t i = 0; i < bx::kFormations.size(); ++i) {
    const std::string name(bx::kFormations[i].name);
    if (ImGui::Selectable(name.c_str(), page.formation_index == i)) page.formation_index = i;
  }
}

void best_xi_controls(bx::BestXiPage& page, const search_lists::SearchLists& lists) {
  ui::label(bx::kClubLabel);
  ImGui::SameLine();
  ImGui::SetNextItemWidth(ui::scaled(bx::kClubComboWidth));
  // Read before the picker runs: a new choice is stored at once, but the combo's own text shows it
  // from the next frame.
  const std::string club = bx::club_combo_text(page, lists);
  if (ImGui::BeginCombo(fmt::format("##{}", bx::kClubComboId).c_str(), club.c_str())) {
    best_xi_club_picker(page, lists);
    ImGui::EndCombo();
  }
  ImGui::SameLine();
  ui::label(bx::kFormationLabel);
  ImGui::SameLine();
  const std::string formation(bx::formation_combo_text(page));
  // Room for the text, the square arrow button (one frame height) and 24 points of slack. A text
  // of 50 pixels with a frame height of 20 gives 94 at a scale of 1.
  ImGui::SetNextItemWidth(ImGui::CalcTextSize(formation.c_str()).x + ImGui::GetFrameHeight() +
                          ui::scaled(24.0f));
  if (ImGui::BeginCombo(fmt::format("##{}", bx::kFormationComboId).c_str(), formation.c_str())) {
    formation_picker(page);
    ImGui::EndCombo();
  }
  ImGui::SameLine();
  ImGui::Checkbox(std::string(bx::kGrowthToggle).c_str(), &page.prefer_growth);
  hover_text(bx::kGrowthHover);
}

void best_xi_options(bx::BestXiPage& page) {
  ui::label(bx::kMinFamiliarityLabel);
  ImGui::SameLine();
  ui::DragSettings settings;
  settings.min = bx::kMinFamiliarityLowest;
  settings.max = bx::kMinFamiliarityHighest;
  settings.speed = bx::kMinFamiliaritySpeed;
  if (const std::optional<double> value =
          ui::drag_value("min_familiarity", page.min_familiarity, settings)) {
    // Clamped while still a double, because a value outside the range of uint8_t must not reach
    // the cast. The cast drops any fraction, so 12.7 is stored as 12 when the limits allow it.
    page.min_familiarity = static_cast<std::uint8_t>(
        std::clamp(*value, static_cast<double>(bx::kMinFamiliarityLowest),
                   static_cast<double>(bx::kMinFamiliarityHighest)));
  }
  hover_text(bx::kMinFamiliarityHover);
  ImGui::SameLine();
  ImGui::Checkbox(std::string(bx::kAlternativesToggle).c_str(), &page.alternatives_outside_xi);
}

ImVec2 to_im(bx::Point p) { return ImVec2(p.x, p.y); }
profile::Rect to_rect(const bx::Box& box) {
  return profile::Rect{{box.min.x, box.min.y}, {box.max.x, box.max.y}};
}

// The pitch with its shirts, metrics and names; the row of a clicked name or shirt.
std::optional<std::size_t> best_xi_pitch(const bx::BoardLayout& layout,
                                         std::span<const PlayerRow> rows,
                                         const bx::BestXiResult& result,
                                         const bx::BestXiPage& page) {
  std::optional<std::size_t> clicked;
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  const ImVec2 size(ui::scaled(layout.pitch_width), ui::scaled(layout.pitch_height));
  ImGui::Dummy(size);  // the painting area senses nothing itself
  // Placing the buttons below moves the cursor around the pitch, so the position under it is
  // remembered here and restored at the end.
  const ImVec2 after = ImGui::GetCursorScreenPos();
  profile_ui::ImGuiPainter painter(ImGui::GetWindowDrawList());
  const profile::Rect inner =
      profile::paint_pitch(painter, profile::Rect{{origin.x, origin.y},
                                                  {origin.x + size.x, origin.y + size.y}});
  // The boxes around a slot are laid out in points from the pitch's corner, then zoomed.
  const float zoom = ui::current_zoom();
  // Undoes what on_screen does: with the origin at x 100, a zoom of 2 and an inner edge at 120,
  // the box edge is 10 points, and on_screen turns it back into 100 + 10 * 2 = 120.
  const bx::Box inner_box{{(inner.min.x - origin.x) / zoom, (inner.min.y - origin.y) / zoom},
                          {(inner.max.x - origin.x) / zoom, (inner.max.y - origin.y) / zoom}};
  const auto on_screen = [&](bx::Point p) {
    return bx::Point{origin.x + p.x * zoom, origin.y + p.y * zoom};
  };
  const auto box_on_screen = [&](const bx::Box& b) {
    return bx::Box{on_screen(b.min), on_screen(b.max)};
  };
  const auto slots = bx::pitch_slots(result, page, rows);
  for (std::size_t i = 0; i < slots.size(); ++i) {
    const bx::PitchSlot& slot = slots[i];
    // Returned in points; every box used below is converted first, since the painter and the ImGui
    // cursor both work in screen pixels.
    bx::PitchSlotBoxes boxes = bx::pitch_slot_boxes(inner_box, slot);
    boxes.shirt = box_on_screen(boxes.shirt);
    boxes.metric = box_on_screen(boxes.metric);
    boxes.name = box_on_screen(boxes.name);
    boxes.metric_centre = on_screen(boxes.metric_centre);
    // The draw list paints in call order, so the shirt comes first, then the metric's box, then
    // its text.
    profile::paint_shirt(painter, to_rect(boxes.shirt), slot.label, slot.shirt);
    painter.fill_rect(to_rect(boxes.metric), bx::kMetricBoxFill, bx::kMetricBoxRounding);
    const profile::Point metric_size = painter.text_size(slot.metric, bx::kMetricFontSize);
    // The text is placed by its top left corner, so half its size is taken off the centre: a text
    // 20 wide centred on 100 starts at 90.
    painter.text({boxes.metric_centre.x - metric_size.x / 2.0f,
                  boxes.metric_centre.y - metric_size.y / 2.0f},
                 slot.metric, bx::kMetricFontSize, bx::kMetricText);
    // The name is part of the button's ID, so without the slot index two slots showing the same
    // name would clash.
    ImGui::PushID(static_cast<int>(i));
    const ImVec2 name_min = to_im(boxes.name.min);
    const ImVec2 name_size(boxes.name.max.x - boxes.name.min.x,
                           boxes.name.max.y - boxes.name.min.y);
    ImGui::SetCursorScreenPos(name_min);
    // Only a slot with a row can be clicked. Its name and its shirt are two separate buttons that
    // report the same row.
    if (slot.row) {
      if (ImGui::Button(fmt::format("{}##pitch_name", slot.name).c_str(), name_size)) {
        clicked = static_cast<std::size_t>(*slot.row);
      }
      hover_text(slot.name);
      ImGui::SetCursorScreenPos(to_im(boxes.shirt.min));
      const ImVec2 shirt_size(boxes.shirt.max.x - boxes.shirt.min.x,
                              boxes.shirt.max.y - boxes.shirt.min.y);
      const std::string kit = fmt::format("{}{}", bx::kPitchKitId, i);
      // Takes the clicks for the shirt, which is only painted and so is no item of its own.
      if (ImGui::InvisibleButton(kit.c_str(), shirt_size)) {
        clicked = static_cast<std::size_t>(*slot.row);
      }
      if (ImGui::IsItemHovered()) {
        ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
        ImGui::SetTooltip("%s", slot.name.c_str());
      }
    } else {
      ImGui::PushStyleColor(ImGuiCol_Text, ui::to_imvec4(bx::kEmptyNameText));
      // Plain text is not cut to a size as a button's label is, so the clip rectangle keeps a long
      // text inside the name box. The last argument intersects it with the clip already in force.
      ImGui::PushClipRect(name_min, to_im(boxes.name.max), true);
      ImGui::TextUnformatted(slot.name.c_str());
      ImGui::PopClipRect();
      ImGui::PopStyleColor();
    }
    ImGui::PopID();
  }
  ImGui::SetCursorScreenPos(after);
  return clicked;
}

// Writes clicked only on a click and otherwise leaves it alone, so one optional can be passed
// through all the cards. The link's ID is built from the name, so callers have to set cards apart
// with PushID.
void player_card(const bx::PlayerCard& card, std::optional<std::size_t>& clicked) {
  ui::label(card.tag, ui::LabelStyle::Weak);
  // A link: the name in the link colour on no frame.
  ImGui::PushStyleColor(ImGuiCol_Button, IM_COL32(0, 0, 0, 0));
  ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_ButtonActive));
  if (ImGui::SmallButton(fmt::format("{}##card_link", card.name).c_str())) {
    clicked = static_cast<std::size_t>(card.row);
  }
  ImGui::PopStyleColor(2);
  // Popping colours submits no item, so this still asks about the link button.
  if (ImGui::IsItemHovered()) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
  wrapped(card.fit);
  wrapped(card.abilities);
  if (card.personality) {
    wrapped(*card.personality);
    // Belongs to the personality text just drawn, so it stays inside this branch.
    hover_text(bx::kPersonalityHover);
  }
  if (card.birth) wrapped(*card.birth, ui::LabelStyle::Weak);
  space(bx::kSpaceAfterCard);
}

// Draws the line by hand to give it exactly the column's width. With a spacing of 4 and the cursor
// at y 100, the line lies at 102 and the Dummy of height 1 moves the next item to 105.
void column_separator(float width) {
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const float gap = ImGui::GetStyle().ItemSpacing.y;
  ImGui::GetWindowDrawList()->AddLine(ImVec2(at.x, at.y + gap / 2.0f),
                                      ImVec2(at.x + width, at.y + gap / 2.0f),
                                      ImGui::GetColorU32(ImGuiCol_Separator));
  ImGui::Dummy(ImVec2(width, 1.0f));
}

// Draws one slot's list from top to bottom: label, first player or a notice, separator, then the
// alternatives or a notice.
void depth_column(const fields::ReleaseSchema& schema, std::span<const PlayerRow> rows,
                  const bx::BestXiResult& result, const bx::BestXiPage& page, std::size_t slot,
                  float width, std::optional<std::size_t>& clicked) {
  const bx::DepthColumn column = bx::depth_column(schema, rows, result, page, slot);
  ImGui::Dummy(ImVec2(width, 0.0f));  // the contents take the full column width
  ui::label(column.label, ui::LabelStyle::Strong);
  if (column.first) {
    player_card(*column.first, clicked);
  } else {
    wrapped(bx::kNoEligiblePlayer);
  }
  column_separator(width);
  if (column.alternatives.empty()) {
    wrapped(bx::kNoAlternative, ui::LabelStyle::Weak);
  }
  for (std::size_t n = 0; n < column.alternatives.size(); ++n) {
    // Keeps the links apart when names repeat; the first player's card stays outside these
    // numbered scopes.
    ImGui::PushID(static_cast<int>(n));
    player_card(column.alternatives[n], clicked);
    ImGui::PopID();
  }
}

// One row of depth lists, each column framed on the theme's background.
void depth_columns(const fields::ReleaseSchema& schema, std::span<const PlayerRow> rows,
                   const bx::BestXiResult& result, const bx::BestXiPage& page,
                   const std::vector<std::size_t>& slots, std::size_t columns,
                   std::optional<std::size_t>& clicked) {
  const ImVec2 start = ImGui::GetCursorScreenPos();
  const float gap = ImGui::GetStyle().ItemSpacing.x;
  const float total = ImGui::GetContentRegionAvail().x;
  const float count = static_cast<float>(columns);
  // Divided by the row's column count and not by the slots present, so a shorter row keeps the
  // same widths. With 620 pixels, a gap of 10 and 4 columns, each gets (620 - 30) / 4 = 147.5.
  const float column_width = (total - gap * (count - 1.0f)) / count;
  const float margin = ui::scaled(bx::kDepthFrameMargin);
  const ui::Visuals visuals = ui::visuals();
  ImDrawList* list = ImGui::GetWindowDrawList();
  float bottom = start.y;
  for (std::size_t c = 0; c < slots.size(); ++c) {
    const float left = start.x + static_cast<float>(c) * (column_width + gap);
    const float inner = column_width - 2.0f * margin;
    // The frame's height is known only once the contents are laid out, yet it has to lie behind
    // them. The contents therefore go into channel 1 and the frame later into channel 0, which
    // Merge puts first.
    ImDrawListSplitter splitter;
    splitter.Split(list, 2);
    splitter.SetCurrentChannel(list, 1);
    ImGui::SetCursorScreenPos(ImVec2(left + margin, start.y + margin));
    ImGui::PushID(static_cast<int>(slots[c]));
    ImGui::BeginGroup();
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + inner);
    depth_column(schema, rows, result, page, slots[c], inner, clicked);
    ImGui::PopTextWrapPos();
    ImGui::EndGroup();
    ImGui::PopID();
    // After EndGroup the last item is the whole group, so this is the lower edge of everything in
    // the column.
    const float column_bottom = ImGui::GetItemRectMax().y + margin;
    splitter.SetCurrentChannel(list, 0);
    const ImVec2 min(left, start.y);
    const ImVec2 max(left + column_width, column_bottom);
    list->AddRectFilled(min, max, ui::to_imu32(visuals.faint));
    list->AddRect(min, max, ui::to_imu32(visuals.border));
    splitter.Merge(list);
    bottom = std::max(bottom, column_bottom);
  }
  // Continues below the tallest column: with columns ending at 300 and 420, the next row starts
  // from 420.
  ImGui::SetCursorScreenPos(ImVec2(start.x, bottom));
  space(bx::kSpaceAfterDepthRow);
}

}  // namespace

std::optional<std::size_t> best_xi_board(std::size_t filled, const search_lists::SearchLists& lists,
                                         const bx::BestXiResult& result,
                                         const bx::BestXiPage& page,
                                         const fields::ReleaseSchema& schema) {
  std::optional<std::size_t> clicked;
  if (const std::optional<std::string> incomplete = bx::incomplete_text(filled)) {
    ui::label(*incomplete, ui::LabelStyle::Warning);
  }
  // The layout works in points, so the available pixels are divided by the zoom; best_xi_pitch
  // scales the sizes up again.
  const bx::BoardLayout layout =
      bx::board_layout(ImGui::GetContentRegionAvail().x / ui::current_zoom());
  const std::span<const PlayerRow> rows(lists.players);
  if (layout.pitch) {
    if (const auto row = best_xi_pitch(layout, rows, result, page)) clicked = row;
  }
  space(bx::kSpaceAfterPitch);
  ui::label(bx::kDepthHeading, ui::LabelStyle::Heading);
  hover_text(bx::kDepthHeadingHover);
  // Each row lists slot indices. The unqualified depth_columns called inside is the drawing
  // function above, not the one from bx that makes the rows.
  for (const std::vector<std::size_t>& row : bx::depth_columns(layout.depth_columns)) {
    depth_columns(schema, rows, result, page, row, layout.depth_columns, clicked);
  }
  return clicked;
}

// Each early return reports no click. Without lists or a build the page state is reset first, so
// no result from earlier data stays behind.
std::optional<std::size_t> best_xi_page(bx::BestXiPage& page, const game_identity::GameBuild* build,
                                        const search_lists::SharedSearchLists& lists) {
  ui::label(bx::kPageHeading, ui::LabelStyle::Heading);
  if (!lists) {
    bx::reset_best_xi_page(page);
    wrapped(bx::kNoListsText);
    return std::nullopt;
  }
  if (build == nullptr) {
    bx::reset_best_xi_page(page);
    wrapped(bx::kUnavailableText);
    return std::nullopt;
  }
  if (const std::optional<std::string_view> text = bx::begin_best_xi_frame(page, *build, lists)) {
    wrapped(*text);
    return std::nullopt;
  }
  best_xi_controls(page, *lists);
  best_xi_options(page);
  // Has to come after the controls, so that it works on the choices made in this frame.
  const bx::BestXiFrame frame = bx::finish_best_xi_frame(page, *build, lists);
  if (frame.managed_clubs_missing) {
    wrapped(bx::kNoManagedClubsText);
    return std::nullopt;
  }
  if (!page.selected_club) ui::label(frame.managed_label);
  ui::label(bx::kCachedSquadLabel, ui::LabelStyle::Weak);
  hover_text(bx::kCachedSquadHover);
  ui::label(frame.summary, ui::LabelStyle::Strong);
  hover_text(bx::kSummaryHover);
  if (!page.cached_result) return std::nullopt;
  std::optional<std::size_t> clicked;
  // A size of 0 takes the rest of the window, so only the board scrolls and the controls stay in
  // view. EndChild follows even when BeginChild returns false.
  if (ImGui::BeginChild(std::string(bx::kBoardScrollId).c_str(), ImVec2(0.0f, 0.0f))) {
    clicked = best_xi_board(frame.filled, *lists, *page.cached_result, page,
                            *build->recorded->schema);
  }
  ImGui::EndChild();
  return clicked;
}

void show_best_xi_page(shell::App& app, shell::FrameRequests& requests) {
  // Turns the optional build into a pointer, with null meaning that none is attached.
  const game_identity::GameBuild* build = app.game_build ? &*app.game_build : nullptr;
  // The frame keeps its own reference: a rebuild asked for in this frame drops the App's.
  const search_lists::SharedSearchLists lists = app.search_lists;
  shell::take_best_xi_player(requests, best_xi_page(app.best_xi_page, build, lists));
}

}  // namespace velquor::best_xi_ui
