#include "ui/text_fit.hpp"

#include <vector>

#include "core/unicode.hpp"

namespace velquor::ui {

FittedText fit_with_ellipsis(std::string_view text, float max_width, const MeasureText& measure) {
  if (measure(text) <= max_width) return {std::string(text), false};
  // Character boundaries; a broken byte counts as a character of its own.
  std::vector<std::size_t> ends;
  for (std::size_t at = 0; at < text.size();) {
    const auto c = decode_utf8_at(text, at);
    at += c ? c->length : 1;
    ends.push_back(at);
  }
  // Widths grow with the prefix, so the longest fitting prefix is found by halving.
  std::size_t lo = 0;
  std::size_t hi = ends.size();  // prefix of ends[k-1] bytes for k characters
  std::string candidate;
  while (lo < hi) {
    const std::size_t mid = (lo + hi + 1) / 2;
    candidate.assign(text.substr(0, ends[mid - 1]));
    candidate.append(kEllipsis);
    if (measure(candidate) <= max_width) {
      lo = mid;
    } else {
      hi = mid - 1;
    }
  }
  std::string_view kept = lo == 0 ? std::string_view{} : text.substr(0, ends[lo - 1]);
  while (!kept.empty() && (kept.back() == ' ' || kept.back() == '\t')) kept.remove_suffix(1);
  std::string out(kept);
  out.append(kEllipsis);
  return {std::move(out), true};
}

bool fits_on_line(float used, float spacing, float width, float available) {
  if (used <= 0.0f) return true;
  return used + spacing + width <= available;
}

}  // namespace velquor::ui
