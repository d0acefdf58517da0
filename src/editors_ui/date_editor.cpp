/*
 * Draws a date as three drag values with a calendar popup and turns a change in either into
 * pending edits. The stored day, month and year are read first, the drags and the calendar then
 * overwrite parts of one shared input, and that whole date goes to editors::date_edits after all
 * drawing is done. What the popup is browsing, its month, year and typed year text, is kept
 * between frames in the UiStore under the popup's id, so it is fetched before the calendar is
 * drawn and put back afterwards.
 */
#include <algorithm>
#include <cfloat>

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include "editors/colours.hpp"
#include "editors_ui/field_editors.hpp"
#include "editors_ui/row.hpp"
#include "ui/look.hpp"
#include "ui/widgets.hpp"
#include "ui/zoom.hpp"

namespace velquor::editors_ui {

namespace {

using editors::DatePopupState;
using editors::DateShow;
using detail::drag_settings;

// ImGui's own CloseCurrentPopup works only from inside the popup, so this looks the id up in the
// open stack. Popups opened above it close too, and focus returns to the window beneath. An id
// that is not open changes nothing.
void close_popup(ImGuiID popup) {
  ImGuiContext& g = *GImGui;
  for (int i = 0; i < g.OpenPopupStack.Size; ++i) {
    if (g.OpenPopupStack[i].PopupId == popup) {
      ImGui::ClosePopupToLevel(i, true);
      return;
    }
  }
}

bool popup_open(ImGuiID popup) {
  // Without AnyPopupLevel only the current nesting level would be tested, while close_popup
  // searches the whole stack.
  return ImGui::IsPopupOpen(popup, ImGuiPopupFlags_AnyPopupLevel);
}

// A button that may be disabled; true when pressed while enabled.
bool button(const char* text, bool enabled, ImVec2 size = ImVec2(0, 0)) {
  // BeginDisabled(false) still pushes a level, so the End call is unconditional. It does not lift
  // an outer disabled region.
  ImGui::BeginDisabled(!enabled);
  const bool pressed = ImGui::Button(text, size);
  ImGui::EndDisabled();
  return pressed && enabled;
}

// The popup's contents; the picked date when a day was clicked.
std::optional<editors::DateInput> calendar(DatePopupState& state, const DateShow& stored,
                                           YearRange years) {
  std::optional<editors::DateInput> picked;
  if (button("Ano -", state.year > years.min)) editors::move_shown_month(state, -12, years);
  ImGui::SameLine();
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted("Ano");
  ImGui::SameLine();
  ImGui::SetNextItemWidth(ui::scaled(48));
  if (ImGui::InputText("##year", &state.year_text)) {
    // Half-typed text may give no year; state.year then keeps its last good value, so the grid
    // still has a month to draw.
    if (const auto year = editors::popup_year(state.year_text, years)) state.year = *year;
  }
  ImGui::SameLine();
  if (button("Ano +", state.year < years.max)) editors::move_shown_month(state, 12, years);
  // While the text gives no year the grid shows an older one than was typed, so the day buttons
  // below are switched off.
  const bool year_reads = editors::popup_year(state.year_text, years).has_value();
  if (!year_reads) ui::label(editors::year_prompt(years));

  if (button("<", editors::can_go_back(state, years))) editors::move_shown_month(state, -1, years);
  ImGui::SameLine();
  ImGui::AlignTextToFramePadding();
  ui::label(editors::month_heading(state));
  ImGui::SameLine();
  if (button(">", editors::can_go_forward(state, years))) {
    editors::move_shown_month(state, 1, years);
  }

  // Computed after the buttons above, so a month step shows in the same frame's grid.
  const unsigned lead = editors::leading_cells(state.year, state.month);
  const unsigned length = editors::days_in_month(state.month, state.year);
  const unsigned cells = editors::grid_cells(state.year, state.month);
  const ImVec2 day_size(ui::scaled(28), ui::scaled(22));
  if (ImGui::BeginTable("days", 7, ImGuiTableFlags_SizingFixedFit)) {
    for (const auto name : editors::kWeekdayNames) {
      ImGui::TableNextColumn();
      ui::label(name);
    }
    for (unsigned cell = 0; cell < cells; ++cell) {
      ImGui::TableNextColumn();
      // With lead 3 and length 30, day 1 falls in cell 3 and day 30 in cell 32. Cells outside that
      // span get a blank of a day button's size, which keeps the columns aligned.
      if (cell < lead || cell >= lead + length) {
        ImGui::Dummy(day_size);
        continue;
      }
      const unsigned day = cell - lead + 1;
      // All three parts must match, or a stored 15 March would also mark 15 April while browsing.
      const bool is_stored = stored.day == day && stored.month == state.month &&
                             stored.year == state.year;
      const std::string text = editors::calendar_day_label(day, is_stored);
      ImGui::PushID(static_cast<int>(day));
      if (button(text.c_str(), year_reads, day_size)) {
        picked = editors::DateInput{static_cast<double>(day), static_cast<double>(state.month),
                                    static_cast<double>(state.year)};
      }
      if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) {
        const std::string_view hint = editors::calendar_day_hint(is_stored);
        ImGui::BeginTooltip();
        // A string_view need not end in a null, so the end is passed too.
        ImGui::TextUnformatted(hint.data(), hint.data() + hint.size());
        ImGui::EndTooltip();
      }
      ImGui::PopID();
    }
    ImGui::EndTable();
  }
  if (ImGui::Button("Cancelar")) ImGui::CloseCurrentPopup();
  if (picked) ImGui::CloseCurrentPopup();
  return picked;
}

}  // namespace

std::vector<PendingEdit> date_editor(UiStore& ui, std::string_view label, Image image,
                                     std::uint64_t day_offset, std::uint64_t year_offset,
                                     std::uint64_t base, YearRange years) {
  // A change of one part carries the other two along: moving the month of 14/3/1990 to 5 hands
  // over 14/5/1990.
  const DateShow shown = editors::date_show(image, day_offset, year_offset, years);
  if (!shown.drawn) return {};
  if (shown.read_only) {
    // The measured width has the zoom divided out: 120 at zoom 2 becomes 60, then 64 with the
    // margin.
    const float width = ImGui::CalcTextSize(shown.read_only->c_str()).x / ui::current_zoom();
    read_only_value(label, *shown.read_only, width + 4);
    return {};
  }
  const std::string scope = editors::date_group_key(base, day_offset);
  ImGui::PushID(scope.c_str());
  const bool enabled = editing_enabled(ui);
  // Taken inside the pushed scope, so each date has its own popup. The same id later opens the
  // popup and keys its state.
  const ImGuiID popup = ImGui::GetID("##calendar");

  editors::DateInput input{static_cast<double>(shown.day), static_cast<double>(shown.month),
                           static_cast<double>(shown.year)};
  bool changed = false;
  // A drag with no finished change gives no result and leaves its part at the stored value.
  const auto take = [&](std::optional<double> result, double& slot) {
    if (result) {
      slot = *result;
      changed = true;
    }
  };
  const std::string label_text(label);
  const float slash = ImGui::CalcTextSize("/").x;
  ui::WrapRow row;
  // Each item call announces the width of what is drawn next, so these widths must match those
  // given to the drags.
  row.item(ImGui::CalcTextSize(label_text.c_str()).x);
  ImGui::AlignTextToFramePadding();
  ui::label(label_text);
  row.item(ui::scaled(44));
  take(detail::drag("##day", input.day, drag_settings(1, 31, 0.2, 44), enabled), input.day);
  row.item(slash);
  ImGui::TextUnformatted("/");
  row.item(ui::scaled(44));
  take(detail::drag("##month", input.month, drag_settings(1, 12, 0.2, 44), enabled), input.month);
  row.item(slash);
  ImGui::TextUnformatted("/");
  row.item(ui::scaled(50));
  take(detail::drag("##year", input.year, drag_settings(years.min, years.max, 0.5, 50), enabled),
       input.year);
  const char* const button_text = "Calend\xC3\xA1rio";
  row.item(ImGui::CalcTextSize(button_text).x + ImGui::GetStyle().FramePadding.x * 2);
  if (button(button_text, enabled)) {
    // Each press resets the state to the stored date, so the calendar does not reopen at the month
    // last browsed.
    ui.insert(popup, editors::popup_state_for(shown));
    if (popup_open(popup)) {
      close_popup(popup);
    } else {
      ImGui::OpenPopupEx(popup);
    }
  }
  // These read the last item drawn, so nothing may come between the button and here.
  const ImVec2 below(ImGui::GetItemRectMin().x, ImGui::GetItemRectMax().y);
  const float button_width = ImGui::GetItemRectSize().x;

  if (!enabled) {
    // Nothing may be picked while editing is not allowed: the popup goes with its state.
    if (popup_open(popup)) close_popup(popup);
    ui.erase<DatePopupState>(popup);
  } else {
    ImGui::SetNextWindowPos(below, ImGuiCond_Appearing);
    ImGui::SetNextWindowSizeConstraints(ImVec2(std::max(button_width, ui::scaled(250)), 0),
                                        ImVec2(FLT_MAX, FLT_MAX));
    if (ImGui::BeginPopupEx(popup, ImGuiWindowFlags_AlwaysAutoResize |
                                       ImGuiWindowFlags_NoTitleBar |
                                       ImGuiWindowFlags_NoSavedSettings)) {
      DatePopupState state =
          ui.get<DatePopupState>(popup).value_or(editors::popup_state_for(shown));
      if (const auto picked = calendar(state, shown, years)) {
        input = *picked;
        changed = true;
      }
      // Put back even when a day was picked, since calendar changed only this local copy.
      ui.insert(popup, std::move(state));
      ImGui::EndPopup();
    }
  }
  ImGui::PopID();
  // Returns only after PopID, so the id stack stays balanced.
  if (!changed || !enabled) return {};
  return editors::date_edits(label, image, day_offset, year_offset, base, years, input);
}

std::vector<PendingEdit> date_of_birth_field(UiStore& ui, Image image, const FieldDef& def,
                                             std::uint64_t base) {
  if (def.location == fields::FieldLocation::Absent) return {};
  // Two 16-bit words are needed: at offset 10 the image must hold bytes 10 to 13.
  if (!editors::fits(def.offset, 4, image.size())) return {};
  return date_editor(ui, "DOB", image, def.offset, def.offset + 2, base, editors::kBirthYears);
}

}  // namespace velquor::editors_ui
