#pragma once
// The texts of numbers and money in the profile pages and field editors, and the readers of
// typed text. Shown numbers use "." between thousands and "," before decimals; typed numbers
// may be written the Brazilian way (1.234,56) or the English way (1234.56). Readers never fail
// loudly: text they cannot read gives none. They take finite numbers only.

#include <concepts>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "core/unicode.hpp"
#include "money/money.hpp"

namespace velquor::money {

// A typed number: white space anywhere and leading "£" ignored; with a "," every "." groups
// thousands and "," is the decimal point; without one, dots group thousands only when each run
// of characters after a dot is exactly three digits ("1.234" is 1234, "1.5" is 1.5).
std::optional<double> parse_number_text(std::string_view text);

// A typed amount in the display currency, in pounds: whatever comes before the first digit, "-"
// or "," (a currency prefix) and after the last digit (a suffix) is dropped.
std::optional<double> parse_money_text(std::string_view text);
std::optional<double> parse_money_text(std::string_view text, const DisplayCurrency& shown);

// The value with exactly `decimals` decimals (correctly rounded, ties to even), "." between
// thousands and "," before the decimals: 1234.5 with 2 gives "1.234,50". A negative value that
// rounds to zero has no sign. "NaN", "inf" and "-inf" for the values without digits.
std::string decimal_text(double value, std::uint16_t decimals);

// A label that names a wage: its ASCII-lower-cased text holds "wage", "salári", "salarial",
// "(p/w)" or "semanal".
bool is_wage_key(std::string_view label);

// The texts of money fields in change descriptions and rows; a wage label gets "/semana".
// A 32-bit float that is not a whole number is shown as its own decimal text, without currency.
std::string field_money_text_f32(std::string_view label, float value);
std::string field_money_text_u32(std::string_view label, std::uint32_t value);
// "Não definido" for -1 when the field may be unset.
std::string field_money_text_opt(std::string_view label, std::int32_t value, bool unset_allowed);

// Formatters of the drag values, each paired with the parser named beside it.
std::string format_grouped(double value);       // parse_number_text
std::string format_money(double value);         // parse_money_text
std::string format_unset_money(double value);   // parse_unset_money
std::string format_none_zero(double value);     // the toolkit's own reader
std::string format_metres(double value);        // parse_metres
std::string format_money_value(double value);   // parse_money_text
std::string format_money_or_number(bool is_money, double value);  // parse_money_or_number

// A length such as "105,5 m": trailing "m" dropped.
std::optional<double> parse_metres(std::string_view text);
std::optional<double> parse_money_or_number(bool is_money, std::string_view text);
// -1 for an empty text or "Não definido" (ASCII letters in any case) when the field may be
// unset; otherwise a typed amount. Leading "£" is dropped first.
std::optional<double> parse_unset_money(bool unset_allowed, std::string_view text);

// The value a drag value's typed text stands for. A text that is still the one the formatter
// showed for `current` gives `current` itself: the shown text is rounded (whole units of the
// display currency), so reading it back could give another value, and an edit nobody made.
template <class Format, class Parse>
std::optional<double> value_of_typed_text(std::string_view typed, double current, Format&& format,
                                          Parse&& parse) {
  if (trim_white_space(typed) == trim_white_space(format(current))) return current;
  return parse(typed);
}

// A number read for an integer field: rounded halves away from zero and limited to lo..hi;
// none for a value that is not finite.
template <std::integral Int>
std::optional<Int> whole_number_in(double value, Int lo, Int hi) {
  if (!std::isfinite(value)) return std::nullopt;
  const double rounded = std::round(value);
  // Compared as doubles before converting: a float beyond the integer's range converts to
  // nothing defined.
  if (rounded <= static_cast<double>(lo)) return lo;
  if (rounded >= static_cast<double>(hi)) return hi;
  return static_cast<Int>(rounded);
}

}  // namespace velquor::money
