// The filter areas of the three pages.
#include <imgui.h>

#include <string>

#include "search/club_search.hpp"
#include "search/player_search.hpp"
#include "search/search_texts.hpp"
#include "search/staff_search.hpp"
#include "search_pages/page_widgets.hpp"
#include "search_pages/search_pages.hpp"
#include "shell/search_step.hpp"
#include "ui/look.hpp"
#include "ui/widgets.hpp"
#include "ui/zoom.hpp"

namespace velquor::search_pages {

namespace texts = search::texts;
using detail::hover_text;
using detail::note_item;
using detail::text_field;
using detail::text_width;

namespace {

// The horizontal gap the toolkit leaves between items on one line. Width sums below must count it
// once for each SameLine, or a group is measured narrower than it is drawn.
float spacing() { return ImGui::GetStyle().ItemSpacing.x; }

// The search box row the three pages share.
void query_row(std::string& query, std::string_view hover) {
  // A wrapping row is told the width of each piece before the piece is drawn, so every width
  // passed to item has to match the widget that follows it.
  ui::WrapRow row;
  row.item(text_width(texts::kNameUidLabel));
  ui::label(texts::kNameUidLabel);
  row.item(ui::scaled(220));
  // The width goes in as plain points because text_field scales it itself. The row item above has
  // no such step and needs the scaled value.
  text_field("query", query, 220, texts::kNameUidHint);
  hover_text(hover);
}

// A label and its field, kept together on one line of a wrapping row.
void labelled_field(ui::WrapRow& row, std::string_view label, std::string_view id,
                    std::string& text, float width) {
  // Label, one gap and the field make up the width. The group then turns the pieces into a single
  // item, so the row cannot break between a label and its field.
  row.item(text_width(label) + spacing() + ui::scaled(width));
  ImGui::BeginGroup();
  ui::label(label);
  ImGui::SameLine();
  text_field(id, text, width);
  ImGui::EndGroup();
}

// The age bounds' two fields after their labels, kept together on one line.
void age_fields(ui::WrapRow& row, std::string& min_text, std::string& max_text) {
  // Four pieces stand on this line with three gaps between them, and the two fields of 36 points
  // each make the 72.
  row.item(text_width(texts::kAgeMinLabel) + text_width(texts::kAtMostLabel) + 3 * spacing() +
           ui::scaled(72));
  ImGui::BeginGroup();
  ui::label(texts::kAgeMinLabel);
  ImGui::SameLine();
  text_field("age_min", min_text, 36);
  ImGui::SameLine();
  ui::label(texts::kAtMostLabel);
  ImGui::SameLine();
  text_field("age_max", max_text, 36);
  ImGui::EndGroup();
}

bool button(std::string_view text) {
  const bool clicked = ImGui::Button(detail::shown(text).c_str());
  // The name must be noted right after the button, because note_item reads the rectangle of the
  // last item drawn.
  note_item(text);
  return clicked;
}

float button_width(std::string_view text) {
  return text_width(text) + 2 * ImGui::GetStyle().FramePadding.x;
}

float checkbox_width(std::string_view text) {
  // The tick square is as wide as a frame is high, and the inner gap separates it from its text.
  return ImGui::GetFrameHeight() + ImGui::GetStyle().ItemInnerSpacing.x + text_width(text);
}

// The player page's second row; true on "Avançada".
bool player_filter_bar(search::PlayerSearchFilter& filter, const search_lists::ManagedClubs* managed) {
  ui::WrapRow row;
  labelled_field(row, texts::kCaMinLabel, "ca_min", filter.ca_min_text, 42);
  labelled_field(row, texts::kPaMinLabel, "pa_min", filter.pa_min_text, 42);
  age_fields(row, filter.age_min_text, filter.age_max_text);

  // The state is worked out once, before the checkbox is drawn, so the greying and the hover text
  // agree even in the frame where a click changes the filter.
  const bool enabled = search::my_clubs_enabled(filter, managed != nullptr);
  row.item(checkbox_width(texts::kMyClubs));
  ImGui::BeginDisabled(!enabled);
  ImGui::Checkbox(detail::shown(texts::kMyClubs).c_str(), &filter.my_clubs);
  ImGui::EndDisabled();
  note_item(texts::kMyClubs);
  // A plain hover test reports nothing for a disabled item. The flag keeps the tooltip available
  // while the box is greyed, which is why hover_text, with its plain test, is not used here.
  if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) {
    const std::string hover = search::my_clubs_hover(enabled, managed);
    ImGui::BeginTooltip();
    ImGui::TextUnformatted(detail::shown(hover).c_str());
    ImGui::EndTooltip();
  }

  // The label is built from the filter, so the same string is both measured and drawn, while the
  // log entry keeps a fixed name that does not depend on the filter.
  const std::string advanced = search::advanced_button_label(filter);
  row.item(button_width(advanced));
  const bool advanced_clicked = ImGui::Button(detail::shown(advanced).c_str());
  note_item("Avançada");
  row.item(button_width(texts::kClearAll));
  // Clearing happens after the fields were drawn, so they show the cleared texts in the next
  // frame. The messages computed after this bar already see the cleared filter.
  if (button(texts::kClearAll)) search::clear_player_filter(filter);
  return advanced_clicked;
}

void staff_filter_bar(search::StaffSearchState& state) {
  ui::WrapRow row;
  labelled_field(row, texts::kCaMinLabel, "ca_min", state.ca_min_text, 42);
  labelled_field(row, texts::kPaMinLabel, "pa_min", state.pa_min_text, 42);
  age_fields(row, state.age_min_text, state.age_max_text);

  row.item(text_width(texts::kRoleLabel) + spacing() + ui::scaled(150));
  ImGui::BeginGroup();
  ui::label(texts::kRoleLabel);
  ImGui::SameLine();
  ImGui::SetNextItemWidth(ui::scaled(150));
  // The closed text is taken before the list is drawn, so a newly picked role appears in the box
  // one frame later.
  const std::string closed = detail::shown(search::role_filter_text(state.role_filter));
  const std::string combo_id = "##" + std::string(search::kStaffRoleFilterId);
  ImGui::PushID(combo_id.c_str());
  if (ImGui::BeginCombo("##role", closed.c_str())) {
    for (const search::RoleChoice& choice : search::STAFF_ROLE_FILTER_CHOICES) {
      const std::string text = detail::shown(choice.label);
      if (ImGui::Selectable(text.c_str(), choice.value == state.role_filter)) {
        state.role_filter = choice.value;
      }
      note_item(std::string("role:") + std::string(choice.label));
    }
    // EndCombo belongs only to an open list and therefore stays inside the branch, while PopID
    // below must run in both cases.
    ImGui::EndCombo();
  }
  ImGui::PopID();
  note_item("role");
  ImGui::EndGroup();

  row.item(button_width(texts::kClearAll));
  if (button(texts::kClearAll)) search::clear_staff_search(state);
}

}  // namespace

bool player_search_filters(shell::App& app) {
  // The pages reuse field ids such as "query" and "ca_min". The pushed id keeps the toolkit's
  // state for them apart, and each push needs its pop on every way out.
  ImGui::PushID("player_filters");
  search::PlayerSearchFilter& filter = app.player_search;
  const search_lists::ManagedClubs* managed =
      app.search_lists && app.search_lists->managed_clubs ? &*app.search_lists->managed_clubs
                                                          : nullptr;
  query_row(filter.query, texts::kPlayerQueryHover);
  const bool advanced = player_filter_bar(filter, managed);
  // Without a known game build the second test is skipped, so the empty optional is not read, and
  // the filter counts as unavailable.
  const bool club_available =
      app.game_build && search::current_club_filter_available(*app.game_build);
  for (const std::string& message :
       search::player_filter_messages(filter, managed != nullptr, club_available)) {
    ui::label(message, ui::LabelStyle::Error);
  }
  ImGui::PopID();
  if (advanced) shell::open_advanced_search(app);
  return advanced;
}

void staff_search_filters(search::StaffSearchState& state) {
  ImGui::PushID("staff_filters");
  query_row(state.query, texts::kStaffQueryHover);
  // The bar runs before the message is computed, so the message judges this frame's edits, a click
  // on the clear button included.
  staff_filter_bar(state);
  if (const auto message = search::staff_filter_message(state)) {
    ui::label(*message, ui::LabelStyle::Error);
  }
  ImGui::PopID();
}

void club_search_filters(search::ClubSearchState& state) {
  ImGui::PushID("club_filters");
  query_row(state.query, texts::kClubQueryHover);
  // Here the message comes before the clear button, so a message for a query that is being cleared
  // stays until the next frame.
  if (const auto message = search::club_query_message(state)) {
    ui::label(*message, ui::LabelStyle::Error);
  }
  ui::WrapRow row;
  row.item(checkbox_width(texts::kWomenOnly));
  ImGui::Checkbox(detail::shown(texts::kWomenOnly).c_str(), &state.women_only);
  note_item(texts::kWomenOnly);
  hover_text(texts::kWomenOnlyHover);
  row.item(button_width(texts::kClearAll));
  if (button(texts::kClearAll)) search::clear_club_search(state);
  ImGui::PopID();
}

}  // namespace velquor::search_pages
