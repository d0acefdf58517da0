/*
 * Checks the packed four-byte game date: parsing and validating it, working out an age from two
 * dates and printing a date as text. The day of the year sits in the low nine bits and the year in
 * the upper sixteen.
 */
#include "fields/game_date.hpp"

#include <gtest/gtest.h>

#include <array>

namespace velquor::fields {
namespace {

Bytes word_bytes(std::uint32_t w) {
  Bytes b;
  append_le(b, w);
  return b;
}

// Day 366 of 2020 becomes 0x07E4016E, stored as 6E 01 E4 07.
std::uint32_t word(std::uint32_t year, std::uint32_t day) { return (year << 16) | day; }

TEST(GameDate, Validity) {
  struct Case {
    std::uint32_t year, day;
    bool valid;
  };
  // Years 1900 to 2200 are accepted, and day 366 only in a leap year: 2000 is one, 2100 is not.
  const std::array<Case, 10> cases{{
      {2019, 1, true},
      {2019, 366, false},
      {2020, 366, true},
      {1899, 100, false},
      {2201, 100, false},
      {1900, 1, true},
      {2200, 365, true},
      {2023, 0, false},
      {2100, 366, false},
      {2000, 366, true},
  }};
  for (const Case& c : cases) {
    const auto [valid, date] = parse_game_date(word_bytes(word(c.year, c.day)));
    EXPECT_EQ(valid, c.valid) << c.year << "/" << c.day;
    // The parsed parts are filled in even when the date is invalid, so callers must look at the
    // flag first.
    EXPECT_EQ(date.year, c.year);
    EXPECT_EQ(date.day_of_year, c.day);
  }
}

TEST(GameDate, IgnoresBitsNineToFifteenAndNeedsFourBytes) {
  const auto [valid, date] = parse_game_date(word_bytes(word(2024, 0xFE01)));
  EXPECT_TRUE(valid);
  EXPECT_EQ(date.day_of_year, 1);
  const Bytes three{1, 0, 0xE8};
  EXPECT_FALSE(parse_game_date(three).first);
  const Bytes five{1, 0, 0xE8, 7, 0};
  EXPECT_FALSE(parse_game_date(five).first);
}

// The arguments are birth day and year, then current day and year. Ages above 120 and births after
// the current date give nothing.
TEST(GameDate, Ages) {
  // 29 February 2000 is day 60; 28 February 2020 is day 59.
  EXPECT_EQ(age_in_years(60, 2000, 59, 2020), 19);
  EXPECT_EQ(age_in_years(60, 2000, 60, 2020), 20);
  EXPECT_EQ(age_in_years(100, 2000, 100, 2020), 20);  // birthday today
  EXPECT_EQ(age_in_years(100, 2021, 1, 2020), std::nullopt);
  EXPECT_EQ(age_in_years(100, 1899, 100, 2000), std::nullopt);
  EXPECT_EQ(age_in_years(1, 1900, 1, 2021), std::nullopt);  // 121
  EXPECT_EQ(age_in_years(1, 1900, 1, 2020), 120);
  EXPECT_EQ(age_in_years(0, 2000, 10, 2020), std::nullopt);
  EXPECT_EQ(age_in_years(10, 2000, 366, 2021), std::nullopt);
  // Only the low nine bits of the days count.
  EXPECT_EQ(age_in_years(static_cast<std::uint16_t>(0xFE00 | 60), 2000, 60, 2020), 20);
}

TEST(GameDate, Text) {
  struct Case {
    std::uint16_t day, year;
    const char* text;
  };
  // Formatting does not reject odd days: day 366 of 2021 rolls over into the next year, and day 0
  // prints as 00 Jan. Day 213 of 2023 follows the 212 days of January to July.
  const std::array<Case, 7> cases{{
      {60, 2020, "29 Fev 2020"},
      {60, 2019, "01 Mar 2019"},
      {365, 2021, "31 Dez 2021"},
      {366, 2021, "01 Jan 2022"},
      {5, 2024, "05 Jan 2024"},
      {0, 2024, "00 Jan 2024"},
      {213, 2023, "01 Ago 2023"},
  }};
  for (const Case& c : cases) {
    EXPECT_EQ(format_game_date(GameDate{c.day, c.year}), c.text);
  }
}

}  // namespace
}  // namespace velquor::fields
