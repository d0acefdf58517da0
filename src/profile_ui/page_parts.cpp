/*
 * Draws the profile page's tooltip, zoomed gap and bordered frame. A Frame opens a group in its
 * constructor, and its destructor closes the group, measures it and draws the border round it, so
 * the content must be drawn while the object is in scope.
 */
#include "profile_ui/page_parts.hpp"

#include <algorithm>

#include "ui/zoom.hpp"

namespace velquor::profile_ui::detail {

void hover_text(std::string_view text) {
  if (!ImGui::IsItemHovered()) return;
  ImGui::BeginTooltip();
  ImGui::PushTextWrapPos(ui::scaled(420.0f));
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
  ImGui::PopTextWrapPos();
  ImGui::EndTooltip();
}

Frame::Frame(float margin, float width)
    : start_(ImGui::GetCursorScreenPos()), margin_(ui::scaled(margin)), width_(width) {
  ImGui::SetCursorScreenPos(ImVec2(start_.x + margin_, start_.y + margin_));
  ImGui::BeginGroup();
  // The destructor repeats this condition to decide on the pop, so both must stay alike or ImGui's
  // width stack gets out of step.
  if (width_ > 2.0f * margin_) ImGui::PushItemWidth(width_ - 2.0f * margin_);
}

Frame::~Frame() {
  if (width_ > 2.0f * margin_) ImGui::PopItemWidth();
  ImGui::EndGroup();
  const ImVec2 inner = ImGui::GetItemRectMax();
  // The wider of content and requested width wins: from x 10 with width 200 and margin 8, content
  // ending at 150 gives 210, content ending at 230 gives 238.
  const float right = std::max(inner.x + margin_, width_ > 0.0f ? start_.x + width_ : 0.0f);
  const ImVec2 end(right, inner.y + margin_);
  const ImGuiStyle& style = ImGui::GetStyle();
  ImGui::GetWindowDrawList()->AddRect(start_, end, ImGui::GetColorU32(ImGuiCol_Border),
                                      style.FrameRounding, 0,
                                      std::max(1.0f, style.FrameBorderSize));
  // Goes back to the start and covers the whole frame with one item, so what follows is placed
  // clear of the border and not just of the content.
  ImGui::SetCursorScreenPos(start_);
  ImGui::Dummy(ImVec2(end.x - start_.x, end.y - start_.y));
}

void space(float points) { ImGui::Dummy(ImVec2(0.0f, ui::scaled(points))); }

}  // namespace velquor::profile_ui::detail
