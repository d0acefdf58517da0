/*
 * Draws the player comparison with ImGui: a selector row, a button that opens the floating window,
 * and the window with its body. They work on one PlayerComparison, whose two optional snapshots
 * the selector fills through profile_pages functions and the body reads on each frame it is drawn.
 * The body is built from lines of cells, and a cell leaves the cursor on its own line, so the code
 * that draws such a line has to end it with NewLine.
 */
#include <imgui.h>

#include <algorithm>
#include <string>

#include <fmt/format.h>

#include "editors/colours.hpp"
#include "profile_pages_ui/pages.hpp"
#include "profile_pages_ui/parts.hpp"
#include "ui/look.hpp"
#include "ui/widgets.hpp"
#include "ui/zoom.hpp"

namespace velquor::profile_pages_ui {
namespace {

using profile_pages::ComparisonRow;
using profile_pages::ComparisonSlot;
using profile_pages::ComparisonSnapshot;
using profile_pages::PlayerComparison;

// A cell whose text equals this exactly gets the kUnavailable tooltip in rows; any other dash
// would get none.
constexpr std::string_view kMissing = "—";
constexpr std::string_view kUnavailable = "Indisponível: dados ausentes, inválidos ou não mapeados.";
constexpr std::string_view kReadOnlyHover =
    "Os valores não se atualizam sozinhos. Recarregue um perfil e selecione-o de novo para "
    "atualizar. Nenhuma memória do jogo é gravada. — indica dados ausentes, inválidos ou não "
    "mapeados. As cores identificam os jogadores, não os melhores valores. A idade usa a data do "
    "jogo capturada ou o ano de referência da versão.";

bool button(std::string_view text) {
  // The displayable view may point into storage, so storage must outlive it; the std::string copy
  // supplies the terminating null ImGui needs.
  std::string storage;
  return ImGui::Button(std::string(ui::displayable(text, storage)).c_str());
}

void separator_6() {
  // ImGui adds ItemSpacing.y below an item, so this sets the gap under the line, not the one above
  // it.
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing,
                      ImVec2(ImGui::GetStyle().ItemSpacing.x, ui::scaled(6.0f)));
  ImGui::Separator();
  ImGui::PopStyleVar();
}

// A cell of exactly `width`; the line goes on after it.
void table_cell(std::string_view text, float width, std::optional<Rgba> colour,
                std::optional<std::string_view> hover) {
  // Taken before drawing, because the next cell is placed from here and not from the end of the
  // text: with x 8, width 100 and spacing 8 it starts at 116, however short the text is.
  const float x = ImGui::GetCursorPosX();
  if (colour) ImGui::PushStyleColor(ImGuiCol_Text, ui::to_imvec4(*colour));
  ImGui::PushID(static_cast<int>(x));
  ui::truncated_text(text, width, !hover.has_value());
  ImGui::PopID();
  if (colour) ImGui::PopStyleColor();
  if (hover) detail::hover_text(*hover);
  ImGui::SameLine(x + width + ImGui::GetStyle().ItemSpacing.x, 0.0f);
}

// Darkens the role colour on a light theme by halving red, green and blue: 200 becomes 100 and 255
// becomes 127.
Rgba shown_rating(std::uint32_t value, bool dark) {
  Rgba c = editors::role_colour(value);
  if (!dark) {
    c.r = static_cast<std::uint8_t>(c.r / 2);
    c.g = static_cast<std::uint8_t>(c.g / 2);
    c.b = static_cast<std::uint8_t>(c.b / 2);
  }
  return c;
}

void rows(const std::vector<ComparisonRow>& list, const profile_pages::ComparisonColumns& cols,
          bool attributes) {
  const ui::Visuals look = ui::visuals();
  for (std::size_t i = 0; i < list.size(); ++i) {
    const ComparisonRow& row = list[i];
    ImGui::PushID(static_cast<int>(i));
    const ImVec2 start = ImGui::GetCursorScreenPos();
    // The stripe enters the draw list before the cells, so the text lands on top of it. Rows 0, 2,
    // 4 and so on get one, as wide as three columns and the two gaps: 200 + 2 * 150 + 2 * 8 = 516.
    if (i % 2 == 0) {
      const float spacing = ImGui::GetStyle().ItemSpacing.x;
      const ImVec2 end(start.x + cols.label + 2 * cols.player + 2 * spacing,
                       start.y + ImGui::GetTextLineHeight());
      ImGui::GetWindowDrawList()->AddRectFilled(start, end, ui::to_imu32(look.faint), 2.0f);
    }
    table_cell(row.label, cols.label, std::nullopt, std::nullopt);
    const auto value = [&](const std::string& text, bool valid, std::uint8_t rating) {
      std::optional<Rgba> colour = look.strong_text;
      if (attributes && valid) colour = shown_rating(rating, look.dark);
      table_cell(text, cols.player, colour,
                 text == kMissing ? std::optional(kUnavailable) : std::nullopt);
    };
    value(row.selected, row.selected_valid, row.selected_value);
    value(row.compared, row.compared_valid, row.compared_value);
    ImGui::NewLine();
    ImGui::PopID();
  }
}

// The group makes name and club one item, so SameLine can put the next header beside both, level
// with the name.
void player_header(const std::optional<ComparisonSnapshot>& snapshot, ComparisonSlot slot,
                   float width, profile_pages::ComparisonClock::time_point now) {
  const float x = ImGui::GetCursorPosX();
  ImGui::BeginGroup();
  if (!snapshot) {
    detail::cut_text("Nenhum jogador selecionado", width,
                     "Abra o perfil de um jogador e escolha Selecionar para comparar.");
  } else {
    ImGui::PushStyleColor(ImGuiCol_Text,
                          ui::to_imvec4(profile_pages::slot_colour(slot, ui::visuals().dark)));
    // Pushed before cut_text, which measures the name with the current font to decide where to cut
    // it.
    ImGui::PushFont(ui::font(ui::FontRole::Bold));
    detail::cut_text(snapshot->name, width, profile_pages::snapshot_hover(*snapshot, now));
    ImGui::PopFont();
    ImGui::PopStyleColor();
    if (snapshot->club_name) ui::truncated_text(*snapshot->club_name, width, true);
  }
  ImGui::EndGroup();
  ImGui::SameLine(x + width + ImGui::GetStyle().ItemSpacing.x, 0.0f);
}

}  // namespace

void comparison_selector(PlayerComparison& comparison, shell::UiStore& /*ui*/,
                         const player::PlayerProfile& profile,
                         std::optional<fields::GameDate> game_date, bool selection_allowed,
                         profile_pages::ComparisonClock::time_point now) {
  const auto identity = profile_pages::player_identity(profile);
  profile_pages::note_shown_profile(comparison, identity);
  ImGui::PushID("comparison_selector");
  // Decided once, before a button can change the slots, so BeginDisabled and EndDisabled stay
  // paired within the frame. Without an identity it is false, and the other branch draws its
  // buttons disabled.
  const bool holds_shown = comparison.selected && identity &&
                           profile_pages::same_identity(comparison.selected->identity, *identity);
  if (holds_shown) {
    ImGui::BeginDisabled();
    button("Selecionado para comparar");
    ImGui::EndDisabled();
    ImGui::SameLine();
    if (button("Limpar seleção")) profile_pages::clear_comparison(comparison);
  } else {
    const bool enabled = selection_allowed && identity.has_value();
    ImGui::BeginDisabled(!enabled);
    if (comparison.selected) {
      if (button("Comparar com o selecionado")) {
        profile_pages::build_comparison_snapshot(comparison, ComparisonSlot::Compared, profile,
                                                 game_date, selection_allowed, now);
      }
      ImGui::SameLine();
    }
    if (button("Selecionar para comparar")) {
      profile_pages::build_comparison_snapshot(comparison, ComparisonSlot::Selected, profile,
                                               game_date, selection_allowed, now);
    }
    ImGui::EndDisabled();
  }
  // Tested again because a button above may have changed the slot in this frame, and the name must
  // not be read from an empty optional.
  if (comparison.selected) {
    ImGui::SameLine();
    const std::string text = fmt::format("Selecionado: {}", comparison.selected->name);
    detail::cut_text(text, ui::scaled(260.0f), comparison.selected->name);
  }
  if (!selection_allowed || !identity) {
    ImGui::SameLine();
    ui::label(
        "Seleção indisponível: aguarde as alterações pendentes ou carregue um perfil de jogador "
        "válido.",
        ui::LabelStyle::Weak);
  }
  if (comparison.message) ui::truncated_text(*comparison.message, 0.0f, true);
  ImGui::PopID();
}

void comparison_button(PlayerComparison& comparison, shell::UiStore& /*ui*/) {
  const std::string text = fmt::format("Comparar jogadores ({}/2)", profile_pages::filled_slots(comparison));
  if (button(text)) comparison.window_open = true;
}

void show_comparison_window(PlayerComparison& comparison, shell::UiStore& ui,
                            profile_pages::ComparisonClock::time_point now) {
  if (!comparison.window_open) return;
  const ImVec2 area = ImGui::GetMainViewport()->WorkSize;
  const auto size = profile_pages::comparison_window_size(area.x, area.y);
  // The size applies only when ImGui has none stored for this window, so the user's resizing is
  // kept; the constraints are set again on every frame.
  ImGui::SetNextWindowSize(ImVec2(size.width, size.height), ImGuiCond_FirstUseEver);
  ImGui::SetNextWindowSizeConstraints(ImVec2(0.0f, 0.0f), ImVec2(size.max_width, size.max_height));
  bool open = true;
  std::string storage;
  const std::string title(ui::displayable("Comparação de jogadores", storage));
  // Begin returns false while the window is collapsed, which skips the body, but End must be
  // called either way. The close box clears the local flag, which is passed on to window_open
  // after End.
  if (ImGui::Begin(title.c_str(), &open)) comparison_body(comparison, ui, now);
  ImGui::End();
  if (!open) comparison.window_open = false;
}

void comparison_body(PlayerComparison& comparison, shell::UiStore& /*ui*/,
                     profile_pages::ComparisonClock::time_point now) {
  ImGui::PushID("comparison_body");
  if (button("Limpar seleção")) profile_pages::clear_comparison_slots(comparison);
  ImGui::SameLine();
  // Counted after the clear button has run, so a click there already affects the swap button in
  // the same frame.
  ImGui::BeginDisabled(profile_pages::filled_slots(comparison) < 2);
  if (button("Trocar jogadores")) profile_pages::swap_comparison(comparison);
  ImGui::EndDisabled();
  ImGui::SameLine();
  ui::label("Cópias só de leitura", ui::LabelStyle::Weak);
  detail::hover_text(kReadOnlyHover);
  if (profile_pages::game_pass_unverified(comparison)) {
    ui::label("Mapa do Game Pass não verificado", ui::LabelStyle::Warning);
  }
  separator_6();

  const auto cols = profile_pages::comparison_columns(ImGui::GetContentRegionAvail().x,
                                                      ImGui::GetStyle().ItemSpacing.x);
  ImGui::PushStyleColor(ImGuiCol_Text, ui::to_imvec4(ui::visuals().strong_text));
  table_cell("Atributo / campo", cols.label, std::nullopt, std::nullopt);
  ImGui::PopStyleColor();
  player_header(comparison.selected, ComparisonSlot::Selected, cols.player, now);
  player_header(comparison.compared, ComparisonSlot::Compared, cols.player, now);
  ImGui::NewLine();
  separator_6();

  // New copies get a scroll area of their own, so they start at the top.
  const auto part = [](const std::optional<ComparisonSnapshot>& s) {
    if (!s) return std::string("-");
    // A record at address 0x1a0 captured at tick 5000 gives 1a0@5000. Capturing the same player
    // again changes the tick and with it the ID.
    return fmt::format("{:x}@{}", s->identity.record_address, s->captured.time_since_epoch().count());
  };
  // ImGui keeps the open state of headers per child window too, so a new ID also shows Resumo open
  // again. Swapping two different snapshots reorders the parts and gives another ID.
  const std::string id = fmt::format("comparison_rows_{}_{}", part(comparison.selected),
                                     part(comparison.compared));
  const ImGuiViewport* viewport = ImGui::GetMainViewport();
  const float bottom = viewport->WorkPos.y + viewport->WorkSize.y;
  // The smaller of two limits: the height left in the window, and the height down to the bottom of
  // the work area less a margin, for a window that hangs over the edge. With bottom 1080, cursor
  // 300 and margin 24 the second is 756, so 600 left gives 600 and 900 left gives 756.
  const float height = std::max(0.0f, std::min(ImGui::GetContentRegionAvail().y,
                                                bottom - ImGui::GetCursorScreenPos().y - ui::scaled(24.0f)));
  ImGui::BeginChild(id.c_str(), ImVec2(0.0f, height));
  if (ImGui::CollapsingHeader("Resumo", ImGuiTreeNodeFlags_DefaultOpen)) {
    rows(profile_pages::summary_rows(comparison), cols, false);
  }
  for (const auto& group : profile_pages::attribute_groups()) {
    detail::space(6);
    detail::heading(group.title);
    separator_6();
    rows(profile_pages::attribute_rows(comparison, group.section), cols, true);
  }
  ImGui::EndChild();
  ImGui::PopID();
}

}  // namespace velquor::profile_pages_ui
