// The positions and traits tab: the position ratings as shirts on a drawn pitch, and the traits
// as check boxes grouped by theme, all of a frame's clicks one edit of the mask.

#include <fmt/format.h>

#include <algorithm>
#include <array>

#include <imgui.h>

#include "editors_ui/field_editors.hpp"
#include "profile/painter.hpp"
#include "profile/positions.hpp"
#include "profile/traits.hpp"
#include "profile_ui/imgui_painter.hpp"
#include "profile_ui/page_parts.hpp"
#include "profile_ui/player_page.hpp"
#include "ui/look.hpp"
#include "ui/widgets.hpp"
#include "ui/zoom.hpp"

namespace velquor::profile_ui {
namespace {

using detail::space;

constexpr Rgba kKeeperShirt{235, 179, 55, 255};
constexpr Rgba kOutfieldShirt{48, 104, 190, 255};

}  // namespace

// `side` is the pitch's height in points and is scaled to pixels here. The pitch is painted first
// and each rating then gets a small child window placed over it.
void positions_section(const fields::ReleaseSchema& schema, shell::UiStore& ui,
                       player::PlayerProfile& profile, std::uint64_t record_address,
                       Edits& edits, float side) {
  const float width = std::min(ImGui::GetContentRegionAvail().x, ui::scaled(440.0f));
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  const float height = ui::scaled(side);
  // Reserves the pitch's area in the layout. The cursor position after it is saved, because the
  // loop below moves the cursor to every marker.
  ImGui::Dummy(ImVec2(width, height));
  const ImVec2 after = ImGui::GetCursorScreenPos();
  ImGuiPainter painter(ImGui::GetWindowDrawList());
  const profile::Rect pitch =
      profile::paint_pitch(painter, profile::Rect{{origin.x, origin.y},
                                                  {origin.x + width, origin.y + height}});

  // The marker's measures are worked out from the unscaled side, so each one is scaled where it is
  // used.
  const profile::MarkerSize size = profile::marker_size(side);
  const float shirt = size.shirt;
  const float gap = size.gap;
  const float marker = ui::scaled(size.height);
  const float half = marker / 2.0f;
  for (std::size_t r = 0; r < profile::POSITION_GRID.size(); ++r) {
    for (std::size_t c = 0; c < 3; ++c) {
      const std::string_view key = profile::POSITION_GRID[r][c];
      // An empty key is a gap in the grid where no position is drawn.
      if (key.empty()) continue;
      const fields::FieldDef* def = fields::find_field(schema, key);
      if (def == nullptr) continue;
      // The three columns are centred at 15, 50 and 85 percent of the pitch: 45, 150 and 255 on a
      // width of 300.
      const float cx = pitch.min.x + pitch.width() * (0.15f + 0.35f * static_cast<float>(c));
      // Rows are spread so that whole markers stay inside the pitch. With a height of 460 and a
      // marker of 40, row 0 is centred at 20, row 3 at 230 and row 6 at 440.
      const float cy = pitch.min.y + half +
                       (pitch.height() - marker) * static_cast<float>(r) / 6.0f;
      // Moves from the marker's centre to its top left corner; 28 is half of the child's width of
      // 56.
      ImGui::SetCursorScreenPos(ImVec2(cx - ui::scaled(28.0f), cy - half));
      ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing,
                          ImVec2(ImGui::GetStyle().ItemSpacing.x, ui::scaled(gap)));
      ImGui::BeginChild(ImGui::GetID(key.data(), key.data() + key.size()),
                        ImVec2(ui::scaled(56.0f), marker), false,
                        ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoBackground);
      const float indent = (ui::scaled(56.0f) - ui::scaled(46.0f)) / 2.0f;
      ImGui::SetCursorPosX(indent);
      const ImVec2 at = ImGui::GetCursorScreenPos();
      ImGui::Dummy(ImVec2(ui::scaled(46.0f), ui::scaled(shirt)));
      // The child window has its own draw list, so the shirt needs a new painter. The pitch's
      // painter would draw into the parent window instead.
      ImGuiPainter shirt_painter(ImGui::GetWindowDrawList());
      profile::paint_shirt(shirt_painter,
                           profile::Rect{{at.x, at.y},
                                         {at.x + ui::scaled(46.0f), at.y + ui::scaled(shirt)}},
                           def->label, key == "pos_gk" ? kKeeperShirt : kOutfieldShirt);
      if (auto edit = editors_ui::rating_cell(ui, *def, profile.record, record_address, false)) {
        edits.push_back(std::move(*edit));
      }
      ImGui::EndChild();
      ImGui::PopStyleVar();
    }
  }
  // Puts the cursor back below the pitch. The empty item after it is needed because ImGui does not
  // extend a window for a cursor move alone.
  ImGui::SetCursorScreenPos(after);
  ImGui::Dummy(ImVec2(0.0f, 0.0f));
}

void traits_section(const fields::ReleaseSchema& schema, shell::UiStore& ui,
                    player::PlayerProfile& profile, std::uint64_t record_address,
                    Edits& edits) {
  ui::label("Características", ui::LabelStyle::Strong);
  const auto offset = profile::traits_offset(schema, profile.record);
  if (!offset) {
    ui::label("Características indisponíveis para este registro ou versão do jogo.");
    return;
  }
  const std::uint64_t old_mask = *load_le<std::uint64_t>(profile.record, *offset);
  // Collects every click of the frame while `old_mask` keeps the value that was read, so the two
  // can be compared at the end.
  std::uint64_t new_mask = old_mask;
  const bool allowed = editors_ui::editing_enabled(ui);
  const std::size_t columns = profile::trait_columns_for_width(ImGui::GetContentRegionAvail().x);
  // Each row is a table of its own, and `i * columns + j` numbers the trait columns across them:
  // with two per row, 0 and 1, then 2 and 3. The division drops a remainder, so `columns` has to
  // divide `kTraitColumns` evenly for all of them to appear.
  const std::size_t rows = profile::kTraitColumns / columns;
  for (std::size_t i = 0; i < rows; ++i) {
    if (ImGui::BeginTable(fmt::format("traits_row{}", i).c_str(), static_cast<int>(columns),
                          ImGuiTableFlags_SizingStretchSame)) {
      for (std::size_t j = 0; j < columns; ++j) {
        ImGui::TableNextColumn();
        detail::Frame frame(10.0f, ImGui::GetContentRegionAvail().x);
        for (const profile::TraitGroup& group : profile::trait_column(i * columns + j)) {
          ui::label(group.title, ui::LabelStyle::Strong);
          for (const std::uint8_t n : group.traits) {
            // Trait numbers start at 1, so trait 1 is bit 0 and trait 64 is bit 63. The one being
            // shifted must be 64 bits wide to reach the upper traits.
            const std::uint64_t bit = std::uint64_t{1} << (n - 1u);
            bool ticked = (new_mask & bit) != 0;
            std::string storage;
            const std::string text(ui::displayable(profile::trait_name(n), storage));
            ImGui::BeginDisabled(!allowed);
            ImGui::PushID(n);
            if (ImGui::Checkbox(text.c_str(), &ticked) && allowed) {
              // Changes this trait's bit alone, so bits that have no check box keep their stored
              // value.
              new_mask = ticked ? (new_mask | bit) : (new_mask & ~bit);
            }
            ImGui::PopID();
            ImGui::EndDisabled();
          }
          space(6);
        }
      }
      ImGui::EndTable();
    }
    space(12);
  }
  // Without a difference no edit is made, so merely drawing the list queues nothing.
  if (allowed && new_mask != old_mask) {
    if (auto edit = profile::traits_edit(schema, profile.record, record_address, old_mask,
                                         new_mask)) {
      edits.push_back(std::move(*edit));
    }
  }
}

void positions_and_traits_tab(const fields::ReleaseSchema& schema, shell::UiStore& ui,
                              player::PlayerProfile& profile, std::uint64_t record_address,
                              Edits& edits, float width, float height) {
  height = std::max(height, 0.0f);
  // The measures are in points; the area is in pixels at the zoom.
  const profile::PositionsLayout layout =
      profile::positions_layout(width / ui::scaled(1.0f), height / ui::scaled(1.0f));
  // In the narrow layout pitch and traits share one scrolling area. Otherwise each half gets its
  // own and scrolls separately.
  if (!layout.two_columns) {
    ImGui::BeginChild("positions_traits_scroll", ImVec2(0.0f, height), false);
    ui::label("Posições", ui::LabelStyle::Strong);
    positions_section(schema, ui, profile, record_address, edits, layout.side);
    space(12);
    traits_section(schema, ui, profile, record_address, edits);
    ImGui::EndChild();
    return;
  }
  // The layout answers in points, so its width is scaled back to pixels.
  ImGui::BeginChild("positions_scroll", ImVec2(ui::scaled(layout.left_width), height), false);
  if (layout.heading) ui::label("Posições", ui::LabelStyle::Strong);
  positions_section(schema, ui, profile, record_address, edits, layout.side);
  ImGui::EndChild();
  // No gap is added between the halves, and the traits take all the width that remains.
  ImGui::SameLine(0.0f, 0.0f);
  ImGui::BeginChild("traits_scroll", ImVec2(0.0f, height), false);
  traits_section(schema, ui, profile, record_address, edits);
  ImGui::EndChild();
}

}  // namespace velquor::profile_ui
