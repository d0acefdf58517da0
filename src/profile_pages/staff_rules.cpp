#include "profile_pages/staff_rules.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include <fmt/format.h>

namespace velquor::profile_pages {

namespace {

constexpr std::array<std::pair<std::uint8_t, std::string_view>, 20> kStaffJobLabels{{
    {1, "Jogador"},
    {2, "Treinador"},
    {4, "Presidente"},
    {6, "Diretor"},
    {12, "Fisioterapeuta"},
    {14, "Olheiro"},
    {16, "Técnico"},
    {20, "Treinador Auxiliar"},
    {22, "Treinador de Bola Parada"},
    {26, "Preparador Físico"},
    {34, "Treinador de Goleiros"},
    {40, "Chefe de Ciência do Esporte"},
    {44, "Olheiro-Chefe"},
    {48, "Cientista do Esporte"},
    {50, "Fisioterapeuta-Chefe"},
    {58, "Analista de Recrutamento"},
    {60, "Analista de Desempenho"},
    {64, "Chefe de Desenvolvimento da Base"},
    {86, "Gestor de Empréstimos"},
    {88, "Diretor Técnico"},
}};

// The byte of an own staff field that is mapped and lies inside the record.
std::optional<std::uint8_t> own_byte(const fields::ReleaseSchema& schema, ByteView record,
                                     std::string_view key) {
  const fields::FieldDef* def = fields::find_field(schema, key);
  if (def == nullptr || def->location == fields::FieldLocation::Absent) return std::nullopt;
  if (def->offset >= record.size()) return std::nullopt;
  return record[def->offset];
}

}  // namespace

std::string_view staff_tab_label(StaffTab tab) {
  return tab == StaffTab::Contract ? "Contrato" : "Visão geral";
}

StaffTab shown_staff_tab(StaffTab remembered, bool has_contract) {
  return has_contract ? remembered : StaffTab::Overview;
}

std::string code_label(std::span<const fields::CodeLabel> table, std::uint64_t code,
                       std::string_view prefix) {
  for (const fields::CodeLabel& entry : table) {
    if (entry.code == code) return std::string(entry.label);
  }
  if (prefix.ends_with('#')) return fmt::format("{}{}", prefix, code);
  return fmt::format("{} {}", prefix, code);
}

std::optional<std::string> formation_labels(const fields::ReleaseSchema& schema,
                                            const staff::StaffProfile& profile,
                                            const fields::StaffDetailsLayout& layout) {
  std::vector<std::string> labels;
  for (std::string_view key : {std::string_view("s_formation_in"), std::string_view("s_formation_out")}) {
    const auto byte = own_byte(schema, profile.record, key);
    if (byte && *byte != 0) labels.push_back(code_label(layout.formations, *byte, "Formation #"));
  }
  if (labels.size() < 2) return std::nullopt;
  return fmt::format("{} (com a bola) / {} (sem a bola)", labels[0], labels[1]);
}

std::optional<std::string> licence_text(const fields::ReleaseSchema& schema,
                                        const staff::StaffProfile& profile,
                                        const fields::StaffDetailsLayout& layout) {
  const auto byte = own_byte(schema, profile.record, "s_licence");
  if (!byte) return std::nullopt;
  return code_label(layout.coaching_licences, *byte, "Code");
}

std::string staff_job_text(std::uint8_t code) {
  for (const auto& [known, label] : kStaffJobLabels) {
    if (known == code) return fmt::format("{} ({})", label, code);
  }
  return fmt::format("código {}", code);
}

std::uint32_t staff_header_uid(const staff::StaffProfile& profile) {
  const fields::ReleaseSchema* schema = profile.schema();
  if (schema == nullptr) return 0;
  const fields::FieldDef* def = fields::find_field(*schema, "s_id");
  if (def == nullptr || def->location != fields::FieldLocation::Own) return 0;
  return load_le<std::uint32_t>(profile.record, def->offset).value_or(0);
}

std::optional<std::uint8_t> staff_header_age(const fields::ReleaseSchema& schema,
                                             ByteView record,
                                             std::optional<fields::GameDate> game_date) {
  const fields::FieldDef* def = fields::find_field(schema, "s_dob");
  if (def == nullptr || def->location != fields::FieldLocation::Own) return std::nullopt;
  const auto day_word = load_le<std::uint16_t>(record, def->offset);
  const auto year = load_le<std::uint16_t>(record, def->offset + 2);
  if (!day_word || !year) return std::nullopt;
  if (game_date) {
    const auto age = fields::age_in_years(*day_word, *year, game_date->day_of_year, game_date->year);
    if (!age) return std::nullopt;
    return static_cast<std::uint8_t>(*age);
  }
  const unsigned day = *day_word & 0x1FFu;
  if (day < 1 || day > 366 || *year < 1900 || *year > schema.base_year) return std::nullopt;
  const unsigned age = static_cast<unsigned>(schema.base_year - *year);
  if (age >= 121) return std::nullopt;
  return static_cast<std::uint8_t>(age);
}

int staff_column_count(float available_width) {
  if (available_width >= 960.0f) return 4;
  if (available_width >= 480.0f) return 2;
  return 1;
}

float manager_content_width(float available_width, float item_spacing) {
  constexpr float kColumn = 340.0f;
  switch (staff_column_count(available_width)) {
    case 4: return std::min(available_width, 4.0f * kColumn + 3.0f * item_spacing);
    case 2: return std::min(available_width, 2.0f * kColumn + item_spacing);
    default: return std::min(available_width, kColumn);
  }
}

void move_human_manager_edits(const fields::ReleaseSchema& schema, std::uint64_t record_address,
                              std::uint64_t block_size,
                              std::vector<edit_history::PendingEdit>& edits) {
  if (block_size == 0) return;
  for (edit_history::PendingEdit& edit : edits) {
    if (edit.address < record_address) continue;
    const std::uint64_t d = edit.address - record_address;
    const bool moved = std::any_of(
        schema.human_manager_fields.begin(), schema.human_manager_fields.end(),
        [d](const fields::MovedField& f) { return f.offset <= d && d - f.offset < f.size; });
    if (moved) edit.address += block_size;
  }
}

}  // namespace velquor::profile_pages
