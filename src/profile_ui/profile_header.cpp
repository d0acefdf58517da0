/*
 * Draws the header row of a profile page with ImGui, with the club as a link where it can be
 * opened. profile_header measures a text with label_width, reserves that width in a ui::WrapRow,
 * then draws. club_link looks the club up in the shared search lists by name and address, and a
 * click just leaves a request in the UI store. hover_text acts on the item drawn last, so it must
 * directly follow the widget it explains.
 */
#include "profile_ui/profile_header.hpp"

#include <fmt/format.h>

#include <imgui.h>

#include "core/unicode.hpp"
#include "profile/club_link.hpp"
#include "ui/look.hpp"
#include "ui/widgets.hpp"

namespace velquor::profile_ui {
namespace {

// Width of a label of the style, for the wrapping row.
float label_width(std::string_view text, ui::FontRole role) {
  ImFont* f = ui::font(role);
  std::string storage;
  const std::string_view shown = ui::displayable(text, storage);
  // The huge maximum width and the wrap width of 0 let the text be measured whole, neither cut nor
  // wrapped.
  return f->CalcTextSizeA(f->FontSize, 1e9f, 0.0f, shown.data(), shown.data() + shown.size()).x;
}

// The role is used for measuring while the style does the drawing, so callers must pass a matching
// pair, or the reserved width will not fit the text.
void row_label(ui::WrapRow& row, std::string_view text, ui::LabelStyle style,
               ui::FontRole role = ui::FontRole::Regular) {
  row.item(label_width(text, role));
  ui::label(text, style);
}

void hover_text(std::string_view text) {
  if (ImGui::IsItemHovered()) {
    ImGui::BeginTooltip();
    ImGui::TextUnformatted(text.data(), text.data() + text.size());
    ImGui::EndTooltip();
  }
}

}  // namespace

void club_link(shell::UiStore& ui, const std::optional<std::string>& club_name,
               std::optional<std::uint64_t> club_address) {
  if (!club_name || is_blank_text(*club_name)) {
    ui::label("Clube: desconhecido");
    hover_text("A relação com o clube não está disponível para este registro.");
    return;
  }
  // Kept in a local to the end because row, found through lists.get(), is read again on a click.
  const search_lists::SharedSearchLists lists = shell::shared_search_lists(ui);
  const search_lists::ClubRow* row =
      profile::unique_club_row(lists.get(), *club_name, club_address);
  ImGui::BeginGroup();
  ui::label("Clube:");
  ImGui::SameLine();
  if (row == nullptr) {
    ui::label(*club_name);
    hover_text("Não há um clube único para abrir no cache atual.");
  } else {
    ImGui::PushID("club_link");
    const ui::Visuals look = ui::visuals();
    ImGui::PushStyleColor(ImGuiCol_Text, ui::to_imvec4(look.strong_text));
    std::string storage;
    const std::string shown(ui::displayable(*club_name, storage));
    // The explicit size limits the hover and click area to the text; by default a Selectable fills
    // the remaining width.
    const bool clicked = ImGui::Selectable(shown.c_str(), false,
                                           ImGuiSelectableFlags_None,
                                           ImGui::CalcTextSize(shown.c_str()));
    ImGui::PopStyleColor();
    if (ImGui::IsItemHovered()) {
      ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
      const ImVec2 min = ImGui::GetItemRectMin();
      const ImVec2 max = ImGui::GetItemRectMax();
      ImGui::GetWindowDrawList()->AddLine(ImVec2(min.x, max.y), max,
                                          ImGui::GetColorU32(ImGuiCol_Text));
    }
    hover_text("Abrir clube");
    if (clicked) {
      shell::request_open_club(ui, row->name, person::EntityRef{row->address, row->index});
    }
    ImGui::PopID();
  }
  ImGui::EndGroup();
}

void profile_header(shell::UiStore& ui, const ProfileHeader& header) {
  ui::WrapRow row;
  row_label(row, header.name, ui::LabelStyle::Heading, ui::FontRole::Heading);
  row_label(row, header.kind, ui::LabelStyle::Strong, ui::FontRole::Bold);
  row_label(row, fmt::format("UID: {}", header.uid), ui::LabelStyle::Weak);
  if (header.age) row_label(row, fmt::format("Idade: {}", unsigned{*header.age}), ui::LabelStyle::Plain);
  if (header.kind != "Clube") {
    const std::string club = header.club_name.value_or("desconhecido");
    // The joined text is measured, but club_link draws label and name as two items with spacing
    // between them, hence the extra 8.
    row.item(label_width(fmt::format("Clube: {}", club), ui::FontRole::Regular) + 8.0f);
    club_link(ui, header.club_name, header.club_address);
  }
  const bool no_nation = !header.nation || is_blank_text(*header.nation);
  row_label(row, fmt::format("Nação: {}", no_nation ? std::string("Desconhecido") : *header.nation),
            ui::LabelStyle::Plain);
  hover_text("As páginas de nações ainda não são suportadas.");
}

}  // namespace velquor::profile_ui
