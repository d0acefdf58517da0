#include "profile_pages/comparison.hpp"

#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "fields/field_access.hpp"

namespace velquor::profile_pages {

namespace {

using fields::FieldDef;
using fields::FieldLocation;
using fields::FieldSection;

constexpr std::string_view kMissing = "—";
constexpr std::array<std::string_view, 12> kMonths{"Jan", "Fev", "Mar", "Abr", "Mai", "Jun",
                                                    "Jul", "Ago", "Set", "Out", "Nov", "Dez"};
constexpr std::array<AttributeGroup, 5> kGroups{{
    {"Técnicos", FieldSection::Technical},
    {"Bolas paradas", FieldSection::SetPieces},
    {"Mental", FieldSection::Mental},
    {"Físicos", FieldSection::Physical},
    {"Goleiros", FieldSection::Goalkeeping},
}};

bool in_user_space(std::uint64_t address) {
  return address >= 0x10001 && address <= 0x7FFFFFFFFFFEull;
}

bool blank(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
  });
}

std::optional<std::string> shown_name(const player::PlayerProfile& profile) {
  if (!profile.name || blank(*profile.name)) return std::nullopt;
  return *profile.name;
}

const FieldDef* mapped(const fields::ReleaseSchema& schema, std::string_view key) {
  const FieldDef* def = fields::find_field(schema, key);
  if (def == nullptr || def->location == FieldLocation::Absent) return nullptr;
  return def;
}

// The image a player field lives in: the record, or the loaded contract for the "contract"
// relation.
std::optional<ByteView> player_image(const player::PlayerProfile& profile, const FieldDef& def) {
  if (def.location == FieldLocation::Own) return ByteView(profile.record);
  if (def.location == FieldLocation::Relation && def.relation == "contract" && profile.contract) {
    return ByteView(*profile.contract);
  }
  return std::nullopt;
}

std::optional<std::uint8_t> age_of(const fields::ReleaseSchema& schema,
                                   const player::PlayerProfile& profile,
                                   std::optional<fields::GameDate> game_date) {
  const FieldDef* def = fields::find_field(schema, "p_dob");
  if (def == nullptr || def->location != FieldLocation::Own) return std::nullopt;
  const auto day_word = load_le<std::uint16_t>(profile.record, def->offset);
  const auto year = load_le<std::uint16_t>(profile.record, def->offset + 2);
  if (!day_word || !year) return std::nullopt;
  const std::uint16_t day = static_cast<std::uint16_t>(*day_word & 0x1FFu);
  if (game_date) {
    const auto age = fields::age_in_years(day, *year, game_date->day_of_year, game_date->year);
    if (!age) return std::nullopt;
    return static_cast<std::uint8_t>(*age);
  }
  if (day < 1 || day > 366 || *year < 1900 || *year > schema.base_year) return std::nullopt;
  const int age = schema.base_year - *year;
  if (age > 120) return std::nullopt;
  return static_cast<std::uint8_t>(age);
}

std::optional<std::uint32_t> ability(const fields::ReleaseSchema& schema,
                                     const player::PlayerProfile& profile, std::string_view key) {
  const FieldDef* def = fields::find_field(schema, key);
  if (def == nullptr) return std::nullopt;
  const auto value = fields::read_record_field(profile.images(), profile.record, *def);
  if (!value || *value < 1 || *value > 200) return std::nullopt;
  return value;
}

std::optional<std::uint32_t> weekly_wage(const fields::ReleaseSchema& schema,
                                         const player::PlayerProfile& profile) {
  for (std::string_view key : {std::string_view("p_contract_wage"), std::string_view("p_weekly_wage")}) {
    const FieldDef* def = mapped(schema, key);
    if (def == nullptr || def->kind != fields::ValueKind::U32) continue;
    if (const auto wage = fields::read_u32_by_key(profile.images(), key)) return wage;
  }
  return std::nullopt;
}

std::optional<std::string> contract_end(const fields::ReleaseSchema& schema,
                                        const player::PlayerProfile& profile) {
  const FieldDef* def = mapped(schema, "p_contract_expiry");
  if (def == nullptr) return std::nullopt;
  const auto image = player_image(profile, *def);
  if (!image || def->offset > image->size() || image->size() - def->offset < 4) return std::nullopt;
  const auto [valid, date] = fields::parse_game_date(image->subspan(def->offset, 4));
  if (!valid) return std::nullopt;
  return contract_end_text(date);
}

std::string number_or_missing(const std::optional<std::uint32_t>& value) {
  return value ? fmt::format("{}", *value) : std::string(kMissing);
}

const ComparisonAttribute* entry_for(const std::optional<ComparisonSnapshot>& snapshot,
                                     std::string_view key) {
  if (!snapshot) return nullptr;
  for (const ComparisonAttribute& a : snapshot->attributes) {
    if (a.key == key) return &a;
  }
  return nullptr;
}

}  // namespace

bool same_build(const game_identity::GameBuild& a, const game_identity::GameBuild& b) {
  return a == b && a.recognition == b.recognition;
}

bool same_identity(const PlayerIdentity& a, const PlayerIdentity& b) {
  return a.record_address == b.record_address && a.uid == b.uid && same_build(a.build, b.build);
}

bool same_identity(const std::optional<PlayerIdentity>& a, const std::optional<PlayerIdentity>& b) {
  if (a.has_value() != b.has_value()) return false;
  return !a || same_identity(*a, *b);
}

std::optional<PlayerIdentity> player_identity(const player::PlayerProfile& profile) {
  const fields::ReleaseSchema* schema = profile.schema();
  if (schema == nullptr || !in_user_space(profile.address)) return std::nullopt;
  const FieldDef* def = fields::find_field(*schema, "p_uid");
  if (def == nullptr) return std::nullopt;
  const auto uid = fields::read_u32_field(profile.images(), profile.record, *def);
  if (!uid || *uid == 0) return std::nullopt;
  return PlayerIdentity{profile.address, profile.build, *uid};
}

void clear_comparison(PlayerComparison& comparison) { comparison = PlayerComparison{}; }

void clear_comparison_slots(PlayerComparison& comparison) {
  comparison.selected.reset();
  comparison.compared.reset();
  comparison.message.reset();
}

void swap_comparison(PlayerComparison& comparison) {
  if (!comparison.selected || !comparison.compared) return;
  std::swap(comparison.selected, comparison.compared);
  comparison.message.reset();
}

int filled_slots(const PlayerComparison& comparison) {
  return (comparison.selected ? 1 : 0) + (comparison.compared ? 1 : 0);
}

void note_shown_profile(PlayerComparison& comparison, const std::optional<PlayerIdentity>& shown) {
  if (same_identity(shown, comparison.shown_identity)) return;
  comparison.message.reset();
  comparison.shown_identity = shown;
}

std::vector<ComparisonAttribute> collect_comparison_attributes(
    std::span<const FieldDef> player_fields, const player::PlayerProfile& profile) {
  std::vector<ComparisonAttribute> out;
  for (const FieldDef& def : player_fields) {
    const bool compared = std::any_of(kGroups.begin(), kGroups.end(),
                                      [&](const AttributeGroup& g) { return g.section == def.section; });
    if (!compared) continue;
    ComparisonAttribute attribute{def.key, def.label, def.section, false, 0};
    const auto image = player_image(profile, def);
    if (image && def.offset < image->size()) {
      const std::uint8_t raw = (*image)[def.offset];
      const std::uint8_t shown = def.kind == fields::ValueKind::ScaledByte
                                     ? static_cast<std::uint8_t>((raw + 2) / 5)
                                     : raw;
      attribute.value = shown;
      attribute.valid = shown >= 1 && shown <= 20;
    }
    out.push_back(attribute);
  }
  return out;
}

void build_comparison_snapshot(PlayerComparison& comparison, ComparisonSlot slot,
                               const player::PlayerProfile& profile,
                               std::optional<fields::GameDate> game_date, bool allowed,
                               ComparisonClock::time_point now) {
  if (!allowed) return;
  const auto identity = player_identity(profile);
  if (!identity) {
    comparison.message = "Seleção indisponível: falta a identidade do jogador.";
    return;
  }
  comparison.shown_identity = identity;
  const auto name = shown_name(profile);
  if (slot == ComparisonSlot::Compared) {
    if (!comparison.selected) return;
    if (!same_build(identity->build, comparison.selected->identity.build)) {
      comparison.message = fmt::format(
          "Não é possível comparar {} com {}: versões diferentes. Selecione este jogador para "
          "começar uma nova comparação.",
          name.value_or("este jogador"), comparison.selected->name);
      return;
    }
    if (same_identity(*identity, comparison.selected->identity)) {
      comparison.message =
          fmt::format("{} já está selecionado. Escolha outro jogador.", comparison.selected->name);
      return;
    }
  }
  const fields::ReleaseSchema& schema = *profile.schema();
  ComparisonSnapshot copy;
  copy.name = name.value_or("Nome indisponível");
  copy.attributes = collect_comparison_attributes(schema.player_fields, profile);
  copy.club_name = profile.club_name;
  copy.contract_end = contract_end(schema, profile);
  copy.ca = ability(schema, profile, "p_ca");
  copy.pa = ability(schema, profile, "p_pa");
  copy.weekly_wage = weekly_wage(schema, profile);
  copy.captured = now;
  copy.identity = *identity;
  copy.game_date = game_date;
  copy.age = age_of(schema, profile, game_date);

  comparison.message.reset();
  if (slot == ComparisonSlot::Selected) {
    comparison.selected = std::move(copy);
    comparison.compared.reset();
  } else {
    comparison.compared = std::move(copy);
    comparison.window_open = true;
  }
}

std::vector<ComparisonRow> summary_rows(const PlayerComparison& comparison) {
  using Get = std::optional<std::string> (*)(const ComparisonSnapshot&);
  const std::array<std::pair<std::string_view, Get>, 5> rows{{
      {"Idade",
       [](const ComparisonSnapshot& s) -> std::optional<std::string> {
         if (!s.age) return std::nullopt;
         return fmt::format("{}", *s.age);
       }},
      {"CA", [](const ComparisonSnapshot& s) -> std::optional<std::string> {
         return s.ca ? std::optional(number_or_missing(s.ca)) : std::nullopt;
       }},
      {"PA", [](const ComparisonSnapshot& s) -> std::optional<std::string> {
         return s.pa ? std::optional(number_or_missing(s.pa)) : std::nullopt;
       }},
      {"Salário (semanal)", [](const ComparisonSnapshot& s) -> std::optional<std::string> {
         return s.weekly_wage ? std::optional(number_or_missing(s.weekly_wage)) : std::nullopt;
       }},
      {"Fim do contrato", [](const ComparisonSnapshot& s) { return s.contract_end; }},
  }};
  std::vector<ComparisonRow> out;
  for (const auto& [label, get] : rows) {
    const auto text = [&](const std::optional<ComparisonSnapshot>& s) {
      if (!s) return std::string(kMissing);
      return get(*s).value_or(std::string(kMissing));
    };
    out.push_back(ComparisonRow{std::string(label), text(comparison.selected),
                                text(comparison.compared), false, false, 0, 0});
  }
  return out;
}

std::span<const AttributeGroup> attribute_groups() { return kGroups; }

std::vector<ComparisonRow> attribute_rows(const PlayerComparison& comparison,
                                          FieldSection section) {
  std::vector<std::string_view> keys;
  for (const auto* slot : {&comparison.selected, &comparison.compared}) {
    if (!*slot) continue;
    for (const ComparisonAttribute& a : (*slot)->attributes) {
      if (a.section == section && std::find(keys.begin(), keys.end(), a.key) == keys.end()) {
        keys.push_back(a.key);
      }
    }
  }
  std::vector<ComparisonRow> out;
  for (std::string_view key : keys) {
    const ComparisonAttribute* a = entry_for(comparison.selected, key);
    const ComparisonAttribute* b = entry_for(comparison.compared, key);
    const std::string_view label = a != nullptr ? a->label : b != nullptr ? b->label : key;
    const auto text = [](const ComparisonAttribute* e) {
      return e != nullptr && e->valid ? fmt::format("{}", e->value) : std::string(kMissing);
    };
    const auto value = [](const ComparisonAttribute* e) -> std::uint8_t {
      return e != nullptr && e->valid ? e->value : 0;
    };
    out.push_back(ComparisonRow{std::string(label), text(a), text(b), a != nullptr && a->valid,
                                b != nullptr && b->valid, value(a), value(b)});
  }
  return out;
}

bool game_pass_unverified(const PlayerComparison& comparison) {
  for (const auto* slot : {&comparison.selected, &comparison.compared}) {
    if (!*slot) continue;
    const game_identity::GameBuild& build = (*slot)->identity.build;
    if (build.recorded == nullptr || build.release() != game_identity::GameRelease::Fm27) continue;
    if (build.store == game_identity::Storefront::GamePass ||
        build.recorded->store == game_identity::Storefront::GamePass) {
      return true;
    }
  }
  return false;
}

std::string snapshot_hover(const ComparisonSnapshot& snapshot, ComparisonClock::time_point now) {
  const std::string date = snapshot.game_date ? fmt::format("dia {} de {}",
                                                            snapshot.game_date->day_of_year,
                                                            snapshot.game_date->year)
                                              : std::string("unavailable");
  const auto age = std::chrono::duration_cast<std::chrono::seconds>(now - snapshot.captured);
  return fmt::format("{}\nUID {} · {}\nData do jogo: {}\nCapturado há {} segundos", snapshot.name,
                     snapshot.identity.uid, game_identity::display_name(snapshot.identity.build),
                     date, std::max<std::int64_t>(0, age.count()));
}

Rgba slot_colour(ComparisonSlot slot, bool dark) {
  if (slot == ComparisonSlot::Selected) return dark ? rgb(115, 185, 255) : rgb(25, 85, 160);
  return dark ? rgb(240, 200, 100) : rgb(125, 85, 0);
}

ComparisonWindowSize comparison_window_size(float screen_width, float screen_height) {
  const float w = std::min(720.0f, std::max(100.0f, screen_width - 32.0f));
  const float h = std::min(650.0f, std::max(100.0f, screen_height - 64.0f));
  return ComparisonWindowSize{w, h, w, std::max(60.0f, screen_height - 32.0f)};
}

ComparisonColumns comparison_columns(float available_width, float item_spacing) {
  const float usable = std::max(0.0f, std::max(0.0f, available_width - 16.0f) - 2.0f * item_spacing);
  return ComparisonColumns{usable * 0.42f, usable * 0.29f};
}

std::optional<std::string> contract_end_text(fields::GameDate date) {
  if (date.year < 1900 || date.year > 2050) return std::nullopt;
  if (date.day_of_year < 1 || date.day_of_year > fields::days_in_year(date.year)) return std::nullopt;
  static constexpr std::array<int, 12> kDays{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int day = date.day_of_year;
  for (std::size_t month = 0; month < 12; ++month) {
    const int length = kDays[month] + (month == 1 && fields::is_leap_year(date.year) ? 1 : 0);
    if (day <= length) return fmt::format("{} {} {}", day, kMonths[month], date.year);
    day -= length;
  }
  return std::nullopt;
}

}  // namespace velquor::profile_pages
