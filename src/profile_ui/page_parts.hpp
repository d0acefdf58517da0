#pragma once
// Small drawing pieces the profile page's sources share. Only this folder includes it.

#include <string_view>

#include <imgui.h>

namespace velquor::profile_ui::detail {

// Shows `text` as hover text of the last item.
void hover_text(std::string_view text);

// A bordered group with an inner margin, in the style's widget border and rounding.
class Frame {
 public:
  explicit Frame(float margin, float width = 0.0f);
  ~Frame();
  Frame(const Frame&) = delete;
  Frame& operator=(const Frame&) = delete;

 private:
  ImVec2 start_;
  float margin_;
  float width_;
};

// Vertical space of `points`, zoomed.
void space(float points);

}  // namespace velquor::profile_ui::detail
