/*
 * Drives an ImGui window frame by frame as a user would. Each gesture sets the mouse or keyboard
 * state and then draws a frame so that the widgets see it; the body runs in every frame and its
 * edits are moved to the end of one list. Widgets are found by moving the mouse over sample points
 * and reading which id ImGui reports as hovered, so a scan draws many frames and its results hold
 * only while the layout stays the same.
 */
#include "editor_bench.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace velquor::editors_ui::testing {

// The first frame is drawn here, so whatever the body refers to must exist before the bench is
// built.
EditorBench::EditorBench(Body body, bool editing_allowed) : body_(std::move(body)) {
  allow_editing(editing_allowed);
  frame();
}

void EditorBench::frame() {
  ui.frame([this] {
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(900, 700));
    ImGui::Begin("editors", nullptr,
                 ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize |
                     ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoScrollbar);
    std::vector<edit_history::PendingEdit> now;
    body_(now);
    if (!now.empty()) ++frames_with_edits;
    for (auto& e : now) edits.push_back(std::move(e));
    ImGui::End();
  });
}

std::vector<ImVec2> EditorBench::widgets_along(ImVec2 from, ImVec2 to, float step) {
  struct Span {
    ImGuiID id;
    ImVec2 first, last;
  };
  std::vector<Span> spans;
  const float length = std::hypot(to.x - from.x, to.y - from.y);
  const int n = static_cast<int>(length / step);
  for (int i = 0; i <= n; ++i) {
    // A line shorter than one step gives n = 0 and a single sample at `from`; the test avoids 0 /
    // 0.
    const float t = n == 0 ? 0.0f : static_cast<float>(i) / static_cast<float>(n);
    const ImVec2 at(from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t);
    ui.mouse_to(at);
    frame();
    const ImGuiID id = GImGui->HoveredId;
    if (id == 0) continue;
    // Only the latest span can grow. A gap without a widget doesn't split it, but a widget met
    // again after another one is listed twice.
    if (!spans.empty() && spans.back().id == id) {
      spans.back().last = at;
    } else {
      spans.push_back({id, at, at});
    }
  }
  ui.mouse_to(ImVec2(-100, -100));
  frame();
  std::vector<ImVec2> centres;
  for (const auto& s : spans) {
    centres.emplace_back((s.first.x + s.last.x) / 2, (s.first.y + s.last.y) / 2);
  }
  return centres;
}

std::vector<ImVec2> EditorBench::widgets_in(ImRect area, float step) {
  struct Seen {
    ImGuiID id;
    ImVec2 min, max;
  };
  std::vector<Seen> seen;
  for (float y = area.Min.y; y <= area.Max.y; y += step) {
    for (float x = area.Min.x; x <= area.Max.x; x += step) {
      ui.mouse_to(ImVec2(x, y));
      // One frame per point: a 300 by 300 area at step 3 takes 101 * 101 = 10201 frames, so keep
      // areas small or steps large.
      frame();
      const ImGuiID id = GImGui->HoveredId;
      if (id == 0) continue;
      auto it = std::find_if(seen.begin(), seen.end(), [&](const Seen& s) { return s.id == id; });
      if (it == seen.end()) {
        seen.push_back({id, ImVec2(x, y), ImVec2(x, y)});
      } else {
        it->min = ImVec2(std::min(it->min.x, x), std::min(it->min.y, y));
        it->max = ImVec2(std::max(it->max.x, x), std::max(it->max.y, y));
      }
    }
  }
  ui.mouse_to(ImVec2(-100, -100));
  frame();
  std::vector<ImVec2> centres;
  for (const auto& s : seen) {
    centres.emplace_back((s.min.x + s.max.x) / 2, (s.min.y + s.max.y) / 2);
  }
  return centres;
}

std::optional<ImRect> EditorBench::open_popup() const {
  const ImGuiContext& g = *GImGui;
  // A popup that was opened but not yet drawn has no window, and counts as not open.
  if (g.OpenPopupStack.Size == 0 || g.OpenPopupStack.back().Window == nullptr) {
    return std::nullopt;
  }
  return g.OpenPopupStack.back().Window->Rect();
}

void EditorBench::drag(ImVec2 from, float dx, int steps) {
  ui.mouse_to(from);
  frame();
  ui.mouse_down(true);
  frame();
  for (int i = 1; i <= steps; ++i) {
    ui.mouse_to(ImVec2(from.x + dx * static_cast<float>(i) / static_cast<float>(steps), from.y));
    frame();
  }
  ui.mouse_down(false);
  // The extra frame after the release collects edits that an editor gives one frame late.
  frames(2);
}

void EditorBench::click(ImVec2 at) {
  ui.mouse_to(at);
  frame();
  ui.mouse_down(true);
  frame();
  ui.mouse_down(false);
  frames(2);
}

void EditorBench::type_into(ImVec2 at, std::string_view text, bool enter) {
  click(at);
  ui.type(text);
  frames(2);
  if (enter) {
    ui.key(ImGuiKey_Enter);
    frames(2);
  }
}

}  // namespace velquor::editors_ui::testing
