/*
 * Small drawing helpers for the profile pages: a drag field, a tooltip, a heading, cut text,
 * vertical space and a fixed-width cell. They draw at the current ImGui cursor and keep no state
 * of their own between calls.
 */
#include "profile_pages_ui/parts.hpp"

#include <imgui.h>
#include <string>

#include "ui/look.hpp"
#include "ui/text_fit.hpp"
#include "ui/widgets.hpp"
#include "ui/zoom.hpp"

namespace velquor::profile_pages_ui::detail {

// Gives a value only when the field is enabled; a disabled one is still drawn but returns nullopt,
// so callers see no edit from it.
std::optional<double> drag(std::string_view id, double value, const ui::DragSettings& settings,
                           bool enabled, std::optional<Rgba> text_colour) {
  if (text_colour) ImGui::PushStyleColor(ImGuiCol_Text, ui::to_imvec4(*text_colour));
  ImGui::BeginDisabled(!enabled);
  const auto changed = ui::drag_value(id, value, settings);
  ImGui::EndDisabled();
  if (text_colour) ImGui::PopStyleColor();
  if (!enabled) return std::nullopt;
  return changed;
}

// Tests the last item submitted, so call it directly after the item it explains.
void hover_text(std::string_view text) {
  if (!ImGui::IsItemHovered()) return;
  ImGui::BeginTooltip();
  ImGui::PushTextWrapPos(ui::scaled(420.0f));
  std::string storage;
  const std::string_view shown = ui::displayable(text, storage);
  ImGui::TextUnformatted(shown.data(), shown.data() + shown.size());
  ImGui::PopTextWrapPos();
  ImGui::EndTooltip();
}

void heading(std::string_view text) { ui::label(text, ui::LabelStyle::Strong); }

// The width is used as given, so callers scale it first, unlike cell, which scales its own. The
// tooltip belongs to the text just drawn.
void cut_text(std::string_view text, float width, std::string_view hover) {
  std::string storage;
  const std::string shown(ui::displayable(text, storage));
  const auto fitted = ui::fit_with_ellipsis(shown, width, [](std::string_view t) {
    return ImGui::CalcTextSize(t.data(), t.data() + t.size()).x;
  });
  ImGui::TextUnformatted(fitted.text.data(), fitted.text.data() + fitted.text.size());
  hover_text(hover);
}

void space(float points) { ImGui::Dummy(ImVec2(0.0f, ui::scaled(points))); }

void cell(std::string_view text, float width, std::optional<Rgba> colour) {
  // Saved before the text is drawn, so the next cell starts at x + w plus the item spacing,
  // whatever the text's length.
  const float x = ImGui::GetCursorPosX();
  const float w = ui::scaled(width);
  ImGui::AlignTextToFramePadding();
  if (colour) ImGui::PushStyleColor(ImGuiCol_Text, ui::to_imvec4(*colour));
  ui::truncated_text(text, w);
  if (colour) ImGui::PopStyleColor();
  ImGui::SameLine(x + w, ImGui::GetStyle().ItemSpacing.x);
}

}  // namespace velquor::profile_pages_ui::detail
