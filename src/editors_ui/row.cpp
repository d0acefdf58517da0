/*
 * Draws the label and value cells that make up an editor row in ImGui, each cell leaving the
 * cursor on the same line so the next widget continues the row. Both label_cell and
 * read_only_value go through text_cell, which pads short text to a scaled width; read_only_value
 * then ends the line itself. The drag wrapper adds a disabled state and an optional text colour
 * around ui::drag_value. The answer of editing_enabled depends on the disabled region open at the
 * moment of the call, so ask it inside the region that will hold the widget.
 */
#include "editors_ui/row.hpp"

#include <algorithm>

#include <imgui_internal.h>

#include "editors/colours.hpp"
#include "editors_ui/field_editors.hpp"
#include "ui/look.hpp"
#include "ui/widgets.hpp"
#include "ui/zoom.hpp"

namespace velquor::editors_ui {

bool editing_enabled(const shell::UiStore& ui) {
  // ImGui keeps the state of the enclosing BeginDisabled in this internal flag, hence
  // imgui_internal.h; a live ImGui context is required, as the pointer is followed unchecked.
  const bool region_enabled = (GImGui->CurrentItemFlags & ImGuiItemFlags_Disabled) == 0;
  // Read by its fixed id and type, as the shell stores it each frame; nothing stored: not allowed.
  return region_enabled && ui.get<bool>(shell::kEditingAllowedEntry).value_or(false);
}

namespace detail {

void text_cell(std::string_view text, float width, std::optional<Rgba> colour,
               bool hover_always) {
  const float cell = ui::scaled(width);
  const float start = ImGui::GetCursorScreenPos().x;
  ImGui::AlignTextToFramePadding();
  if (colour) ImGui::PushStyleColor(ImGuiCol_Text, ui::to_imvec4(*colour));
  ui::truncated_text(text, cell, hover_always);
  if (colour) ImGui::PopStyleColor();
  // Zero spacing keeps the style's item gap out of the width measured next.
  ImGui::SameLine(0.0f, 0.0f);
  // Pad to the cell's width so what follows starts at the same place in every row.
  const float used = ImGui::GetCursorScreenPos().x - start;
  // At a scale of 1, text using 90 of a 130 point cell gets a filler 40 wide; text that already
  // fills the cell gets none.
  if (used < cell) {
    ImGui::Dummy(ImVec2(cell - used, ui::scaled(kCellHeight)));
    ImGui::SameLine(0.0f, 0.0f);
  }
  // This second call replaces the zero spacing with the style's default gap before the next item.
  ImGui::SameLine();
}

ui::DragSettings drag_settings(double min, double max, double speed, float width) {
  ui::DragSettings s;
  s.min = min;
  s.max = max;
  s.speed = speed;
  s.width = width;
  return s;
}

std::optional<double> drag(std::string_view id, double value,
                           const ui::DragSettings& settings, bool enabled,
                           std::optional<Rgba> text_colour) {
  ImGui::BeginDisabled(!enabled);
  if (text_colour) ImGui::PushStyleColor(ImGuiCol_Text, ui::to_imvec4(*text_colour));
  auto result = ui::drag_value(id, value, settings);
  if (text_colour) ImGui::PopStyleColor();
  ImGui::EndDisabled();
  if (!enabled) return std::nullopt;
  return result;
}

}  // namespace detail

void label_cell(std::string_view label, bool grey) {
  detail::text_cell(label, detail::kLabelWidth,
                    grey ? std::optional<Rgba>(editors::kReadOnlyGrey) : std::nullopt);
}

void read_only_value(std::string_view label, std::string_view text, float width) {
  label_cell(label, true);
  // A width below 44 is raised to 44, so 30 gives 44 and 60 stays 60.
  detail::text_cell(text, std::max(width, 44.0f), editors::kReadOnlyGrey);
  // The cell leaves the cursor on its own line, so the row has to be closed here.
  ImGui::NewLine();
}

}  // namespace velquor::editors_ui
