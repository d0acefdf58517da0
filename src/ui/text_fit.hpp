#pragma once
// One-line texts cut with an ellipsis, and the line breaks of wrapping rows. The widths come
// from a measuring function, so the rules are tested without fonts.

#include <functional>
#include <string>
#include <string_view>

namespace velquor::ui {

inline constexpr std::string_view kEllipsis = "\xE2\x80\xA6";  // …

using MeasureText = std::function<float(std::string_view)>;

struct FittedText {
  std::string text;
  bool cut = false;
};

// The text when it fits `max_width`; otherwise its longest prefix (whole characters, trailing
// blanks dropped) followed by "…" that fits, or "…" alone when nothing more does.
FittedText fit_with_ellipsis(std::string_view text, float max_width, const MeasureText& measure);

// Whether an item `width` wide still fits on the current line of a wrapping row whose line has
// `used` of `available` taken already (0 at the start of a line, where every item fits).
bool fits_on_line(float used, float spacing, float width, float available);

}  // namespace velquor::ui
