/*
 * Turns dragged or typed input into at most one edit. Typed text goes through the caller's parser
 * or the plain one, and both kinds of input are then settled: rounded to the decimals and held in
 * the range. The end of a session compares that result with the start, so an unchanged value gives
 * no edit.
 */
#include "ui/drag_core.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>

#include "core/unicode.hpp"

namespace velquor::ui {

std::optional<double> settle_value(double value, const DragSettings& settings) {
  if (!std::isfinite(value)) return std::nullopt;
  // With 1 decimal the scale is 10, so 2.34 becomes 23.4, then 23, then 2.3.
  const double scale = std::pow(10.0, std::clamp(settings.decimals, 0, 12));
  double v = std::round(value * scale) / scale;
  // A huge value can overflow when scaled; it is then kept unrounded.
  if (!std::isfinite(v)) v = value;
  // Clamped after rounding, so rounding cannot push the value past a bound. A min above max means
  // no range, which std::clamp does not accept.
  if (settings.min <= settings.max) v = std::clamp(v, settings.min, settings.max);
  return v;
}

std::string plain_number_text(double value, int decimals) {
  auto text = fmt::format("{:.{}f}", value, std::clamp(decimals, 0, 12));
  std::replace(text.begin(), text.end(), '.', ',');
  // A value that rounds to zero gets no sign.
  if (text.front() == '-' && text.find_first_of("123456789") == std::string::npos) text.erase(0, 1);
  return text;
}

std::optional<double> parse_plain_number(std::string_view text) {
  std::string s(trim_white_space(text));
  std::replace(s.begin(), s.end(), ',', '.');
  if (s.empty()) return std::nullopt;
  // std::from_chars takes a minus sign but no plus, so that one is skipped here.
  const char* first = s.data();
  if (*first == '+') ++first;
  double value = 0.0;
  const auto [end, ec] = std::from_chars(first, s.data() + s.size(), value);
  // The whole text must be read: "12abc" fails, and so does "1.234,5", which has become "1.234.5".
  // The finite test is needed because from_chars also reads "inf" and "nan".
  if (ec != std::errc{} || end != s.data() + s.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

std::string shown_text(double value, const DragSettings& settings) {
  return settings.format ? settings.format(value) : plain_number_text(value, settings.decimals);
}

std::optional<double> typed_value(std::string_view text, const DragSettings& settings) {
  const auto parsed = settings.parse ? settings.parse(text) : parse_plain_number(text);
  if (!parsed) return std::nullopt;
  return settle_value(*parsed, settings);
}

std::optional<double> finish_session(const DragSession& session, const DragSettings& settings) {
  std::optional<double> end;
  if (session.mode == DragSession::Mode::Typing) {
    // An untouched text would read back rounded to what it shows, which is not an edit.
    if (session.text == session.shown) return std::nullopt;
    end = typed_value(session.text, settings);
  } else {
    end = settle_value(session.live, settings);
  }
  if (!end || *end == session.start) return std::nullopt;
  return end;
}

}  // namespace velquor::ui
