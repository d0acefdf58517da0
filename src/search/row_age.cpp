/*
 * Turns a record into an age in years; the offset lookup is kept apart from the age itself, so a
 * loop over rows can do it once.
 */
#include "search/row_age.hpp"

namespace velquor::search {

std::optional<std::uint64_t> own_date_offset(const fields::ReleaseSchema& schema,
                                             std::string_view key) {
  const fields::FieldDef* def = fields::find_field(schema, key);
  if (def == nullptr || def->location != fields::FieldLocation::Own) return std::nullopt;
  return def->offset;
}

std::optional<std::uint16_t> age_of_row(ByteView image, std::uint16_t birth_year,
                                        std::optional<std::uint64_t> dob_offset,
                                        std::uint16_t base_year,
                                        std::optional<fields::GameDate> date) {
  if (date) {
    // The offset is checked against the size first so the subtraction cannot wrap. With a game
    // date known, there is no fallback to the birth year.
    if (!dob_offset || *dob_offset > image.size() || image.size() - *dob_offset < 4) {
      return std::nullopt;
    }
    const auto day = load_le_unchecked<std::uint16_t>(image.data() + *dob_offset);
    const auto year = load_le_unchecked<std::uint16_t>(image.data() + *dob_offset + 2);
    return fields::age_in_years(day, year, date->day_of_year, date->year);
  }
  // Base year 2026 and birth year 2000 give 26; 0 or a later year gives none.
  if (birth_year >= 1 && birth_year <= base_year) {
    return static_cast<std::uint16_t>(base_year - birth_year);
  }
  return std::nullopt;
}

}  // namespace velquor::search
