/*
 * Lets code written against profile::Painter draw into an ImGui draw list. The painter holds
 * nothing but the list pointer, so one can be made cheaply wherever a list is at hand.
 */
#pragma once
// The pitch and shirt painter on a toolkit draw list. Text sizes follow the zoom like the fonts.

#include <imgui.h>

#include "profile/painter.hpp"

namespace velquor::profile_ui {

class ImGuiPainter final : public profile::Painter {
 public:
  explicit ImGuiPainter(ImDrawList* list) : list_(list) {}
  void fill_rect(profile::Rect rect, Rgba colour, float rounding) override;
  void stroke_rect(profile::Rect rect, Rgba colour, float thickness) override;
  void stroke_circle(profile::Point centre, float radius, Rgba colour, float thickness) override;
  void fill_circle(profile::Point centre, float radius, Rgba colour) override;
  void segment(profile::Point from, profile::Point to, Rgba colour, float thickness) override;
  void fill_convex(std::span<const profile::Point> points, Rgba colour) override;
  void stroke_closed(std::span<const profile::Point> points, Rgba colour, float thickness) override;
  // Uses the current ImGui font and not the list, so it needs a running ImGui frame.
  profile::Point text_size(std::string_view text, float size) override;
  void text(profile::Point top_left, std::string_view text, float size, Rgba colour) override;

 private:
  // Not owned. The drawing methods use it without a null test, so it must be valid for as long as
  // the painter draws.
  ImDrawList* list_;
};

}  // namespace velquor::profile_ui
