#pragma once
// The decisions of the date editor and its calendar: a game date as two 16-bit words (the day
// of the year in the low 9 bits of the first, whose upper bits belong to the game and are kept;
// the year in the second), shown as day, month and year, and changed as up to two edits of one
// action.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "editors/field_bytes.hpp"
#include "edit_history/pending_edit.hpp"

namespace velquor::editors {

struct YearRange {
  std::uint16_t min = 0;
  std::uint16_t max = 0;
};

inline constexpr YearRange kBirthYears{1900, 2030};
inline constexpr YearRange kContractYears{2000, 2060};

unsigned days_in_month(unsigned month, unsigned year);
// The days of the months before `month` (1-12) in `year`.
unsigned days_before_month(unsigned month, unsigned year);

struct DayMonth {
  unsigned day = 0;
  unsigned month = 0;
};
// The day of the month and the month of a day of the year (1..days of the year).
DayMonth day_month_of(unsigned day_of_year, unsigned year);

// "05/03/2024".
std::string date_text(unsigned day, unsigned month, unsigned year);

struct DateShow {
  bool drawn = false;                    // false: a word lies outside the image
  std::optional<std::string> read_only;  // "doy={} year={}" for a date no editor can show
  std::uint16_t day_word = 0;
  std::uint16_t year = 0;
  unsigned day = 0;  // of the month
  unsigned month = 0;
};

DateShow date_show(ByteView image, std::uint64_t day_offset, std::uint64_t year_offset,
                   YearRange years);

// The date the user set: what the three drag values or a picked calendar day hold.
struct DateInput {
  double day = 0;
  double month = 0;
  double year = 0;
};

// "date:{}:{}" with the edit base in lower-case hexadecimal and the day offset in decimal.
std::string date_group_key(std::uint64_t base, std::uint64_t day_offset);

// The day-word edit first, then the year-word edit, each only when its word changed; both carry
// the same action group. The image gets the new words.
std::vector<edit_history::PendingEdit> date_edits(std::string_view label, Image image,
                                                  std::uint64_t day_offset,
                                                  std::uint64_t year_offset, std::uint64_t base,
                                                  YearRange years, const DateInput& input);

// The calendar popup's own values, kept between frames while it is in use.
struct DatePopupState {
  std::string year_text;
  unsigned month = 1;
  std::uint16_t year = 0;
  friend bool operator==(const DatePopupState&, const DatePopupState&) = default;
};

DatePopupState popup_state_for(const DateShow& shown);

// An optional "+" and ASCII digits whose value fits 16 bits and lies in the range.
std::optional<std::uint16_t> popup_year(std::string_view text, YearRange years);

// The shown month moved by `months`; false and nothing changed when the new year is outside the
// range. The year text follows the new year.
bool move_shown_month(DatePopupState& state, int months, YearRange years);

bool can_go_back(const DatePopupState& state, YearRange years);
bool can_go_forward(const DatePopupState& state, YearRange years);

// The empty cells before the 1st in a week that starts on Monday, and the cells of the grid.
unsigned leading_cells(unsigned year, unsigned month);
unsigned grid_cells(unsigned year, unsigned month);

// A day button of the grid: "[{}]" with the hover text "Data atual" for the stored date, the
// day and "Escolher data" for every other.
std::string calendar_day_label(unsigned day, bool stored_date);
std::string_view calendar_day_hint(bool stored_date);

// "Digite um ano de {} a {}", shown while the typed year does not read.
std::string year_prompt(YearRange years);

// "{} {}": the month's name and the year.
std::string month_heading(const DatePopupState& state);

inline constexpr std::array<std::string_view, 12> kMonthNames{
    "Janeiro", "Fevereiro", "Mar\xC3\xA7o", "Abril",   "Mai",      "Junho",
    "Julho",   "Agosto",    "Setembro",     "Outubro", "Novembro", "Dezembro"};
inline constexpr std::array<std::string_view, 7> kWeekdayNames{"Seg", "Ter", "Qua", "Qui",
                                                               "Sex", "S\xC3\xA1" "b", "Dom"};

}  // namespace velquor::editors
