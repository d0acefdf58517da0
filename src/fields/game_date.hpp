#pragma once
// Calendar dates as the game stores them: one 32-bit word, year in the high half, day of the year
// in the low 9 bits.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "core/bytes.hpp"

namespace velquor::fields {

struct GameDate {
  std::uint16_t day_of_year = 0;  // 1 = 1 January
  std::uint16_t year = 0;
  friend bool operator==(const GameDate&, const GameDate&) = default;
};

bool is_leap_year(std::uint32_t year);
std::uint16_t days_in_year(std::uint32_t year);

// Decodes a date word; bits 9..15 are ignored.
GameDate decode_game_date(std::uint32_t word);
// Year 1900..2200 and day 1..365 (366 in a leap year).
bool is_valid_game_date(GameDate date);

// (valid, date): not valid unless exactly 4 bytes; the date is returned even when not valid.
std::pair<bool, GameDate> parse_game_date(ByteView bytes);

// Whole years of a person born on (bd, by) at (cd, cy); none outside the plausible range.
std::optional<std::uint16_t> age_in_years(std::uint16_t birth_day, std::uint16_t birth_year,
                                          std::uint16_t current_day, std::uint16_t current_year);

// "05 Jan 2024".
std::string format_game_date(GameDate date);

}  // namespace velquor::fields
