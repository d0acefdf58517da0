#include <imgui.h>

#include <array>
#include <bit>
#include <cmath>
#include <string>

#include <fmt/format.h>

#include "core/unicode.hpp"
#include "editors/colours.hpp"
#include "editors_ui/field_editors.hpp"
#include "editors_ui/value_rows.hpp"
#include "money/money.hpp"
#include "money/number_text.hpp"
#include "profile_pages_ui/pages.hpp"
#include "profile_pages_ui/parts.hpp"
#include "profile_ui/profile_header.hpp"
#include "ui/look.hpp"
#include "ui/widgets.hpp"
#include "ui/zoom.hpp"

namespace velquor::profile_pages_ui {
namespace {

using fields::FieldDef;
using fields::FieldLocation;
using profile_pages::club_detail_part;
using profile_pages::club_value;

constexpr std::array<ClubTab, 5> kTabs{ClubTab::Overview, ClubTab::Facilities, ClubTab::Finances,
                                       ClubTab::Stadium, ClubTab::ContractPolicy};

const FieldDef* mapped(const fields::ReleaseSchema& schema, std::string_view key) {
  const FieldDef* def = fields::find_field(schema, key);
  if (def == nullptr || def->location == FieldLocation::Absent) return nullptr;
  return def;
}

void value_row(const fields::ReleaseSchema& schema, const club::ClubProfile& profile,
               std::string_view label, std::string_view key, std::size_t width,
               std::string_view format = "{}") {
  const auto value = club_value(schema, profile, key, width);
  if (!value) return;
  editors_ui::value_row(label, fmt::format(fmt::runtime(format), *value));
}

void overview_tab(const fields::ReleaseSchema& schema, shell::UiStore& ui,
                  club::ClubProfile& profile, Edits& edits) {
  detail::heading("Identidade");
  editors_ui::value_row_text("Nome Completo", profile.full_name.value_or(""));
  editors_ui::value_row_text("Nome Curto", profile.name.value_or(""));
  editors_ui::value_row_u32("UID", profile.uid);
  if (profile.nickname) editors_ui::value_row_text("Apelido", *profile.nickname);
  editors_ui::value_row_text("Gênero", profile_pages::club_gender_text(schema, profile));
  if (const FieldDef* rep = fields::find_field(schema, "c_reputation");
      rep != nullptr && rep->location == FieldLocation::Relation) {
    if (const auto part = club_detail_part(profile, rep->relation)) {
      if (auto edit = editors_ui::u16_editor(ui, *rep, *part->image, 10000, part->address)) {
        edits.push_back(std::move(*edit));
      }
    }
  }
  detail::space(8);
  detail::heading("Dados do Clube");
  value_row(schema, profile, "Ano de Fundação", "c_year_founded", 2);
  value_row(schema, profile, "Situação do Dono", "c_owner_status", 2);
  value_row(schema, profile, "Ingressos de Temporada", "c_season_tickets", 4);
  value_row(schema, profile, "Redes Sociais", "c_social_media", 4);
}

void facility_row(const fields::ReleaseSchema& schema, shell::UiStore& ui,
                  club::ClubProfile& profile, const profile_pages::FacilityRow& row,
                  Edits& edits) {
  const auto slot = profile_pages::facility_slot(schema, profile, row.key);
  if (!slot) return;
  ImGui::PushID(row.key.data(), row.key.data() + row.key.size());
  detail::cell(row.label, 150);
  if (slot->value >= 1 && slot->value <= 20) {
    ui::DragSettings s;
    s.min = 1;
    s.max = 20;
    s.speed = 0.1;
    s.width = 44;
    const bool enabled = editors_ui::editing_enabled(ui);
    const auto changed = detail::drag("##facility", slot->value, s, enabled,
                                      editors::role_colour(slot->value));
    if (changed && enabled) {
      for (auto& edit : profile_pages::facility_edits(schema, profile, row, *changed)) {
        edits.push_back(std::move(edit));
      }
    }
  } else {
    ImGui::TextColored(ui::to_imvec4(editors::kReadOnlyGrey), "raw=%u",
                       static_cast<unsigned>(slot->value));
  }
  ImGui::PopID();
}

void facilities_tab(const fields::ReleaseSchema& schema, shell::UiStore& ui,
                    club::ClubProfile& profile, Edits& edits) {
  detail::heading("Instalações");
  for (const auto& row : profile_pages::facility_rows()) facility_row(schema, ui, profile, row, edits);
  if (!profile.info) {
    ui::label("Sub-registro de informações indisponível.");
    return;
  }
  detail::space(8);
  detail::heading("Perfil da Torcida");
  const std::pair<std::string_view, std::string_view> share[] = {
      {"Fanáticos %", "c_sup_hardcore"}, {"Fiéis %", "c_sup_core"},
      {"Famílias %", "c_sup_family"},    {"Oportunistas %", "c_sup_fair_weather"},
      {"Ocasionais %", "c_sup_casual"},  {"Outros %", "c_sup_other"}};
  for (const auto& [label, key] : share) value_row(schema, profile, label, key, 1, "{}%");
  detail::space(8);
  detail::heading("Atributos da Torcida");
  const std::pair<std::string_view, std::string_view> traits[] = {
      {"Lealdade", "c_sup_loyalty"},          {"Paixão", "c_sup_passion"},
      {"Paciência", "c_sup_patience"},        {"Poder Aquisitivo", "c_sup_affluence"},
      {"Temperamento", "c_sup_temperament"},  {"Expectativas", "c_sup_expectations"}};
  for (const auto& [label, key] : traits) value_row(schema, profile, label, key, 1);
}

void ticket_row(shell::UiStore& ui, std::string_view label, profile_pages::ClubPart part,
                std::uint64_t offset, Edits& edits) {
  const auto bits = load_le<std::uint32_t>(*part.image, offset);
  if (!bits) return;
  const float p = std::bit_cast<float>(*bits);
  ImGui::PushID(label.data(), label.data() + label.size());
  editors_ui::label_cell(label);
  if (profile_pages::ticket_price_editable(p)) {
    ui::DragSettings s;
    s.min = 0;
    s.max = 100000;
    s.speed = 0.5;
    s.decimals = 2;
    s.width = 44;
    const double current = p;
    s.format = [](double v) { return money::format_money_value(v); };
    s.parse = [current](std::string_view text) {
      return money::value_of_typed_text(
          text, current, [](double v) { return money::format_money_value(v); },
          [](std::string_view t) { return money::parse_money_text(t); });
    };
    const bool enabled = editors_ui::editing_enabled(ui);
    if (const auto q = detail::drag("##ticket", current, s, enabled); q && enabled) {
      if (auto edit = profile_pages::ticket_price_edit(label, *part.image, offset, part.address, *q)) {
        edits.push_back(std::move(*edit));
      }
    }
  } else {
    ImGui::TextColored(ui::to_imvec4(editors::kReadOnlyGrey), "%s",
                       fmt::format("raw={}", p).c_str());
    detail::hover_text(
        "O valor guardado está fora do intervalo suportado de 0 a 100000; mostrado só para "
        "leitura.");
  }
  ImGui::PopID();
}

void finances_tab(const fields::ReleaseSchema& schema, shell::UiStore& ui,
                  club::ClubProfile& profile, Edits& edits) {
  detail::heading("Finanças");
  bool drawn = false;
  for (std::string_view key : {"c_balance", "c_transfer_budget", "c_transfer_remaining", "c_wage_budget"}) {
    const FieldDef* def = fields::find_field(schema, key);
    if (def == nullptr || def->location != FieldLocation::Relation) continue;
    const auto part = club_detail_part(profile, def->relation);
    if (!part) continue;
    drawn = true;
    const std::string label =
        key == "c_wage_budget" ? fmt::format("{} (semanal)", def->label) : std::string(def->label);
    club_u32_row(ui, label, *part->image, def->offset, part->address, true, edits);
  }
  const std::pair<std::string_view, std::string_view> tickets[] = {
      {"Preço Médio do Ingresso", "c_avg_ticket"}, {"Preço Médio do Sócio", "c_avg_season_ticket"}};
  for (const auto& [label, key] : tickets) {
    const FieldDef* def = fields::find_field(schema, key);
    if (def == nullptr || def->location != FieldLocation::Relation) continue;
    const auto part = club_detail_part(profile, def->relation);
    if (!part) continue;
    drawn = true;
    ticket_row(ui, label, *part, def->offset, edits);
  }
  for (std::string_view key : {"c_wage_total", "c_wage_spend", "c_youth_grant", "c_next_transfer_min"}) {
    const FieldDef* def = fields::find_field(schema, key);
    const auto value = club_value(schema, profile, key, 4);
    if (def == nullptr || !value) continue;
    drawn = true;
    const bool weekly = key == "c_wage_total" || key == "c_wage_spend";
    editors_ui::value_row(weekly ? fmt::format("{} (semanal)", def->label) : std::string(def->label),
                          money::money_text(static_cast<double>(*value)));
  }
  if (!drawn) ui::label("Dados financeiros indisponíveis.");
}

void pitch_row(shell::UiStore& ui, const FieldDef& def, club::ClubProfile& profile, Edits& edits) {
  Bytes& image = *profile.home_stadium;
  const auto u = load_le<std::uint16_t>(image, def.offset);
  if (!u) return;
  if (!profile.home_stadium_address) {
    if (def.location == FieldLocation::Own) {
      editors_ui::value_row(def.label, profile_pages::metres_text(*u / 10.0));
    }
    return;
  }
  ImGui::PushID(def.key.data(), def.key.data() + def.key.size());
  editors_ui::label_cell(def.label);
  ui::DragSettings s;
  s.min = 30;
  s.max = 200;
  s.speed = 0.1;
  s.decimals = 1;
  s.width = 60;
  const double current = *u / 10.0;
  s.format = [](double v) { return money::format_metres(v); };
  s.parse = [current](std::string_view text) {
    return money::value_of_typed_text(
        text, current, [](double v) { return money::format_metres(v); },
        [](std::string_view t) { return money::parse_metres(t); });
  };
  const bool enabled = editors_ui::editing_enabled(ui);
  if (const auto v = detail::drag("##pitch", current, s, enabled); v && enabled) {
    if (auto edit = profile_pages::pitch_edit(def.label, image, def.offset,
                                              *profile.home_stadium_address, *v)) {
      edits.push_back(std::move(*edit));
    }
  }
  ImGui::PopID();
}

void stadium_tab(const fields::ReleaseSchema& schema, shell::UiStore& ui,
                 club::ClubProfile& profile, Edits& edits) {
  detail::heading("Público");
  const std::array<std::string_view, 3> crowd{"c_avg_attendance", "c_min_attendance", "c_max_attendance"};
  if (!profile.stadium) {
    ui::label("Sub-registro de público indisponível.");
  } else {
    for (std::string_view key : crowd) {
      const FieldDef* def = mapped(schema, key);
      if (def == nullptr) continue;
      if (profile.stadium_address) {
        club_u32_row(ui, def->label, *profile.stadium, def->offset, *profile.stadium_address, false,
                     edits);
      } else if (const auto value = club_value(schema, profile, key, 4)) {
        editors_ui::value_row(def->label, money::group_thousands(*value));
      }
    }
  }
  if (!profile.home_stadium) return;
  ImGui::Separator();
  detail::heading("Estádio");
  if (profile.stadium_name) editors_ui::value_row_text("Nome", *profile.stadium_name);
  if (profile.stadium_name2) editors_ui::value_row_text("Nome Oficial", *profile.stadium_name2);
  for (std::string_view key : {"st_capacity", "st_seated", "st_used", "st_all_seater", "st_expansion"}) {
    const FieldDef* def = mapped(schema, key);
    if (def == nullptr) continue;
    if (profile.home_stadium_address) {
      club_u32_row(ui, def->label, *profile.home_stadium, def->offset,
                   *profile.home_stadium_address, false, edits);
    } else if (def->location == FieldLocation::Own) {
      if (const auto value = load_le<std::uint32_t>(*profile.home_stadium, def->offset)) {
        editors_ui::value_row(def->label, money::group_thousands(*value));
      }
    }
  }
  for (std::string_view key : {"st_pitch_length", "st_pitch_width"}) {
    if (const FieldDef* def = mapped(schema, key)) pitch_row(ui, *def, profile, edits);
  }
}

}  // namespace

club_policy::ClubIdentity club_identity(const club::ClubProfile& profile) {
  return club_policy::ClubIdentity{profile.address, profile.index, profile.uid};
}

void club_tabs(shell::UiStore& /*ui*/, ClubTab& tab, bool policy_offered) {
  ui::WrapRow row;
  for (ClubTab t : kTabs) {
    if (t == ClubTab::ContractPolicy && !policy_offered) continue;
    std::string storage;
    const std::string text(ui::displayable(profile_pages::club_tab_label(t), storage));
    const ImVec2 size = ImGui::CalcTextSize(text.c_str());
    row.item(size.x);
    if (ImGui::Selectable(text.c_str(), tab == t, ImGuiSelectableFlags_None, size)) tab = t;
  }
}

void club_u32_row(shell::UiStore& ui, std::string_view label, Bytes& image, std::uint64_t offset,
                  std::uint64_t base, bool money, Edits& edits) {
  const auto v = load_le<std::uint32_t>(image, offset);
  if (!v) return;
  ImGui::PushID(static_cast<int>(offset));
  ImGui::PushID(label.data(), label.data() + label.size());
  editors_ui::label_cell(label);
  ui::DragSettings s;
  s.min = 0;
  s.max = 4294967295.0;
  s.speed = 1.0;
  s.width = money ? 90 : 44;
  const double current = *v;
  const auto format = [money](double x) {
    return money ? money::money_text(x) : money::group_thousands(static_cast<std::int64_t>(x));
  };
  s.format = format;
  s.parse = [current, money, format](std::string_view text) {
    return money::value_of_typed_text(text, current, format, [money](std::string_view t) {
      return money ? money::parse_money_text(t) : money::parse_number_text(t);
    });
  };
  const bool enabled = editors_ui::editing_enabled(ui);
  if (const auto n = detail::drag("##u32", current, s, enabled); n && enabled) {
    if (auto edit = profile_pages::u32_value_edit(label, image, offset, base, money, *n)) {
      edits.push_back(std::move(*edit));
    }
  }
  ImGui::PopID();
  ImGui::PopID();
}

void show_club_panel(ClubTab tab, const fields::ReleaseSchema& schema, shell::UiStore& ui,
                     club::ClubProfile& profile, Edits& edits, bool policy_offered,
                     PolicyPanelAction& action, PolicyPanel& panel, bool policy_ready,
                     const PolicySection& policy_section) {
  switch (tab) {
    case ClubTab::Overview: overview_tab(schema, ui, profile, edits); break;
    case ClubTab::Facilities: facilities_tab(schema, ui, profile, edits); break;
    case ClubTab::Finances: finances_tab(schema, ui, profile, edits); break;
    case ClubTab::Stadium: stadium_tab(schema, ui, profile, edits); break;
    case ClubTab::ContractPolicy:
      if (policy_offered && policy_section) {
        action = policy_section(panel, ui, club_identity(profile), profile.full_name.value_or(""),
                                policy_ready);
      } else {
        ui::label("O teste da política de contratos não é suportado nesta versão.");
      }
      break;
  }
}

ClubPageResult show_club_page(const fields::ReleaseSchema& schema, shell::UiStore& ui,
                              club::ClubProfile& profile, ClubTab& tab, PolicyPanel& panel,
                              bool policy_offered, bool policy_ready,
                              const PolicySection& policy_section) {
  ClubPageResult result;
  ImGui::PushID("club_page");
  profile_ui::ProfileHeader header;
  header.name = profile.full_name.value_or("");
  header.kind = "Clube";
  header.uid = fmt::format("{}", profile.uid);
  header.nation = profile.nation;
  profile_ui::profile_header(ui, header);

  ImGui::TextUnformatted("Estádio:");
  ImGui::SameLine();
  if (profile.stadium_name && !is_blank_text(*profile.stadium_name)) {
    std::string storage;
    const std::string text(ui::displayable(*profile.stadium_name, storage));
    ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyle().Colors[ImGuiCol_ButtonHovered]);
    if (ImGui::Selectable((text + "##stadium_link").c_str(), false, ImGuiSelectableFlags_None,
                          ImGui::CalcTextSize(text.c_str()))) {
      tab = ClubTab::Stadium;
    }
    ImGui::PopStyleColor();
    if (ImGui::IsItemHovered()) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    detail::hover_text("Abrir detalhes do estádio");
  } else {
    ImGui::TextUnformatted("Desconhecido");
  }

  club_tabs(ui, tab, policy_offered);
  ImGui::Separator();
  ImGui::BeginChild("club_panel_scroll");
  show_club_panel(tab, schema, ui, profile, result.edits, policy_offered, result.action, panel,
                  policy_ready, policy_section);
  ImGui::EndChild();
  ImGui::PopID();
  return result;
}

}  // namespace velquor::profile_pages_ui
