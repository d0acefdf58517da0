/*
 * Draws the staff page and the human manager's page and returns the edits made in that frame. Both
 * show functions take the same path: a header, a scrolled child, a column layout, and draw_entry,
 * which sends each table entry either to a catalogue section or to one of the page's own sections.
 * The sections append to one local Edits vector, which Context carries by reference. Once drawing
 * is done, that vector goes through move_human_manager_edits and is returned. Tabs exist on the
 * staff page alone, where the contract takes the place of the columns instead of standing among
 * them.
 */
#include <imgui.h>

#include <algorithm>
#include <array>
#include <functional>
#include <string>

#include <fmt/format.h>

#include "editors_ui/field_editors.hpp"
#include "editors_ui/value_rows.hpp"
#include "person/existing_names.hpp"
#include "profile/profile_texts.hpp"
#include "profile_pages_ui/pages.hpp"
#include "profile_pages_ui/parts.hpp"
#include "profile_ui/name_picker_ui.hpp"
#include "profile_ui/profile_header.hpp"
#include "ui/look.hpp"
#include "ui/widgets.hpp"
#include "ui/zoom.hpp"

namespace velquor::profile_pages_ui {
namespace {

using fields::FieldDef;
using fields::FieldLocation;
using fields::FieldSection;

// One entry of a column: a catalogue section under its heading, or one of the page's own
// sections.
enum class Own : std::uint8_t { None, Identity, Roles, Contract };
// draw_entry reads heading and section only when own is None. For the page's own sections both are
// fillers, and those sections write their own headings.
struct Entry {
  std::string_view heading;
  FieldSection section = FieldSection::Ability;
  Own own = Own::None;
};

constexpr Entry kIdentity{"", FieldSection::Ability, Own::Identity};
constexpr Entry kRoles{"", FieldSection::Ability, Own::Roles};
constexpr Entry kContract{"", FieldSection::Ability, Own::Contract};

// The row above the staff page's columns. show_staff_profile passes the count 3 as a literal and
// indexes this array with it, so both must change together.
constexpr std::array<Entry, 3> kStaffTop{{
    kIdentity, {"Capacidade", FieldSection::Ability}, {"Reputação", FieldSection::Reputation}}};

using Column = std::vector<Entry>;

// The columns below the top row, from left to right. The caller passes the count 4 as a literal.
// The contract has no entry here because the staff page gives it a tab.
std::array<Column, 4> staff_section_columns() {
  return {{{{"Treinamento", FieldSection::Coaching}, {"Médico", FieldSection::Medical}},
           {{"Mental", FieldSection::Mental}, {"Estilo Tático", FieldSection::TacticalStyle}},
           {{"Conhecimento", FieldSection::Knowledge},
            {"Relação com a Diretoria", FieldSection::Behaviour}},
           {{"Personalidade", FieldSection::Personality}, kRoles}}};
}

// The manager page has neither tabs nor a top row, so identity, ability, reputation and the
// contract are stacked in its first column.
std::array<Column, 4> manager_columns() {
  return {{{kIdentity, {"Capacidade", FieldSection::Ability}, {"Reputação", FieldSection::Reputation},
            kContract},
           {{"Treinamento", FieldSection::Coaching}, {"Personalidade", FieldSection::Personality},
            {"Médico", FieldSection::Medical}},
           {{"Mental", FieldSection::Mental}, {"Conhecimento", FieldSection::Knowledge}, kRoles},
           {{"Estilo Tático", FieldSection::TacticalStyle},
            {"Relação com a Diretoria", FieldSection::Behaviour}}}};
}

// Bundles what draw_entry needs for one frame. Every member but the flag is a reference, and edits
// refers to a local of the show function, so a Context must not be kept beyond that call.
struct Context {
  const fields::ReleaseSchema& schema;
  shell::UiStore& ui;
  staff::StaffProfile& profile;
  Edits& edits;
  shell::NameRecords& names;
  bool hide_unrated;
};

void draw_entry(const Context& c, const Entry& entry) {
  switch (entry.own) {
    case Own::Identity: staff_identity_section(c.schema, c.ui, c.profile, c.edits, c.names); break;
    case Own::Roles: staff_roles_section(c.schema, c.ui, c.profile, c.hide_unrated); break;
    case Own::Contract:
      // Returns instead of breaking, so a profile without a contract leaves neither a heading nor
      // the gap added after the switch.
      if (!c.profile.contract) return;
      staff_contract_section(c.schema, c.ui, c.profile, c.edits);
      break;
    case Own::None:
      editors_ui::field_section(c.schema, c.ui, entry.heading, 1, entry.section, c.profile.record,
                                c.profile.address, c.edits);
      break;
  }
  detail::space(4);
}

// Columns laid out in rows of at most `per_row` equal columns within `width`.
void columns(std::string_view id, int count, int per_row, float width,
             const std::function<void(int)>& draw) {
  // At least 1, even for a count of 0, because the value is a divisor and the loop step below: a
  // step of 0 would never end. At most count, so that few columns share the whole width.
  per_row = std::max(1, std::min(per_row, count));
  const float spacing = ImGui::GetStyle().ItemSpacing.x;
  // The gaps between columns come off first: width 1000, spacing 8 and 4 per row give (1000 - 24)
  // / 4 = 244. The floor of 1 keeps the width positive in a very narrow window.
  const float column_width =
      std::max(1.0f, (width - spacing * static_cast<float>(per_row - 1)) / static_cast<float>(per_row));
  // With count 4 and per_row 3 the first row holds columns 0 to 2 and the second holds column 3,
  // which keeps the width of a third instead of filling its row.
  for (int start = 0; start < count; start += per_row) {
    for (int i = start; i < std::min(count, start + per_row); ++i) {
      if (i > start) ImGui::SameLine();
      // Two ID levels, the layout's name and the column's index, keep equal widget labels apart
      // between columns and between the two layouts of the staff page.
      ImGui::PushID(id.data(), id.data() + id.size());
      ImGui::PushID(i);
      // The group turns the whole column into one item, so SameLine puts the next column beside it
      // and not beside its last row. Content wider than column_width widens the group and pushes
      // the following columns to the right.
      ImGui::BeginGroup();
      ImGui::Dummy(ImVec2(column_width, 0.0f));  // the column is at least this wide
      draw(i);
      ImGui::EndGroup();
      ImGui::PopID();
      ImGui::PopID();
    }
  }
}

void header(const fields::ReleaseSchema& schema, shell::UiStore& ui,
            const staff::StaffProfile& profile, std::optional<fields::GameDate> game_date,
            std::string_view kind) {
  profile_ui::ProfileHeader h;
  h.name = profile.name.value_or("Desconhecido");
  h.kind = std::string(kind);
  h.uid = fmt::format("{}", profile_pages::staff_header_uid(profile));
  h.age = profile_pages::staff_header_age(schema, profile.record, game_date);
  h.club_name = profile.club_name;
  h.club_address = profile.club_address;
  h.nation = profile.nationality;
  profile_ui::profile_header(ui, h);
}

}  // namespace

void staff_tabs(shell::UiStore& /*ui*/, StaffTab& tab, bool contract_offered) {
  for (StaffTab t : {StaffTab::Overview, StaffTab::Contract}) {
    if (t == StaffTab::Contract && !contract_offered) continue;
    // Works because Overview comes first in the list and is never skipped, so there is always an
    // item to continue the line from.
    if (t != StaffTab::Overview) ImGui::SameLine();
    std::string storage;
    const std::string text(ui::displayable(profile_pages::staff_tab_label(t), storage));
    // The explicit size matters: with a width of 0 a Selectable takes the rest of the line and
    // leaves no room for the next tab.
    if (ImGui::Selectable(text.c_str(), tab == t, ImGuiSelectableFlags_None,
                          ImGui::CalcTextSize(text.c_str()))) {
      tab = t;
    }
  }
}

// Rows whose data is missing are left out without a message. The date of birth and the name slots
// can yield edits; the rows between them are only shown.
void staff_identity_section(const fields::ReleaseSchema& schema, shell::UiStore& ui,
                            staff::StaffProfile& profile, Edits& edits, shell::NameRecords& names) {
  detail::heading("Identidade");
  if (const FieldDef* dob = fields::find_field(schema, "s_dob")) {
    for (auto& e : editors_ui::date_of_birth_field(ui, profile.record, *dob, profile.address)) {
      edits.push_back(std::move(e));
    }
  }
  if (profile.birthplace) editors_ui::value_row_text("Local de Nascimento", *profile.birthplace);
  // Without a staff details layout the languages, the licence and the formations all drop out
  // together.
  if (const fields::StaffDetailsLayout* layout = schema.staff_details) {
    if (profile.languages && !profile.languages->empty()) {
      editors_ui::value_row("Idiomas", profile::languages_text(*profile.languages));
    }
    if (const auto licence = profile_pages::licence_text(schema, profile, *layout)) {
      editors_ui::value_row("Licença de Treinador", *licence);
    }
    if (const auto formations = profile_pages::formation_labels(schema, profile, *layout)) {
      editors_ui::value_row("Formações", *formations);
    }
  }
  for (auto& e : profile_ui::show_name_slots(schema, ui, names, person::STAFF_NAME_SLOTS,
                                             profile.record, profile.address)) {
    edits.push_back(std::move(e));
  }
  detail::space(4);
}

void staff_contract_section(const fields::ReleaseSchema& schema, shell::UiStore& ui,
                            staff::StaffProfile& profile, Edits& edits) {
  detail::heading("Contrato");
  // Both are needed: the image holds the bytes to show and change, the address is the base its
  // edits are made against.
  if (!profile.contract || !profile.contract_address) return;
  Bytes& image = *profile.contract;
  const std::uint64_t base = *profile.contract_address;
  const FieldDef* job = fields::find_field(schema, "s_job");
  // One byte is read, so an offset below the size is enough. The test also covers an empty image.
  if (job != nullptr && job->location != FieldLocation::Absent && job->offset < image.size()) {
    editors_ui::value_row("Função", profile_pages::staff_job_text(image[job->offset]));
  }
  if (profile.club_name) editors_ui::value_row_text("Clube", *profile.club_name);
  if (const FieldDef* wage = fields::find_field(schema, "s_weekly_wage")) {
    if (auto edit = editors_ui::u32_money_editor(ui, *wage, image, base)) edits.push_back(std::move(*edit));
  }
  const FieldDef* expiry = fields::find_field(schema, "s_contract_expiry");
  // Tests the space left by subtraction, so a huge offset cannot wrap round: in an image of 100
  // bytes offset 96 passes with 4 left and 97 fails. Four bytes are needed because the editor also
  // gets a second position 2 bytes further on.
  if (expiry != nullptr && expiry->location != FieldLocation::Absent &&
      expiry->offset <= image.size() && image.size() - expiry->offset >= 4) {
    for (auto& e : editors_ui::date_editor(ui, "Vencimento", image, expiry->offset,
                                           expiry->offset + 2, base, editors::kContractYears)) {
      edits.push_back(std::move(e));
    }
  }
}

// Takes a const profile and no Edits, so it can only show the ratings. hide_unrated is true from
// the staff page and false from the manager page.
void staff_roles_section(const fields::ReleaseSchema& schema, shell::UiStore& ui,
                         const staff::StaffProfile& profile, bool hide_unrated) {
  if (profile.role_ratings) {
    editors_ui::role_rating_section(schema, ui, "Funções (só leitura)", *profile.role_ratings,
                                    hide_unrated);
    return;
  }
  detail::heading("Funções (só leitura)");
  ui::label("Sem sub-registro de funções.");
}

Edits show_staff_profile(const fields::ReleaseSchema& schema,
                         std::optional<fields::GameDate> game_date, shell::UiStore& ui,
                         staff::StaffProfile& profile, StaffTab& tab, shell::NameRecords& names) {
  Edits edits;
  // The sections must read the record by the layout it was loaded under, so the profile's own
  // schema wins over the one passed in. The same choice is used again when the edits are moved at
  // the end.
  const fields::ReleaseSchema& own = profile.schema() != nullptr ? *profile.schema() : schema;
  ImGui::PushID("staff_page");
  header(schema, ui, profile, game_date, "Funcionários");
  const bool has_contract = profile.contract.has_value();
  // Settled before the tabs are drawn, and written back through the reference, so the caller's
  // state, the marked tab and the content drawn below agree in this frame.
  tab = profile_pages::shown_staff_tab(tab, has_contract);
  staff_tabs(ui, tab, has_contract);
  ImGui::Separator();
  // Only what follows scrolls; the header and the tabs stay in place. EndChild must be called
  // whatever BeginChild returns, which is why the result is not tested.
  ImGui::BeginChild("staff_scroll");
  const Context c{own, ui, profile, edits, names, true};
  if (tab == StaffTab::Contract) {
    staff_contract_section(own, ui, profile, edits);
  } else {
    // Measured inside the child, so room taken by its scrollbar is already left out.
    const float width = ImGui::GetContentRegionAvail().x;
    const int count = profile_pages::staff_column_count(width);
    // The top row has three entries, so four columns below still mean three here, while a count of
    // 2 gives a row of two and a row of one.
    columns("top", 3, std::min(3, count), width, [&](int i) { draw_entry(c, kStaffTop[static_cast<std::size_t>(i)]); });
    ImGui::Separator();
    const auto cols = staff_section_columns();
    columns("sections", 4, count, width, [&](int i) {
      for (const Entry& e : cols[static_cast<std::size_t>(i)]) draw_entry(c, e);
    });
  }
  ImGui::EndChild();
  ImGui::PopID();
  // Must come after all the drawing, because it works on the complete list of this frame's edits.
  profile_pages::move_human_manager_edits(own, profile.address, profile.human_manager_block, edits);
  return edits;
}

// Follows the same steps as show_staff_profile, but without tabs: the contract is a column entry,
// which draw_entry skips when there is none.
Edits show_manager_profile(const fields::ReleaseSchema& schema,
                           std::optional<fields::GameDate> game_date, shell::UiStore& ui,
                           staff::StaffProfile& profile, shell::NameRecords& names) {
  Edits edits;
  const fields::ReleaseSchema& own = profile.schema() != nullptr ? *profile.schema() : schema;
  ImGui::PushID("manager_page");
  header(schema, ui, profile, game_date, "Técnico (Você)");
  ImGui::Separator();
  ImGui::BeginChild("manager_scroll");
  const float available = ImGui::GetContentRegionAvail().x;
  const int count = profile_pages::staff_column_count(available);
  // The number of columns follows from the full available width, but the columns are laid out
  // within the width worked out here.
  const float width =
      profile_pages::manager_content_width(available, ImGui::GetStyle().ItemSpacing.x);
  const Context c{own, ui, profile, edits, names, false};
  const auto cols = manager_columns();
  columns("manager", 4, count, width, [&](int i) {
    for (const Entry& e : cols[static_cast<std::size_t>(i)]) draw_entry(c, e);
  });
  ImGui::EndChild();
  ImGui::PopID();
  profile_pages::move_human_manager_edits(own, profile.address, profile.human_manager_block, edits);
  return edits;
}

}  // namespace velquor::profile_pages_ui
