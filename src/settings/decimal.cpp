/*
 * Turns decimal text into doubles and floating-point values back into the shortest text that reads
 * back as the same value. Reading checks the whole text against a fixed grammar before the
 * standard parser runs, then settles results outside the range of a double. Both writers share one
 * step that splits a value into sign, digits and exponent, and differ only in where they put the
 * point and whether they may use an exponent.
 */
#include "settings/decimal.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <system_error>

namespace velquor::settings {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The shortest digits of a value and the power of ten of the first one: 6.2161 is "62161" with
// exponent 0, 0.05 is "5" with exponent -2.
struct ShortestDigits {
  bool negative = false;
  std::string digits;
  long exponent = 0;
};

// Works in the value's own type, because a float widened to double needs more digits: 0.1f gives
// "1", but the same value as a double gives "10000000149011612".
template <class Float>
ShortestDigits shortest_digits(Float value) {
  std::array<char, 64> buffer{};
  const auto written = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                     std::chars_format::scientific);
  const std::string_view text(buffer.data(), static_cast<std::size_t>(written.ptr - buffer.data()));
  ShortestDigits out;
  std::size_t i = 0;
  if (i < text.size() && text[i] == '-') {
    out.negative = true;
    ++i;
  }
  // For -0.05 the text is "-5e-02", which leaves the sign set, "5" as digits and -2 as exponent.
  for (; i < text.size() && text[i] != 'e'; ++i) {
    if (text[i] != '.') out.digits += text[i];
  }
  if (i < text.size()) {
    long exponent = 0;
    const char* first = text.data() + i + 1;
    // The standard integer reader does not take a leading plus, so it is stepped over. A minus is
    // read as part of the number.
    if (*first == '+') ++first;
    std::from_chars(first, text.data() + text.size(), exponent);
    out.exponent = exponent;
  }
  return out;
}

std::string non_finite_text(double value) {
  // Tested first, because NaN compares false with everything and would otherwise come out as
  // "inf".
  if (std::isnan(value)) return "NaN";
  return value < 0 ? "-inf" : "inf";
}

}  // namespace

std::optional<double> read_decimal(std::string_view text) {
  const std::size_t n = text.size();
  std::size_t i = 0;
  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  const std::size_t int_begin = i;
  while (i < n && is_digit(text[i])) ++i;
  const std::size_t int_end = i;
  std::size_t frac_begin = i;
  std::size_t frac_end = i;
  if (i < n && text[i] == '.') {
    frac_begin = ++i;
    while (i < n && is_digit(text[i])) ++i;
    frac_end = i;
  }
  // One digit on either side of the point is enough, so ".5" and "5." pass, while an empty text,
  // "+" and "." do not.
  if (int_begin == int_end && frac_begin == frac_end) return std::nullopt;
  // Only big enough to tell an overflow from an underflow below.
  long long exponent = 0;
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    bool exponent_negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
      exponent_negative = text[i] == '-';
      ++i;
    }
    const std::size_t digits_begin = i;
    for (; i < n && is_digit(text[i]); ++i) {
      // Growth stops once the value reaches a thousand million, so it stays below ten thousand
      // million and cannot overflow. Further digits are still consumed as part of the number.
      if (exponent < 1'000'000'000) exponent = exponent * 10 + (text[i] - '0');
    }
    if (i == digits_begin) return std::nullopt;
    if (exponent_negative) exponent = -exponent;
  }
  // Anything left over, a trailing space included, makes the whole text invalid.
  if (i != n) return std::nullopt;

  // The standard reader takes no "+"; everything else it reads as checked above.
  const char* first = text.data() + (text[0] == '+' ? 1 : 0);
  double value = 0.0;
  const auto [end, error] = std::from_chars(first, text.data() + n, value);
  if (error == std::errc::result_out_of_range) {
    // Out of range either way: the power of ten of the first non-zero digit tells which.
    long long order = exponent;
    // "1e400" gives 400 + 1 = 401, an overflow, and is refused. "0.001e-400" gives -400 - 2 =
    // -402, an underflow, and becomes zero with its sign kept.
    std::size_t at = int_begin;
    while (at < int_end && text[at] == '0') ++at;
    if (at < int_end) {
      order += static_cast<long long>(int_end - at);
    } else {
      at = frac_begin;
      while (at < frac_end && text[at] == '0') ++at;
      order -= static_cast<long long>(at - frac_begin);
    }
    if (order > 0) return std::nullopt;
    return negative ? -0.0 : 0.0;
  }
  if (error != std::errc{} || end != text.data() + n || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::string shortest_decimal_text(double value) {
  if (!std::isfinite(value)) return non_finite_text(value);
  const ShortestDigits d = shortest_digits(value);
  const long length = static_cast<long>(d.digits.size());
  // value = 0.digits x 10^point
  const long point = d.exponent + 1;
  std::string out = d.negative ? "-" : "";
  // Whole numbers up to 16 digits are padded and marked with ".0": 1e15 has one digit and point
  // 16, so 15 zeros follow. Zero takes this way too and gives "0.0".
  if (point >= length && point <= 16) {
    out += d.digits;
    out.append(static_cast<std::size_t>(point - length), '0');
    out += ".0";
  } else if (point > 0 && point <= 16) {
    // The point falls inside the digits: 123.45 has digits "12345" and point 3.
    out += d.digits.substr(0, static_cast<std::size_t>(point));
    out += '.';
    out += d.digits.substr(static_cast<std::size_t>(point));
  } else if (point > -5 && point <= 0) {
    // Small values down to 0.00001 stay plain. That one has point -4, so four zeros precede its
    // digit.
    out += "0.";
    out.append(static_cast<std::size_t>(-point), '0');
    out += d.digits;
  } else {
    // Everything else gets an exponent without padding or plus sign, such as "1e16" or "1.5e-7".
    out += d.digits[0];
    if (length > 1) {
      out += '.';
      out += d.digits.substr(1);
    }
    out += 'e';
    out += std::to_string(d.exponent);
  }
  return out;
}

std::string plain_decimal_text(float value) {
  if (!std::isfinite(value)) return non_finite_text(static_cast<double>(value));
  const ShortestDigits d = shortest_digits(value);
  const long length = static_cast<long>(d.digits.size());
  const long point = d.exponent + 1;
  std::string out = d.negative ? "-" : "";
  // Whole values get no ".0" and there is no upper limit, so 3 gives "3" and 1e20 is written with
  // all its 20 zeros.
  if (point >= length) {
    out += d.digits;
    out.append(static_cast<std::size_t>(point - length), '0');
  } else if (point > 0) {
    out += d.digits.substr(0, static_cast<std::size_t>(point));
    out += '.';
    out += d.digits.substr(static_cast<std::size_t>(point));
  } else {
    out += "0.";
    out.append(static_cast<std::size_t>(-point), '0');
    out += d.digits;
  }
  return out;
}

}  // namespace velquor::settings
