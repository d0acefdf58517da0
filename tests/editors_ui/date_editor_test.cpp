// The date editor and its calendar under the pointer and the keyboard.
#include <gtest/gtest.h>

#include <vector>

#include "editor_bench.hpp"
#include "editors_ui/field_editors.hpp"

namespace velquor::editors_ui {
namespace {

using testing::EditorBench;

constexpr std::uint64_t kBase = 0x12345000;

// Both words go in low byte first between two 0xEE guard bytes, so comparing the whole image after
// an edit also catches a write outside the date. (60, 2024) gives EE 3C 00 E8 07 EE.
Bytes date_image(std::uint16_t day_word, std::uint16_t year) {
  return Bytes{0xEE,
               static_cast<std::uint8_t>(day_word),
               static_cast<std::uint8_t>(day_word >> 8),
               static_cast<std::uint8_t>(year),
               static_cast<std::uint8_t>(year >> 8),
               0xEE};
}

// The body captures `this` and already runs inside the bench's constructor, so `image` must be
// declared before `bench`. The object must also stay where it was built, since a copy's body would
// still draw the first one.
struct DateBench {
  Bytes image;
  EditorBench bench;
  std::vector<ImVec2> row;  // day, month, year, calendar

  DateBench(std::uint16_t day_word, std::uint16_t year)
      : image(date_image(day_word, year)),
        bench([this](auto& out) {
          for (auto& e : date_editor(bench.store, "DOB", image, 1, 3, kBase,
                                     editors::kBirthYears)) {
            out.push_back(std::move(e));
          }
        }) {
    row = bench.widgets_on_first_row();
  }

  // The calendar's widgets: "Ano -", the year field, "Ano +", "<", ">", the days, "Cancelar".
  std::vector<ImVec2> open_calendar() {
    bench.click(row.at(3));
    const auto popup = bench.open_popup();
    if (!popup) return {};
    return bench.widgets_in(*popup);
  }

  // Empties the calendar's year field and types `text` into it.
  void retype_year(ImVec2 field, std::string_view text) {
    bench.click(field);
    // End puts the cursor behind the last digit, so the backspaces remove the whole year; six are
    // enough for four digits and a sign. Enter is not pressed, so callers draw more frames before
    // they look at the result.
    bench.ui.key(ImGuiKey_End);
    bench.frames(2);
    for (int i = 0; i < 6; ++i) {
      bench.ui.key(ImGuiKey_Backspace);
      bench.frames(2);
    }
    bench.ui.type(text);
  }
};

TEST(DateEditorWidget, ATypedYearGivesTheDayAndYearEditsOfOneAction) {
  DateBench d(60, 2024);  // 29/02/2024
  ASSERT_EQ(d.row.size(), 4u);
  // Day 60 of 2024 is 31 + 29. 2023 has no 29 February, so the date falls back to day 31 + 28 = 59
  // and the day word changes along with the year.
  d.bench.type_into(d.row[2], "2023");
  ASSERT_EQ(d.bench.edits.size(), 2u);
  EXPECT_EQ(d.bench.frames_with_edits, 1);
  const auto& day = d.bench.edits[0];
  const auto& year = d.bench.edits[1];
  EXPECT_EQ(day.old_bytes, (Bytes{60, 0}));
  EXPECT_EQ(day.new_bytes, (Bytes{59, 0}));
  EXPECT_EQ(day.address, kBase + 1);
  EXPECT_EQ(year.old_bytes, (Bytes{0xE8, 0x07}));
  EXPECT_EQ(year.new_bytes, (Bytes{0xE7, 0x07}));
  EXPECT_EQ(year.address, kBase + 3);
  ASSERT_TRUE(day.change->group);
  EXPECT_EQ(day.change->group, year.change->group);
  EXPECT_EQ(day.change->group->before, "29/02/2024");
  EXPECT_EQ(day.change->group->after, "28/02/2023");
  EXPECT_EQ(d.image, date_image(59, 2023));
}

TEST(DateEditorWidget, DraggingTheMonthGivesOneEditWhenTheDragEnds) {
  // Bit 0x0200 lies above the nine bits that the largest day number, 366, needs, so it can't be
  // taken for part of the day.
  DateBench d(0x0200 | 15, 2000);  // 15/01/2000, with a game bit set
  ASSERT_EQ(d.row.size(), 4u);
  d.bench.drag(d.row[1], 30, 15);  // 0.2 a point: two months on
  ASSERT_EQ(d.bench.edits.size(), 1u);
  const auto& edit = d.bench.edits[0];
  EXPECT_EQ(edit.old_bytes, (Bytes{15, 0x02}));
  ASSERT_EQ(edit.new_bytes.size(), 2u);
  EXPECT_EQ(edit.new_bytes[1], 0x02);  // the game's bit is kept
  // Day numbers from 16 to 255 pass; 15 March 2000, for one, is 31 + 29 + 15 = 75. From 256 on the
  // day would reach into the second byte and fail the check above.
  EXPECT_GT(edit.new_bytes[0], 15);
  EXPECT_EQ(d.bench.edits[0].address, kBase + 1);
}

TEST(DateEditorWidget, ADayPickedInTheCalendarClosesIt) {
  DateBench d(60, 2024);
  const auto popup = d.open_calendar();
  // Five controls, 29 days of February 2024, "Cancelar".
  ASSERT_EQ(popup.size(), 5u + 29u + 1u);
  const auto area = d.bench.open_popup();
  ASSERT_TRUE(area);
  EXPECT_GE(area->GetWidth(), 250.0f);
  EXPECT_GT(area->Min.y, d.row[3].y);  // below the button
  d.bench.click(popup[4]);  // ">": March 2024
  // Another month lays its days out anew, so the positions are scanned again. The days start at
  // index 5, after the controls.
  const auto march = d.bench.widgets_in(*d.bench.open_popup());
  ASSERT_EQ(march.size(), 5u + 31u + 1u);
  d.bench.click(march[5]);  // the 1st
  EXPECT_FALSE(d.bench.open_popup());
  ASSERT_EQ(d.bench.edits.size(), 1u);
  EXPECT_EQ(d.bench.edits[0].text, "DOB dia: 29/2 → 1/3");
  // 1 March of a leap year is day 31 + 29 + 1 = 61. The year stays 2024 and so gets no edit.
  EXPECT_EQ(d.bench.edits[0].new_bytes, (Bytes{61, 0}));
}

TEST(DateEditorWidget, AYearTypedInTheCalendarMustReadBeforeADayCanBePicked) {
  DateBench d(60, 2024);
  const auto popup = d.open_calendar();
  ASSERT_EQ(popup.size(), 35u);
  // 2100 is refused and February 2024 stays on show. Its disabled days still take the hover, which
  // keeps the scan at 5 + 29 + 1 = 35 widgets.
  d.retype_year(popup[1], "2100");
  d.bench.frames(2);
  const auto refused = d.bench.widgets_in(*d.bench.open_popup());
  ASSERT_EQ(refused.size(), 35u);
  d.bench.click(refused[5]);  // disabled: nothing picked
  EXPECT_TRUE(d.bench.open_popup());
  EXPECT_TRUE(d.bench.edits.empty());

  d.retype_year(refused[1], "+2020");
  d.bench.frames(2);
  const auto accepted = d.bench.widgets_in(*d.bench.open_popup());
  ASSERT_EQ(accepted.size(), 5u + 29u + 1u);  // February 2020
  d.bench.click(accepted[5]);
  ASSERT_EQ(d.bench.edits.size(), 2u);
  // 1 February is day 31 + 1 = 32, and 2020 is 0x07E4; both words differ from the old date.
  EXPECT_EQ(d.bench.edits[0].new_bytes, (Bytes{32, 0}));
  EXPECT_EQ(d.bench.edits[1].new_bytes, (Bytes{0xE4, 0x07}));
  EXPECT_EQ(d.bench.edits[0].change->group->after, "01/02/2020");
}

TEST(DateEditorWidget, CancelAndTheLossOfEditingCloseTheCalendar) {
  DateBench d(60, 2024);
  auto popup = d.open_calendar();
  ASSERT_EQ(popup.size(), 35u);
  d.bench.click(popup.back());  // "Cancelar"
  EXPECT_FALSE(d.bench.open_popup());
  popup = d.open_calendar();
  ASSERT_EQ(popup.size(), 35u);
  // Counted while the calendar is open, so closing it has to show as exactly one entry less.
  const std::size_t stored = d.bench.store.size();
  d.bench.allow_editing(false);
  d.bench.frames(2);
  EXPECT_FALSE(d.bench.open_popup());
  EXPECT_EQ(d.bench.store.size(), stored - 1);  // its state went with it
  d.bench.click(d.row[3]);  // the button is disabled now
  EXPECT_FALSE(d.bench.open_popup());
  d.bench.type_into(d.row[0], "3");
  EXPECT_TRUE(d.bench.edits.empty());
  EXPECT_EQ(d.image, date_image(60, 2024));
}

TEST(DateEditorWidget, DatesItCannotShowAreGreyRowsWithoutWidgets) {
  // 2023 ends at day 365, and day numbers start at 1. Day 10 exists in every year, so the last two
  // pairs fail by their year, which lies outside the range given to the editor.
  for (const auto& [day_word, year] : {std::pair<std::uint16_t, std::uint16_t>{366, 2023},
                                       {0, 2000}, {10, 1899}, {10, 2031}}) {
    DateBench d(day_word, year);
    EXPECT_TRUE(d.row.empty()) << day_word << "/" << year;
  }
}

}  // namespace
}  // namespace velquor::editors_ui
