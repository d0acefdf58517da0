/*
 * Checks the date arithmetic and the texts built from a player's record. Dates are a day-of-year
 * word followed by a year, and the low nine bits of the word hold the day. Reading one yields no
 * value when the day, the year or the length of the image does not fit. The age tests use the same
 * layout, once with a base year alone and once with a full game date.
 */
#include "profile/profile_texts.hpp"

#include <gtest/gtest.h>

#include "profile/profile_fixture.hpp"

namespace velquor::profile {
namespace {

// Builds the four bytes in stored order: day word first, year two bytes later, both little-endian.
Bytes date_bytes(std::uint16_t day_word, std::uint16_t year) {
  Bytes out;
  append_le(out, day_word);
  append_le(out, year);
  return out;
}

// Leap years decide both the text and the validity: day 60 is 29 February in 2024 but 1 March in
// 2023, and day 366 exists only in the former.
TEST(FieldDateText, DayMonthYearOnlyForRealDatesOf1900To2050) {
  const struct {
    std::uint16_t day, year;
    std::optional<std::string> text;
  } cases[] = {
      {60, 2024, "29 Fev 2024"},
      {60, 2023, "1 Mar 2023"},
      {366, 2024, "31 Dez 2024"},
      {1, 1900, "1 Jan 1900"},
      {static_cast<std::uint16_t>(0xFE00 | 32), 2030, "1 Fev 2030"},  // high bits ignored
      {366, 2023, std::nullopt},
      {0, 2023, std::nullopt},
      {10, 2051, std::nullopt},
      {10, 1899, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(field_date_text(date_bytes(c.day, c.year), 0), c.text) << c.day << "/" << c.year;
  }
  Bytes image = date_bytes(60, 2024);
  // Three leading bytes make the image seven long. Offset 3 just fits the four-byte date, while
  // offset 4 would need an eighth byte.
  image.insert(image.begin(), 3, 0);
  EXPECT_EQ(field_date_text(image, 3), "29 Fev 2024");
  EXPECT_EQ(field_date_text(image, 4), std::nullopt);  // one byte past the end
}

// Day 350 plus 40 is 390. Subtracting 365 for 2023 leaves day 25, and subtracting 366 for 2024
// leaves day 24. The last case crosses two year ends.
TEST(DateAfter, CarriesIntoTheNextYearByItsLength) {
  EXPECT_EQ(date_after({350, 2023}, 40), (fields::GameDate{25, 2024}));
  EXPECT_EQ(date_after({350, 2024}, 40), (fields::GameDate{24, 2025}));
  EXPECT_EQ(date_after({1, 2024}, 0), (fields::GameDate{1, 2024}));
  EXPECT_EQ(date_after({1, 2023}, 365 + 366), (fields::GameDate{1, 2025}));
}

// A start in the future counts as 0 days, and three centuries, over 109,000 days, stop at the
// largest 16-bit value.
TEST(ElapsedDays, ClampedToZeroAndTheWordRange) {
  EXPECT_EQ(elapsed_days({190, 2027}, {200, 2027}), 10);
  EXPECT_EQ(elapsed_days({360, 2023}, {5, 2024}), 10);
  EXPECT_EQ(elapsed_days({200, 2027}, {190, 2027}), 0);
  EXPECT_EQ(elapsed_days({1, 1900}, {1, 2200}), 65535);
}

TEST(LanguagesText, NameAndLevelJoined) {
  const person::LanguageEntry two[] = {{"Português", "Fluente"}, {"Inglês", "Razoável"}};
  EXPECT_EQ(languages_text(two), "Português (Fluente), Inglês (Razoável)");
  EXPECT_EQ(languages_text({}), "");
}

// Without a game date the age is the base year minus the birth year, whatever the day: 2027 - 1997
// = 30. Day 366 is accepted even for 2027, which is not a leap year, so the day is not checked
// against the length of its year.
TEST(PlayerAge, FromTheBaseYearOnlyWhenPlausible) {
  const struct {
    std::uint16_t day_word, year;
    std::optional<std::uint8_t> age;
  } cases[] = {
      {100, 1997, 30},  // FM27 base year 2027
      {366, 2027, 0},
      {100, 1899, std::nullopt},
      {100, 2028, std::nullopt},
      {0x200, 1997, std::nullopt},  // day bits 0
      {367, 1997, std::nullopt},
      {100, 1906, std::nullopt},  // 121 years
      {100, 1907, 120},
  };
  for (const auto& c : cases) {
    player::PlayerProfile p = testing::player_of("FM27_STEAM");
    const auto& dob = testing::def_of(p, "p_dob");
    store_le(p.record.data() + dob.offset, c.day_word);
    store_le(p.record.data() + dob.offset + 2, c.year);
    EXPECT_EQ(player_age(*p.schema(), p, std::nullopt), c.age) << c.day_word << "/" << c.year;
  }
}

// The age goes up on the birthday itself: day 199 still gives 25 and day 200 gives 26.
TEST(PlayerAge, FromTheShellDateWhenGiven) {
  player::PlayerProfile p = testing::player_of("FM27_STEAM");
  const auto& dob = testing::def_of(p, "p_dob");
  store_le(p.record.data() + dob.offset, std::uint16_t{200});
  store_le(p.record.data() + dob.offset + 2, std::uint16_t{2001});  // not a leap year, like 2027
  EXPECT_EQ(player_age(*p.schema(), p, fields::GameDate{199, 2027}), 25);
  EXPECT_EQ(player_age(*p.schema(), p, fields::GameDate{200, 2027}), 26);
}

TEST(PlayerUid, ReadThroughTheRecordedCatalogue) {
  player::PlayerProfile p = testing::player_of("FM27_STEAM");
  EXPECT_EQ(player_uid_text(p), "0");
  store_le(p.record.data() + 0x294, std::uint32_t{123456789});
  EXPECT_EQ(player_uid_text(p), "123456789");
  // The number takes four bytes from 0x294, and cutting the record at 0x296 leaves two of them. A
  // stored 0 is still shown as a number.
  p.record.resize(0x296);
  EXPECT_EQ(player_uid_text(p), "Desconhecido");
}

}  // namespace
}  // namespace velquor::profile
