// The date editor's edits and the calendar's arithmetic.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "editors/date.hpp"

namespace velquor::editors {
namespace {

// Stands for the address of an image's first byte. An edit's address is this plus the offset of
// the word it changes, and the same hex digits appear in the group key the leap day test expects.
constexpr std::uint64_t kBase = 0x2a0f0;

// Stores both words little-endian from offset 1 between two 0xEE bytes, so comparing whole images
// also shows a write that strays outside the date. The year 2024 is 0x07E8 and becomes E8 07 at
// offsets 3 and 4.
Bytes date_image(std::uint16_t day_word, std::uint16_t year) {
  Bytes image{0xEE, 0, 0, 0, 0, 0xEE};
  image[1] = static_cast<std::uint8_t>(day_word);
  image[2] = static_cast<std::uint8_t>(day_word >> 8);
  image[3] = static_cast<std::uint8_t>(year);
  image[4] = static_cast<std::uint8_t>(year >> 8);
  return image;
}

// Fixes the day word at offset 1 and the year word at offset 3 to match date_image. The image is
// passed by reference because the edits are applied to it as well as returned.
std::vector<edit_history::PendingEdit> edit(Bytes& image, DateInput input,
                                            YearRange years = kBirthYears) {
  return date_edits("DOB", image, 1, 3, kBase, years, input);
}

// The day word counts days from 1 January as 1, so its meaning depends on the year: 60 is 31 + 29
// in 2024, giving 29 February, but 31 + 28 + 1 in 2023, giving 1 March.
TEST(DateEditor, ShowsOnlyDatesItCanEdit) {
  struct Case {
    std::uint16_t day_word;
    std::uint16_t year;
    std::optional<std::string> read_only;
    unsigned day, month;
  };
  // Both ends of the year range are accepted and their neighbours 1899 and 2031 are not. Day 366
  // is valid in 2024 but not in 2023, and such a pair is shown as raw numbers instead of being
  // turned into a nearby date.
  const std::vector<Case> cases{
      {60, 2024, {}, 29, 2},   {60, 2023, {}, 1, 3},
      {366, 2024, {}, 31, 12}, {1, 1900, {}, 1, 1},
      {365, 2030, {}, 31, 12}, {366, 2023, "doy=366 year=2023", 0, 0},
      {0, 2000, "doy=0 year=2000", 0, 0}, {10, 1899, "doy=10 year=1899", 0, 0},
      {10, 2031, "doy=10 year=2031", 0, 0},
      {0xFE00 | 74, 2023, {}, 15, 3},  // the game's upper bits are no part of the day
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.day_word << "/" << c.year);
    const Bytes image = date_image(c.day_word, c.year);
    const DateShow shown = date_show(image, 1, 3, kBirthYears);
    EXPECT_TRUE(shown.drawn);
    EXPECT_EQ(shown.read_only, c.read_only);
    // Day and month have no expected value for a pair that is not a date, so they are compared
    // only for editable ones.
    if (!c.read_only) {
      EXPECT_EQ(shown.day, c.day);
      EXPECT_EQ(shown.month, c.month);
    }
  }
  const Bytes image = date_image(10, 2000);
  EXPECT_TRUE(date_show(image, 2, 4, kBirthYears).drawn);  // year word ends on the last byte
  // A year word starting at offset 5 would need one byte past the end, so nothing is drawn, not
  // even a read-only text.
  EXPECT_FALSE(date_show(image, 2, 5, kBirthYears).drawn);
}

// 29 February does not exist in 2023, so the day is held at 28 and the word becomes 31 + 28 = 59.
// The day edit comes before the year edit, and each covers its own two bytes.
TEST(DateEditor, LeapDayMovedToACommonYearGivesTwoEditsOfOneAction) {
  Bytes image = date_image(60, 2024);
  const auto edits = edit(image, {29, 2, 2023});
  ASSERT_EQ(edits.size(), 2u);
  EXPECT_EQ(edits[0].old_bytes, (Bytes{60, 0}));
  EXPECT_EQ(edits[0].new_bytes, (Bytes{59, 0}));
  EXPECT_EQ(edits[0].address, kBase + 1);
  EXPECT_EQ(edits[0].text, "DOB dia: 29/2 → 28/2");
  EXPECT_EQ(edits[0].change->label, "DOB dia");
  EXPECT_EQ(edits[0].change->before, "29/2");
  EXPECT_EQ(edits[0].change->after, "28/2");
  EXPECT_EQ(edits[1].old_bytes, (Bytes{0xE8, 0x07}));
  EXPECT_EQ(edits[1].new_bytes, (Bytes{0xE7, 0x07}));
  EXPECT_EQ(edits[1].address, kBase + 3);
  EXPECT_EQ(edits[1].text, "DOB ano: 2024 → 2023");
  // The shared group is what makes the two word edits one action. It carries the whole date before
  // and after, zero-padded, while each edit's own text names just the part it changed.
  ASSERT_TRUE(edits[0].change->group);
  EXPECT_EQ(edits[0].change->group, edits[1].change->group);
  const auto& group = *edits[0].change->group;
  EXPECT_EQ(group.key, "date:2a0f0:1");
  EXPECT_EQ(group.label, "DOB");
  EXPECT_EQ(group.before, "29/02/2024");
  EXPECT_EQ(group.after, "28/02/2023");
  // Comparing with a freshly built image checks both new words and the bytes around them.
  EXPECT_EQ(image, date_image(59, 2023));
}

// From March on, a leap year pushes each date one day further: 15 March is 31 + 28 + 15 = 74 in
// 2023 and 31 + 29 + 15 = 75 in 2024. Keeping the old word would silently move the date to 14
// March.
TEST(DateEditor, AYearChangeMovesTheDayWordOnlyWhenLeapnessShiftsTheDate) {
  Bytes image = date_image(74, 2023);  // 15/03/2023
  auto edits = edit(image, {15, 3, 2024});
  ASSERT_EQ(edits.size(), 2u);
  EXPECT_EQ(edits[0].new_bytes, (Bytes{75, 0}));

  // Before 29 February the day number is the same in both kinds of year, so the day word stays 10
  // and only the year is edited. The group still describes the full date.
  image = date_image(10, 2023);  // 10/01/2023
  edits = edit(image, {10, 1, 2024});
  ASSERT_EQ(edits.size(), 1u);
  EXPECT_EQ(edits[0].text, "DOB ano: 2023 → 2024");
  EXPECT_EQ(edits[0].change->group->after, "10/01/2024");
}

TEST(DateEditor, KeepsTheGamesUpperBitsAndHoldsEveryPartInItsRange) {
  // The day number sits in the low nine bits, as 366 needs bit 8. Going from 10 to 12 must
  // therefore turn 0xA40A into 0xA40C and leave the second byte at 0xA4.
  Bytes image = date_image(0xA400 | 10, 2000);
  auto edits = edit(image, {12, 1, 2000});
  ASSERT_EQ(edits.size(), 1u);
  EXPECT_EQ(edits[0].old_bytes, (Bytes{10, 0xA4}));
  EXPECT_EQ(edits[0].new_bytes, (Bytes{12, 0xA4}));

  image = date_image(10, 2000);
  // Each part is held at its own limit, and the day at the length of the resulting month. 31
  // December 2030 is 334 + 31 = 365, or 0x016D.
  edits = edit(image, {40, 14, 2500});  // day 31, month 12, year 2030
  ASSERT_EQ(edits.size(), 2u);
  EXPECT_EQ(edits[0].new_bytes, (Bytes{0x6D, 0x01}));  // 365
  EXPECT_EQ(edits[1].new_bytes, (Bytes{0xEE, 0x07}));  // 2030
  EXPECT_EQ(edits[1].change->group->after, "31/12/2030");

  image = date_image(10, 2000);
  EXPECT_TRUE(edit(image, {10, 1, 2000}).empty());  // nothing changed
  // A NaN cannot be held to a range, so it drops the whole input instead of becoming some day.
  EXPECT_TRUE(edit(image, {std::nan(""), 1, 2000}).empty());
  // The typed date is valid here, but the stored pair is not, and that alone refuses the edit and
  // leaves the image as it was.
  image = date_image(366, 2023);  // not a date: never edited
  EXPECT_TRUE(edit(image, {1, 1, 2023}).empty());
  EXPECT_EQ(image, date_image(366, 2023));
}

// The text must be digits from end to end, with at most one leading plus, and the year must lie in
// the range, both ends included.
TEST(Calendar, TypedYears) {
  EXPECT_EQ(popup_year("2020", kBirthYears), 2020);
  EXPECT_EQ(popup_year("+2020", kBirthYears), 2020);
  EXPECT_EQ(popup_year("1900", kBirthYears), 1900);
  EXPECT_EQ(popup_year("2030", kBirthYears), 2030);
  // The last entry has twenty digits and exceeds 64 bits, so it must be refused and not wrap into
  // some accepted year.
  for (const char* bad : {"", "+", "2100", "1899", "20 20", "-2020", "2020a", "++2020",
                          "99999999999999999999"}) {
    EXPECT_EQ(popup_year(bad, kBirthYears), std::nullopt) << bad;
  }
  EXPECT_EQ(year_prompt(kBirthYears), "Digite um ano de 1900 a 2030");
}

TEST(Calendar, MovingTheShownMonthStopsAtTheRange) {
  const YearRange years{1999, 2030};
  DatePopupState state{"2000", 1, 2000};
  // Going back from January crosses into December of the year before, and the typed text follows
  // the shown year.
  ASSERT_TRUE(move_shown_month(state, -1, years));
  EXPECT_EQ(state, (DatePopupState{"1999", 12, 1999}));
  state = DatePopupState{"1999", 1, 1999};
  EXPECT_FALSE(can_go_back(state, years));
  // A refused move must leave the text, month and year untouched, which the comparison after the
  // two attempts checks.
  EXPECT_FALSE(move_shown_month(state, -1, years));
  EXPECT_FALSE(move_shown_month(state, -12, years));
  EXPECT_EQ(state, (DatePopupState{"1999", 1, 1999}));
  state = DatePopupState{"x", 12, 2030};
  EXPECT_FALSE(can_go_forward(state, years));
  EXPECT_FALSE(move_shown_month(state, 1, years));
  state = DatePopupState{"x", 5, 2030};
  EXPECT_TRUE(can_go_forward(state, years));
  // The whole step is judged, not its direction: one month on from May 2030 is allowed, but twelve
  // would land in May 2031. The move is refused rather than cut short at December 2030.
  EXPECT_FALSE(move_shown_month(state, 12, years));
  // Reaching May 2029 also shows the refused step changed nothing, and the text "x" is replaced by
  // the new year without being read.
  ASSERT_TRUE(move_shown_month(state, -12, years));
  EXPECT_EQ(state, (DatePopupState{"2029", 5, 2029}));
  EXPECT_EQ(month_heading(state), "Mai 2029");
}

// The leading cells are the weekday of the first, with Monday as 0. The cell count is leading plus
// days, rounded up to whole weeks: January 2023 needs 6 + 31 = 37, so 42 cells.
TEST(Calendar, TheGridStartsOnMonday) {
  struct Case {
    unsigned year, month, leading, cells;
  };
  for (const auto c : {Case{2023, 1, 6, 42},   // 1 January 2023 was a Sunday
                       Case{2024, 1, 0, 35},   // a Monday
                       Case{2024, 2, 3, 35},   // a Thursday, 29 days
                       Case{2021, 2, 0, 28},   // a Monday, 28 days: four whole weeks
                       Case{2000, 3, 2, 35},   // a Wednesday
                       Case{1900, 1, 0, 35}}) {
    EXPECT_EQ(leading_cells(c.year, c.month), c.leading) << c.year << "-" << c.month;
    EXPECT_EQ(grid_cells(c.year, c.month), c.cells) << c.year << "-" << c.month;
  }
  EXPECT_EQ(calendar_day_label(5, true), "[5]");
  EXPECT_EQ(calendar_day_label(5, false), "5");
  EXPECT_EQ(calendar_day_hint(true), "Data atual");
  EXPECT_EQ(calendar_day_hint(false), "Escolher data");
}

}  // namespace
}  // namespace velquor::editors
