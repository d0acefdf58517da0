/*
 * Turns a date stored as two words of a record into day, month and year, and turns the user's
 * choice back into edits. date_show reads and checks the words; date_edits runs it again on the
 * image, so a date shown as read-only is not edited. Both rely on the month-length helpers, which
 * must agree on leap years or a date would not survive the round trip. The calendar functions work
 * on a DatePopupState alone and touch no record.
 */
#include "editors/date.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "edit_history/change_description.hpp"
#include "fields/game_date.hpp"
#include "money/number_text.hpp"

namespace velquor::editors {

namespace {

// February has its common-year length here; days_in_month puts 29 in its place for a leap year
// before it reaches the table.
constexpr std::array<unsigned, 12> kMonthDays{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

}  // namespace

// A month outside 1 to 12 gives 0, which also keeps the table index in bounds.
unsigned days_in_month(unsigned month, unsigned year) {
  if (month < 1 || month > 12) return 0;
  if (month == 2 && fields::is_leap_year(year)) return 29;
  return kMonthDays[month - 1];
}

// For March 2024 this adds 31 and 29 and gives 60. A month above 12 gives the length of the whole
// year.
unsigned days_before_month(unsigned month, unsigned year) {
  unsigned days = 0;
  for (unsigned m = 1; m < month && m <= 12; ++m) days += days_in_month(m, year);
  return days;
}

// Takes month lengths off until the rest fits: day 65 of 2024 leaves 34 after January and 5 after
// February, so it is 5 March. A day past the end of the year comes back as month 12 with the
// leftover days, so date_show checks the range first.
DayMonth day_month_of(unsigned day_of_year, unsigned year) {
  unsigned rest = day_of_year;
  for (unsigned m = 1; m <= 12; ++m) {
    const unsigned length = days_in_month(m, year);
    if (rest <= length) return DayMonth{rest, m};
    rest -= length;
  }
  return DayMonth{rest, 12};
}

std::string date_text(unsigned day, unsigned month, unsigned year) {
  return fmt::format("{:02}/{:02}/{}", day, month, year);
}

DateShow date_show(ByteView image, std::uint64_t day_offset, std::uint64_t year_offset,
                   YearRange years) {
  const auto day_word = read_value(image, day_offset, 2);
  const auto year = read_value(image, year_offset, 2);
  if (!day_word || !year) return {};
  // The raw words are filled in before the range check, so a read-only result still carries them,
  // while its day and month stay 0.
  DateShow shown;
  shown.drawn = true;
  shown.day_word = static_cast<std::uint16_t>(*day_word);
  shown.year = static_cast<std::uint16_t>(*year);
  const unsigned d = *day_word & 0x1FFu;
  if (*year < years.min || *year > years.max || d == 0 || d > fields::days_in_year(*year)) {
    shown.read_only = fmt::format("doy={} year={}", d, *year);
    return shown;
  }
  const DayMonth dm = day_month_of(d, *year);
  shown.day = dm.day;
  shown.month = dm.month;
  return shown;
}

std::string date_group_key(std::uint64_t base, std::uint64_t day_offset) {
  return fmt::format("date:{:x}:{}", base, day_offset);
}

std::vector<edit_history::PendingEdit> date_edits(std::string_view label, Image image,
                                                  std::uint64_t day_offset,
                                                  std::uint64_t year_offset, std::uint64_t base,
                                                  YearRange years, const DateInput& input) {
  std::vector<edit_history::PendingEdit> edits;
  const DateShow old = date_show(image, day_offset, year_offset, years);
  if (!old.drawn || old.read_only) return edits;
  const auto y = money::whole_number_in<std::uint16_t>(input.year, years.min, years.max);
  const auto m = money::whole_number_in<unsigned>(input.month, 1, 12);
  const auto day_in = money::whole_number_in<unsigned>(input.day, 1, 31);
  if (!y || !m || !day_in) return edits;
  // A day the month lacks becomes its last day: 31 April 2024 turns into the 30th, which is day 91
  // + 30 = 121 of the year.
  const unsigned day = std::min({*day_in, days_in_month(*m, *y), 31u});
  const unsigned doy = days_before_month(*m, *y) + day;
  // Only the low 9 bits are replaced. With the stored word 0x0241 (day 65), day 121 gives 0x0279,
  // and the 0x0200 bit survives.
  const auto new_word = static_cast<std::uint16_t>((doy & 0x1FFu) | (old.day_word & 0xFE00u));

  const edit_history::ActionGroup group = edit_history::action_group_texts(
      date_group_key(base, day_offset), label, date_text(old.day, old.month, old.year),
      date_text(day, *m, *y));
  // The words are compared, not the day and month: moving 5 March from 2024 to 2023 changes day 65
  // to 64, so a new year alone can need both edits.
  if (new_word != old.day_word) {
    const std::string day_label = fmt::format("{} dia", label);
    const std::string before = fmt::format("{}/{}", old.day, old.month);
    const std::string after = fmt::format("{}/{}", day, *m);
    auto edit = write_edit(image, day_offset, value_bytes(old.day_word, 2),
                           value_bytes(new_word, 2), base + day_offset, day_label, before, after);
    if (edit) {
      edit->change->group = group;
      edits.push_back(std::move(*edit));
    }
  }
  if (*y != old.year) {
    const std::string year_label = fmt::format("{} ano", label);
    auto edit = write_edit(image, year_offset, value_bytes(old.year, 2), value_bytes(*y, 2),
                           base + year_offset, year_label, fmt::format("{}", old.year),
                           fmt::format("{}", *y));
    if (edit) {
      edit->change->group = group;
      edits.push_back(std::move(*edit));
    }
  }
  return edits;
}

// A read-only date has month 0, so the popup opens it on January; its year is taken as stored,
// even outside the editor's range.
DatePopupState popup_state_for(const DateShow& shown) {
  return DatePopupState{fmt::format("{}", shown.year), shown.month == 0 ? 1 : shown.month,
                        shown.year};
}

std::optional<std::uint16_t> popup_year(std::string_view text, YearRange years) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint32_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint32_t>(c - '0');
    // Checked after each digit, so the value is at most 65535 before it is multiplied by 10 and a
    // long text cannot overflow 32 bits.
    if (value > 0xFFFF) return std::nullopt;
  }
  if (value < years.min || value > years.max) return std::nullopt;
  return static_cast<std::uint16_t>(value);
}

bool move_shown_month(DatePopupState& state, int months, YearRange years) {
  // Counts months from year 0, so steps cross year ends: January 2024 minus one is 24287, which
  // splits into year 2023 and month index 11, December.
  const long long t = static_cast<long long>(state.month) - 1 +
                      static_cast<long long>(state.year) * 12 + months;
  long long year = t / 12;
  long long month0 = t % 12;
  // Division truncates toward zero, so a negative total leaves a negative remainder; this brings
  // the index back to 0 to 11 and takes the year down by one.
  if (month0 < 0) {
    month0 += 12;
    year -= 1;
  }
  if (year < years.min || year > years.max) return false;
  state.year = static_cast<std::uint16_t>(year);
  state.month = static_cast<unsigned>(month0) + 1;
  state.year_text = fmt::format("{}", state.year);
  return true;
}

bool can_go_back(const DatePopupState& state, YearRange years) {
  return state.year > years.min || state.month > 1;
}

bool can_go_forward(const DatePopupState& state, YearRange years) {
  return state.year < years.max || state.month < 12;
}

// January and February count with the previous year, so a leap day takes effect from March on. The
// sum gives the weekday with Sunday as 0, and the last line shifts it to Monday as 0. For March
// 2024 the sum is 2518, w is 5 (Friday), and 4 cells stay empty.
unsigned leading_cells(unsigned year, unsigned month) {
  static constexpr std::array<unsigned, 12> kOffsets{0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  if (month < 1 || month > 12) return 0;
  const unsigned y = month <= 2 ? year - 1 : year;
  const unsigned w = (y + y / 4 - y / 100 + y / 400 + kOffsets[month - 1] + 1) % 7;
  return (w + 6) % 7;
}

unsigned grid_cells(unsigned year, unsigned month) {
  const unsigned used = leading_cells(year, month) + days_in_month(month, year);
  // Rounds up to whole weeks: September 2024 uses 6 + 30 = 36 cells and gets 42.
  return 7 * ((used + 6) / 7);
}

std::string calendar_day_label(unsigned day, bool stored_date) {
  return stored_date ? fmt::format("[{}]", day) : fmt::format("{}", day);
}

std::string_view calendar_day_hint(bool stored_date) {
  return stored_date ? "Data atual" : "Escolher data";
}

std::string year_prompt(YearRange years) {
  return fmt::format("Digite um ano de {} a {}", years.min, years.max);
}

std::string month_heading(const DatePopupState& state) {
  const unsigned m = state.month >= 1 && state.month <= 12 ? state.month : 1;
  return fmt::format("{} {}", kMonthNames[m - 1], state.year);
}

}  // namespace velquor::editors
