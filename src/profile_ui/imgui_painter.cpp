/*
 * Draws the painter's shapes and texts on an ImGui draw list. Each shape call converts its points
 * and colour and adds one primitive straight away, so later calls lie over earlier ones. Positions
 * and radii are passed on as given; only text sizes are scaled by the zoom. text_size and text
 * prepare the string and the size in the same way, and must go on doing so, or measured and drawn
 * texts would no longer match.
 */
#include "profile_ui/imgui_painter.hpp"

#include <string>
#include <vector>

#include "ui/look.hpp"
#include "ui/zoom.hpp"

namespace velquor::profile_ui {
namespace {

ImVec2 v(profile::Point p) { return ImVec2(p.x, p.y); }

// The copy only has to live until the draw call returns, as ImGui turns the points into its own
// vertices there.
std::vector<ImVec2> points_of(std::span<const profile::Point> points) {
  std::vector<ImVec2> out;
  out.reserve(points.size());
  for (const profile::Point p : points) out.push_back(v(p));
  return out;
}

}  // namespace

void ImGuiPainter::fill_rect(profile::Rect rect, Rgba colour, float rounding) {
  list_->AddRectFilled(v(rect.min), v(rect.max), ui::to_imu32(colour), rounding);
}

void ImGuiPainter::stroke_rect(profile::Rect rect, Rgba colour, float thickness) {
  // The toolkit centres a stroke on the edge; move it inwards by half its width.
  const float h = thickness / 2.0f;
  // A rectangle from (10, 10) to (50, 30) with thickness 2 is passed on as (11, 11) to (49, 29).
  list_->AddRect(ImVec2(rect.min.x + h, rect.min.y + h), ImVec2(rect.max.x - h, rect.max.y - h),
                 ui::to_imu32(colour), 0.0f, 0, thickness);
}

void ImGuiPainter::stroke_circle(profile::Point centre, float radius, Rgba colour,
                                 float thickness) {
  // The segment count 0 lets ImGui choose one to suit the radius.
  list_->AddCircle(v(centre), radius, ui::to_imu32(colour), 0, thickness);
}

void ImGuiPainter::fill_circle(profile::Point centre, float radius, Rgba colour) {
  list_->AddCircleFilled(v(centre), radius, ui::to_imu32(colour));
}

void ImGuiPainter::segment(profile::Point from, profile::Point to, Rgba colour, float thickness) {
  list_->AddLine(v(from), v(to), ui::to_imu32(colour), thickness);
}

void ImGuiPainter::fill_convex(std::span<const profile::Point> points, Rgba colour) {
  const auto pts = points_of(points);
  // The outline must be convex; ImGui fills it as a fan, so a dent would be painted over.
  list_->AddConvexPolyFilled(pts.data(), static_cast<int>(pts.size()), ui::to_imu32(colour));
}

void ImGuiPainter::stroke_closed(std::span<const profile::Point> points, Rgba colour,
                                 float thickness) {
  const auto pts = points_of(points);
  // The flag joins the last point to the first, so callers do not repeat the first point.
  list_->AddPolyline(pts.data(), static_cast<int>(pts.size()), ui::to_imu32(colour),
                     ImDrawFlags_Closed, thickness);
}

profile::Point ImGuiPainter::text_size(std::string_view text, float size) {
  std::string storage;
  const std::string_view shown = ui::displayable(text, storage);
  // The huge maximum width and the wrap width of 0 keep the text from being cut or wrapped. The
  // end pointer is passed because a string_view need not end in a null.
  const ImVec2 s = ImGui::GetFont()->CalcTextSizeA(ui::scaled(size), 1e9f, 0.0f, shown.data(),
                                                   shown.data() + shown.size());
  return {s.x, s.y};
}

void ImGuiPainter::text(profile::Point top_left, std::string_view text, float size,
                        Rgba colour) {
  std::string storage;
  const std::string_view shown = ui::displayable(text, storage);
  list_->AddText(ImGui::GetFont(), ui::scaled(size), v(top_left), ui::to_imu32(colour), shown.data(),
                 shown.data() + shown.size());
}

}  // namespace velquor::profile_ui
