#pragma once
// The rules of the drag value, apart from its drawing: the range, the typed text read through
// the caller's parser, and the one edit a drag or a typed text gives when it ends.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace velquor::ui {

using DragFormatter = std::function<std::string(double)>;
using DragParser = std::function<std::optional<double>(std::string_view)>;

struct DragSettings {
  double min = 0.0;
  double max = 0.0;
  double speed = 1.0;    // change per point of pointer movement
  int decimals = 0;      // at most this many while dragging; 0 for whole numbers
  float width = 50.0f;   // in points
  DragFormatter format;  // none: the value with its decimals, "," as the decimal point
  DragParser parse;      // none: a plain number, "." or "," as the decimal point
};

// The value held in the range and rounded to its settings' decimals; none for NaN or infinity.
std::optional<double> settle_value(double value, const DragSettings& settings);

// The text shown for a value: its settings' formatter, else the value with its decimals.
std::string shown_text(double value, const DragSettings& settings);

// A typed text read through its settings' parser and settled; none when it does not read.
std::optional<double> typed_value(std::string_view text, const DragSettings& settings);

// The toolkit's own pair, used when the settings have none.
std::string plain_number_text(double value, int decimals);
std::optional<double> parse_plain_number(std::string_view text);

// One interaction with a drag value, from its start to its end.
struct DragSession {
  enum class Mode { Dragging, Typing };
  Mode mode = Mode::Dragging;
  double start = 0.0;  // the value when it began
  double live = 0.0;   // what is shown while it lasts
  std::string text;    // the typed text (Typing)
  std::string shown;   // the text the field opened with (Typing)
};

// The edit a session gives when it ends: the final value, none when it equals the start (or a
// typed text that does not read, or the text the field opened with, left as it was).
std::optional<double> finish_session(const DragSession& session, const DragSettings& settings);

}  // namespace velquor::ui
