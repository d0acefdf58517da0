/*
 * Formats the values the profile pages show and does the day arithmetic behind them. Dates travel
 * as a day of the year plus a year: date_after steps such a pair forward, while elapsed_days turns
 * two of them into absolute day numbers and subtracts. The lookups go from a catalogue key to a
 * field and then to the profile's bytes, and give an empty optional as soon as one step fails.
 * Nothing here changes the profile.
 */
#include "profile/profile_texts.hpp"

#include <fmt/format.h>

#include <array>
#include <string_view>

#include "editors/date.hpp"
#include "fields/field_access.hpp"

namespace velquor::profile {
namespace {

constexpr std::array<std::string_view, 12> kMonths = {
    "Jan", "Fev", "Mar", "Abr", "Mai", "Jun", "Jul", "Ago", "Set", "Out", "Nov", "Dez"};

}  // namespace

std::string languages_text(std::span<const person::LanguageEntry> languages) {
  std::string out;
  for (const person::LanguageEntry& language : languages) {
    // Testing the output works because each entry adds at least " ()", so only the first one goes
    // without a separator.
    if (!out.empty()) out += ", ";
    out += fmt::format("{} ({})", language.name, language.level);
  }
  return out;
}

std::optional<std::string> field_date_text(ByteView image, std::uint64_t offset) {
  // Keeps offset + 2, the position of the year word, from wrapping round to the start of the
  // image.
  if (offset > UINT64_MAX - 2) return std::nullopt;
  const editors::DateShow date =
      editors::date_show(image, offset, offset + 2, editors::YearRange{1900, 2050});
  if (!date.drawn || date.read_only) return std::nullopt;
  return fmt::format("{} {} {}", date.day, kMonths[date.month - 1], date.year);
}

fields::GameDate date_after(fields::GameDate start, std::uint32_t days) {
  std::uint32_t day = std::uint32_t{start.day_of_year} + days;
  std::uint32_t year = start.year;
  // Day 360 of 2023 plus 10 gives 370; taking off that year's 365 leaves day 5 of 2024.
  while (day > fields::days_in_year(year)) {
    day -= fields::days_in_year(year);
    ++year;
  }
  return fields::GameDate{static_cast<std::uint16_t>(day), static_cast<std::uint16_t>(year)};
}

std::int64_t day_number(fields::GameDate date) {
  const std::int64_t y = std::int64_t{date.year} - 1;
  // Plain division rounds toward zero, but year 0 makes y = -1 and the leap terms must round down:
  // floor_div(-1, 4) is -1, not 0.
  auto floor_div = [](std::int64_t a, std::int64_t b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
  };
  return 365 * y + floor_div(y, 4) - floor_div(y, 100) + floor_div(y, 400) + date.day_of_year;
}

std::uint16_t elapsed_days(fields::GameDate start, fields::GameDate today) {
  const std::int64_t elapsed = day_number(today) - day_number(start);
  // A start on or after today counts as 0, and the upper clamp keeps the cast from wrapping.
  if (elapsed < 1) return 0;
  if (elapsed > 65535) return 65535;
  return static_cast<std::uint16_t>(elapsed);
}

std::optional<fields::GameDate> profile_game_date(const player::PlayerProfile& profile) {
  if (profile.game_date.valid == 0) return std::nullopt;
  const fields::GameDate date{profile.game_date.day_of_year, profile.game_date.year};
  if (!fields::is_valid_game_date(date)) return std::nullopt;
  return date;
}

std::optional<std::uint32_t> player_uid(const player::PlayerProfile& profile) {
  const fields::ReleaseSchema* schema = profile.schema();
  if (schema == nullptr) return std::nullopt;
  const fields::FieldDef* def = fields::find_field(*schema, "p_uid");
  if (def == nullptr) return std::nullopt;
  return fields::read_u32_field(profile.images(), profile.record, *def);
}

std::string player_uid_text(const player::PlayerProfile& profile) {
  const auto uid = player_uid(profile);
  return uid ? fmt::format("{}", *uid) : std::string("Desconhecido");
}

std::optional<std::uint8_t> player_age(const fields::ReleaseSchema& schema,
                                       const player::PlayerProfile& profile,
                                       std::optional<fields::GameDate> today) {
  const fields::FieldDef* def = fields::find_field(schema, "p_dob");
  // The offset is applied to the player's own record below, so a field located elsewhere would
  // read unrelated bytes.
  if (def == nullptr || def->location != fields::FieldLocation::Own) return std::nullopt;
  const auto day_word = load_le<std::uint16_t>(profile.record, static_cast<std::size_t>(def->offset));
  const auto year = def->offset > SIZE_MAX - 2
                        ? std::nullopt
                        : load_le<std::uint16_t>(profile.record,
                                                 static_cast<std::size_t>(def->offset) + 2);
  if (!day_word || !year) return std::nullopt;
  if (today) {
    const auto age = fields::age_in_years(*day_word, *year, today->day_of_year, today->year);
    if (!age) return std::nullopt;
    return static_cast<std::uint8_t>(*age);
  }
  // Only the low nine bits, 0..511, are taken as the day.
  const unsigned birth_day = *day_word & 0x1FFu;
  if (birth_day < 1 || birth_day > 366) return std::nullopt;
  // The upper bound also keeps the unsigned subtraction below from wrapping. With a base year of
  // 2024, a birth year of 1990 gives 34.
  if (*year < 1900 || *year > schema.base_year) return std::nullopt;
  const unsigned diff = unsigned{schema.base_year} - *year;
  if (diff >= 121) return std::nullopt;
  return static_cast<std::uint8_t>(diff);
}

}  // namespace velquor::profile
