/*
 * Draws the whole player page for one frame and returns the edits made in it. The header is filled
 * from the profile, then the tab bar may change the caller's `tab`, and the matching body is
 * drawn. Each body adds to one shared list of edits. Their targets are corrected once at the end,
 * so that step has to stay after the last body.
 */
#include "profile_ui/player_page.hpp"

#include <imgui.h>

#include <array>

#include "profile/player_edits.hpp"
#include "profile/profile_texts.hpp"
#include "profile_ui/page_parts.hpp"
#include "profile_ui/profile_header.hpp"
#include "ui/look.hpp"
#include "ui/widgets.hpp"
#include "ui/zoom.hpp"

namespace velquor::profile_ui {
namespace {

// The order must match `PlayerTab`, because a label's index is stored as the tab and later cast to
// that enum.
constexpr std::array<std::string_view, 3> kTabLabels = {"Visão geral",
                                                        "Posições e Características", "Contrato"};

void tab_bar(std::uint8_t& tab) {
  for (std::size_t i = 0; i < kTabLabels.size(); ++i) {
    if (i > 0) ImGui::SameLine();
    std::string storage;
    const std::string text(ui::displayable(kTabLabels[i], storage));
    const bool selected = tab == i;
    // A selectable without a size takes the rest of the line, so the text's own size is passed to
    // let the tabs sit side by side.
    const ImVec2 size = ImGui::CalcTextSize(text.c_str());
    if (ImGui::Selectable(text.c_str(), selected, ImGuiSelectableFlags_None, size) && !selected) {
      tab = static_cast<std::uint8_t>(i);
    }
  }
}

}  // namespace

Edits show_player_profile(const fields::ReleaseSchema& schema,
                          std::optional<fields::GameDate> today, shell::UiStore& ui,
                          player::PlayerProfile& profile, std::uint8_t& tab,
                          std::uint64_t record_address, money::WagePeriod wage_period,
                          const std::optional<std::string>& face_pack_path,
                          shell::NameRecords& names) {
  Edits edits;
  ProfileHeader header;
  header.name = profile.name.value_or("Desconhecido");
  header.kind = "Jogador";
  header.uid = profile::player_uid_text(profile);
  header.age = profile::player_age(schema, profile, today);
  header.club_name = profile.club_name;
  header.club_address = profile.club_address;
  header.nation = profile.nationality;
  ImGui::PushID("player_profile");
  profile_header(ui, header);
  detail::space(4);
  tab_bar(tab);
  // The changed spacing is meant for the separator alone and is taken off before any tab body is
  // drawn.
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing,
                      ImVec2(ImGui::GetStyle().ItemSpacing.x, ui::scaled(6.0f)));
  ImGui::Separator();
  ImGui::PopStyleVar();

  // The bar has already run, so a click shows the new tab in the same frame. A value outside 0 to
  // 2 matches no case and leaves the body empty.
  switch (static_cast<PlayerTab>(tab)) {
    case PlayerTab::Overview:
      ImGui::BeginChild("player_overview_scroll", ImVec2(0.0f, 0.0f), false);
      attributes_section(schema, ui, profile, record_address, wage_period, face_pack_path, names,
                         edits);
      ImGui::EndChild();
      break;
    case PlayerTab::PositionsAndTraits: {
      // This tab gets no scrolling child here because it opens its own, sized from the room that
      // is left.
      const ImVec2 avail = ImGui::GetContentRegionAvail();
      positions_and_traits_tab(schema, ui, profile, record_address, edits, avail.x,
                               std::max(avail.y, 0.0f));
      break;
    }
    case PlayerTab::Contract:
      ImGui::BeginChild("player_contract_scroll", ImVec2(0.0f, 0.0f), false);
      contract_tab(schema, ui, profile, record_address, edits);
      ImGui::EndChild();
      break;
  }
  ImGui::PopID();
  // The editors saw the record without a player-coach's inserted block.
  profile::correct_player_coach_targets(schema, record_address, profile.player_coach_extra, edits);
  return edits;
}

}  // namespace velquor::profile_ui
