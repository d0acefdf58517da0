/*
 * Converts between numbers and the text of edit fields, with "." grouping thousands and "," before
 * decimals. The parsers strip prefixes, suffixes and white space, bring the separators into plain
 * decimal form and hand the rest to settings::read_decimal; text without a number gives nullopt.
 * Money parsing divides by the display rate, the reverse of what the formatters do through
 * money_text, so callers hold pounds on both sides. Rounding to whole units means that shown text
 * does not always parse back to the exact amount.
 */
#include "money/number_text.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <system_error>

#include <fmt/format.h>

#include "core/text.hpp"
#include "settings/decimal.hpp"

namespace velquor::money {

namespace {

constexpr std::string_view kPound = "£";
constexpr std::string_view kUnset = "Não definido";
constexpr std::string_view kWageSuffix = "/semana";

// Plain comparisons, because std::isdigit is undefined for the negative char values that UTF-8
// bytes can have.
bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

std::string_view drop_leading_pounds(std::string_view text) {
  while (text.starts_with(kPound)) text.remove_prefix(kPound.size());
  return text;
}

// Removes white space anywhere in the text, including non-ASCII spaces. A byte that does not
// decode is kept and skipped singly, so the loop always advances.
std::string without_white_space(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const auto c = decode_utf8_at(text, i);
    const std::size_t length = c ? c->length : 1;
    if (!c || !is_unicode_white_space(c->cp)) out.append(text.substr(i, length));
    i += length;
  }
  return out;
}

// True when every run of characters after a dot is three ASCII digits: the dots group thousands.
bool dots_group_thousands(std::string_view text) {
  // The part before the first dot is not checked: "1.234.567" is judged by "234" and "567" and
  // passes, while "1.5" fails on its one-digit run.
  std::size_t dot = text.find('.');
  while (dot != std::string_view::npos) {
    const std::size_t next = text.find('.', dot + 1);
    const std::size_t end = next == std::string_view::npos ? text.size() : next;
    const std::string_view run = text.substr(dot + 1, end - dot - 1);
    if (run.size() != 3 || !std::all_of(run.begin(), run.end(), is_ascii_digit)) return false;
    dot = next;
  }
  return true;
}

std::string with_wage_suffix(std::string_view label, std::string text) {
  if (is_wage_key(label)) text += kWageSuffix;
  return text;
}

std::string non_finite_text(double value) {
  if (std::isnan(value)) return "NaN";
  return value < 0 ? "-inf" : "inf";
}

}  // namespace

// A comma settles that dots are grouping: "1.234,5" becomes 1234.5. Without a comma the dots
// decide by their runs, so "1.234" is 1234 but "1.5" stays one and a half.
std::optional<double> parse_number_text(std::string_view text) {
  std::string number = without_white_space(drop_leading_pounds(trim_white_space(text)));
  if (number.empty()) return std::nullopt;
  if (number.find(',') != std::string::npos) {
    // Dots must go before the comma turns into one, or the new decimal point would be erased with
    // them.
    std::erase(number, '.');
    std::replace(number.begin(), number.end(), ',', '.');
  } else if (number.find('.') != std::string::npos && dots_group_thousands(number)) {
    std::erase(number, '.');
  }
  return settings::read_decimal(number);
}

std::optional<double> parse_money_text(std::string_view text, const DisplayCurrency& shown) {
  std::string_view number = trim_white_space(text);
  const std::size_t first = number.find_first_of("0123456789-,");
  if (first == std::string_view::npos) return std::nullopt;
  number.remove_prefix(first);
  const std::size_t last = number.find_last_of("0123456789");
  // A lone "-" or "," has no digit, and the empty text makes parse_number_text return nullopt.
  number = last == std::string_view::npos ? std::string_view() : number.substr(0, last + 1);
  const auto value = parse_number_text(number);
  if (!value) return std::nullopt;
  // A huge number over a tiny rate would give no finite amount.
  const double pounds = *value / shown.rate;
  if (!std::isfinite(pounds)) return std::nullopt;
  return pounds;
}

std::optional<double> parse_money_text(std::string_view text) {
  return parse_money_text(text, display_currency());
}

std::string decimal_text(double value, std::uint16_t decimals) {
  if (!std::isfinite(value)) return non_finite_text(value);
  // The standard writer rounds the exact binary value, ties to even, and writes every decimal
  // asked for (fmt stops after the 767 that a double can hold).
  std::string fixed(std::numeric_limits<double>::max_exponent10 + 2 + std::size_t{decimals}, '\0');
  // The buffer cannot run out: the largest double has 309 integer digits, and the size adds room
  // for the point and the decimals asked for. The sign is left out here and decided below.
  const auto written = std::to_chars(fixed.data(), fixed.data() + fixed.size(), std::fabs(value),
                                     std::chars_format::fixed, decimals);
  fixed.resize(static_cast<std::size_t>(written.ptr - fixed.data()));
  const std::size_t point = fixed.find('.');
  // The minus is kept only if a nonzero digit survives rounding: -0.04 with one decimal is "0,0",
  // while -1234.56 is "-1.234,6".
  const bool signed_text = value < 0 && fixed.find_first_of("123456789") != std::string::npos;
  std::string out = signed_text ? "-" : "";
  out += group_digits(std::string_view(fixed).substr(0, point));
  if (point != std::string::npos) {
    out += ',';
    out += std::string_view(fixed).substr(point + 1);
  }
  return out;
}

// Matches a fragment anywhere in the label. The keys are written in lower case because the label
// is lowered before the search.
bool is_wage_key(std::string_view label) {
  const std::string lower = to_lower_ascii(label);
  for (const std::string_view key : {"wage", "salári", "salarial", "(p/w)", "semanal"}) {
    if (lower.find(key) != std::string::npos) return true;
  }
  return false;
}

std::string field_money_text_f32(std::string_view label, float value) {
  std::string text = settings::plain_decimal_text(value);
  // A whole number within the signed 64-bit range is money; anything else shows as written.
  std::int64_t whole = 0;
  const char* end = text.data() + text.size();
  const bool digits_only =
      !text.empty() && text.find_first_not_of("-0123456789") == std::string::npos;
  const auto [stop, error] = std::from_chars(text.data(), end, whole);
  // The parse must use up the whole text, so a minus in the middle or a number beyond 64 bits
  // leaves the text as it was.
  if (digits_only && error == std::errc{} && stop == end) {
    text = money_text(static_cast<double>(whole));
  }
  return with_wage_suffix(label, std::move(text));
}

std::string field_money_text_u32(std::string_view label, std::uint32_t value) {
  return with_wage_suffix(label, money_text(static_cast<double>(value)));
}

std::string field_money_text_opt(std::string_view label, std::int32_t value, bool unset_allowed) {
  // -1 stands for "unset" only where the field allows it; elsewhere it is shown as an ordinary
  // negative amount.
  if (unset_allowed && value == -1) return std::string(kUnset);
  return with_wage_suffix(label, money_text(static_cast<double>(value)));
}

std::string format_grouped(double value) {
  // Toward zero; not-a-number gives 0 and beyond the range the nearest limit.
  std::int64_t whole = 0;
  if (!std::isnan(value)) {
    // Fractions are cut, not rounded as in money_text: 1234.9 gives "1.234" and -0.5 gives "0".
    const double truncated = std::trunc(value);
    if (truncated >= 0x1p63) {
      whole = std::numeric_limits<std::int64_t>::max();
    } else if (truncated < -0x1p63) {
      whole = std::numeric_limits<std::int64_t>::min();
    } else {
      whole = static_cast<std::int64_t>(truncated);
    }
  }
  return group_thousands(whole);
}

std::string format_money(double value) { return money_text(value); }

// Any negative value is shown as unset, not just the -1 that parse_unset_money returns.
std::string format_unset_money(double value) {
  return value < 0 ? std::string(kUnset) : money_text(value);
}

std::string format_none_zero(double value) {
  return value == 0 ? std::string("Nenhum") : fmt::format("{:.0f}", value);
}

std::string format_metres(double value) { return fmt::format("{} m", decimal_text(value, 1)); }

// Keeps two decimals of the converted amount, where money_text rounds to whole units.
std::string format_money_value(double value) {
  const DisplayCurrency shown = display_currency();
  std::string out(currency_prefix(shown.currency));
  out += decimal_text(value * shown.rate, 2);
  return out;
}

std::string format_money_or_number(bool is_money, double value) {
  return is_money ? money_text(value) : format_grouped(value);
}

// Accepts what format_metres writes: "105,0 m" loses its "m", and parse_number_text drops the
// space left behind.
std::optional<double> parse_metres(std::string_view text) {
  std::string_view length = trim_white_space(text);
  while (length.ends_with('m')) length.remove_suffix(1);
  return parse_number_text(length);
}

std::optional<double> parse_money_or_number(bool is_money, std::string_view text) {
  return is_money ? parse_money_text(text) : parse_number_text(text);
}

std::optional<double> parse_unset_money(bool unset_allowed, std::string_view text) {
  const std::string_view rest = trim_white_space(drop_leading_pounds(trim_white_space(text)));
  // Empty text, a bare "£" or the unset label in any ASCII case gives -1, the value
  // field_money_text_opt shows as unset. Where unset is not allowed, the same texts reach
  // parse_money_text and give nullopt for want of a digit.
  if (unset_allowed && (rest.empty() || to_lower_ascii(rest) == to_lower_ascii(kUnset))) {
    return -1.0;
  }
  return parse_money_text(rest);
}

}  // namespace velquor::money
