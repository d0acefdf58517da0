#pragma once
// Pieces shared by the editors' drawing. Only the editors' own sources include this.

#include <optional>
#include <string_view>

#include <imgui.h>

#include "core/colour.hpp"
#include "shell/ui_store.hpp"
#include "ui/drag_core.hpp"

namespace velquor::editors_ui::detail {

inline constexpr float kLabelWidth = 130.0f;
inline constexpr float kCellHeight = 22.0f;

// A text in a cell `width` points wide, cut with an ellipsis; the line goes on after it.
void text_cell(std::string_view text, float width, std::optional<Rgba> colour,
               bool hover_always = false);

// The settings of a plain drag value: its range, speed and width in points.
ui::DragSettings drag_settings(double min, double max, double speed, float width);

// The drag value drawn enabled or not; what a disabled widget reports is dropped.
std::optional<double> drag(std::string_view id, double value,
                           const ui::DragSettings& settings, bool enabled,
                           std::optional<Rgba> text_colour = std::nullopt);

}  // namespace velquor::editors_ui::detail
