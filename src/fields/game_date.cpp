/*
 * Unpacks date words, checks them, and derives ages and display text. Decoding does not validate:
 * parse_game_date returns the date beside its flag, and format_game_date checks nothing itself.
 * Ages and text both rely on month_and_day to allow for leap years.
 */
#include "fields/game_date.hpp"

#include <array>

#include <fmt/format.h>

namespace velquor::fields {

bool is_leap_year(std::uint32_t year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

std::uint16_t days_in_year(std::uint32_t year) { return is_leap_year(year) ? 366 : 365; }

GameDate decode_game_date(std::uint32_t word) {
  // For example, 0x07E80005 gives year 2024 and day 5.
  return GameDate{static_cast<std::uint16_t>(word & 0x1FF), static_cast<std::uint16_t>(word >> 16)};
}

bool is_valid_game_date(GameDate date) {
  return date.year >= 1900 && date.year <= 2200 && date.day_of_year >= 1 &&
         date.day_of_year <= days_in_year(date.year);
}

std::pair<bool, GameDate> parse_game_date(ByteView bytes) {
  if (bytes.size() != 4) return {false, GameDate{}};
  const GameDate date = decode_game_date(load_le_unchecked<std::uint32_t>(bytes.data()));
  return {is_valid_game_date(date), date};
}

namespace {

constexpr std::array<std::uint16_t, 12> kMonthDays{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

struct MonthDay {
  unsigned month;  // 0..11; 12 means past the end of the year
  unsigned day;
  friend auto operator<=>(const MonthDay&, const MonthDay&) = default;
};

// Subtracts month lengths until the day fits: day 60 is 29 February in 2024 but 1 March in 2023.
MonthDay month_and_day(unsigned day_of_year, std::uint32_t year) {
  unsigned d = day_of_year;
  for (unsigned m = 0; m < 12; ++m) {
    const unsigned len = (m == 1 && is_leap_year(year)) ? 29u : kMonthDays[m];
    if (d <= len) return {m, d};
    d -= len;
  }
  return {12, d};
}

}  // namespace

std::optional<std::uint16_t> age_in_years(std::uint16_t birth_day, std::uint16_t birth_year,
                                          std::uint16_t current_day, std::uint16_t current_year) {
  const unsigned bd = birth_day & 0x1FFu;
  const unsigned cd = current_day & 0x1FFu;
  if (current_year < 1900 || current_year > 2200) return std::nullopt;
  if (cd < 1 || cd > days_in_year(current_year)) return std::nullopt;
  if (birth_year < 1900) return std::nullopt;
  if (bd < 1 || bd > days_in_year(birth_year)) return std::nullopt;
  if (current_year < birth_year) return std::nullopt;
  const MonthDay birth = month_and_day(bd, birth_year);
  const MonthDay now = month_and_day(cd, current_year);
  int years = current_year - birth_year;
  // Comparing month and day, not day numbers, keeps birthdays right across leap years: 1 March is
  // day 61 in 2000 but day 60 in 2023, and the age is still 23.
  if (now < birth) --years;
  // A birthday later in the current year gives -1 here, hence no age.
  if (years < 0 || years > 120) return std::nullopt;
  return static_cast<std::uint16_t>(years);
}

std::string format_game_date(GameDate date) {
  static constexpr std::array<const char*, 12> kAbbrev{"Jan", "Fev", "Mar", "Abr", "Mai", "Jun",
                                                       "Jul", "Ago", "Set", "Out", "Nov", "Dez"};
  const MonthDay md = month_and_day(date.day_of_year, date.year);
  // Any day past the end of the year lands here, so day 366 of 2023 prints as "01 Jan 2024".
  if (md.month >= 12) return fmt::format("01 Jan {}", static_cast<unsigned>(date.year) + 1);
  return fmt::format("{:02} {} {}", md.day, kAbbrev[md.month], date.year);
}

}  // namespace velquor::fields
