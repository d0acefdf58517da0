#pragma once
// The widgets the toolkit lacks: the drag value with our own texts, the spinner, a one-line
// text cut with an ellipsis, wrapping rows, and the four label styles.

#include <optional>
#include <string_view>

#include "ui/drag_core.hpp"

namespace velquor::ui {

// A number changed by dragging (settings.speed per point) or by clicking it and typing. While it is
// dragged or typed it shows the live value; the caller's value stays until the interaction ends,
// and the new value is returned once, in the frame the drag ends or the typed text is committed
// (Enter, or the field losing the keyboard), and only when it differs. Escape and a text that
// does not read change nothing. `id` is the widget's id within the current scope.
std::optional<double> drag_value(std::string_view id, double value, const DragSettings& settings);

// Whether some drag value is being dragged or typed in (callable between frames).
bool any_drag_value_active();

// A turning arc `size` points across; keeps frames coming while it is shown.
void spinner(float size = 16.0f);

// The text on one line within `width` points (the rest of the line when 0 or less), cut with an
// ellipsis when it is longer; the whole text shows as hover text when cut, or always when
// `hover_always`.
void truncated_text(std::string_view text, float width = 0.0f, bool hover_always = false);

// The text as hover text of the item just drawn, wrapped at 480 points; `when_disabled`: also
// while the item is disabled.
void hover_text(std::string_view text, bool when_disabled = false);

enum class LabelStyle { Plain, Strong, Weak, Heading, Warning, Error };
void label(std::string_view text, LabelStyle style = LabelStyle::Plain);

// A horizontal row whose items move to a new line when the width runs out. Call `item` with
// the width of each item before drawing it.
class WrapRow {
 public:
  WrapRow();
  void item(float width);

 private:
  float start_x_;
  float right_;
  bool first_ = true;
};

}  // namespace velquor::ui
