/*
 * Draws read-only rows, each a label cell followed by its value. The integer variants turn their
 * number into text and, like value_row, hand it to value_row_text, which draws a single line. The
 * wrapped variant shares only the label cell and draws its own block.
 */
#include "editors_ui/value_rows.hpp"

#include <algorithm>

#include <fmt/format.h>
#include <imgui.h>

#include "editors_ui/field_editors.hpp"
#include "ui/look.hpp"
#include "ui/widgets.hpp"
#include "ui/zoom.hpp"

namespace velquor::editors_ui {

void value_row_text(std::string_view label, std::string_view value) {
  label_cell(label);
  ImGui::AlignTextToFramePadding();
  ui::truncated_text(value, 0.0f, true);
}

void value_row(std::string_view label, std::string value) { value_row_text(label, value); }

void value_row_u8(std::string_view label, std::uint8_t value) {
  // The formatted string is a temporary that lives until the call returns, so the view made from
  // it stays valid while the row is drawn.
  value_row_text(label, fmt::format("{}", unsigned{value}));
}

void value_row_u16(std::string_view label, std::uint16_t value) {
  value_row_text(label, fmt::format("{}", unsigned{value}));
}

void value_row_u32(std::string_view label, std::uint32_t value) {
  value_row_text(label, fmt::format("{}", value));
}

void wrapped_value_row(std::string_view label, std::string value) {
  label_cell(label);
  // At a scale of 1, with 500 left on the line the text wraps at 320; with 200 left it wraps at
  // 200.
  const float width = std::min(ImGui::GetContentRegionAvail().x, ui::scaled(320));
  // Declared before the view and kept to the end of the function, because the view may point into
  // it.
  std::string storage;
  const std::string_view shown = ui::displayable(value, storage);
  // ImGui takes the wrap position in window coordinates and not as a width, so the cursor's x is
  // added.
  ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + width);
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted(shown.data(), shown.data() + shown.size());
  ImGui::PopTextWrapPos();
}

}  // namespace velquor::editors_ui
