#pragma once
// Small drawing pieces the pages of this folder share. Only this folder includes it.

#include <optional>
#include <string_view>

#include "core/colour.hpp"
#include "shell/ui_store.hpp"
#include "ui/drag_core.hpp"

namespace velquor::profile_pages_ui::detail {

// A drag value, disabled unless `enabled`; a disabled one reports nothing.
std::optional<double> drag(std::string_view id, double value, const ui::DragSettings& settings,
                           bool enabled, std::optional<Rgba> text_colour = std::nullopt);

// Shows `text` as hover text of the last item.
void hover_text(std::string_view text);
void heading(std::string_view text);
// The text on one line within `width` points, cut with an ellipsis, with `hover` as its only
// hover text.
void cut_text(std::string_view text, float width, std::string_view hover);
void space(float points);
// A text cell of `width` × 22 points; the line goes on after it.
void cell(std::string_view text, float width, std::optional<Rgba> colour = std::nullopt);

}  // namespace velquor::profile_pages_ui::detail
