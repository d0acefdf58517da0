#pragma once
// Looking at a page drawn under the headless toolkit: the texts one frame shows (through the
// toolkit's own text log), and where its interactive items are (by moving the mouse down a
// column and noting each new hovered id).

#include <imgui.h>
#include <imgui_internal.h>

#include <functional>
#include <string>
#include <vector>

#include "ui/headless_ui.hpp"

namespace velquor::ui::headless {

// The texts logged in one frame. The toolkit ends a log at the End of a top-level window and
// then clears its buffer, so the log goes to the "clipboard", whose setter keeps every flush.
inline std::string& logged_text() {
  static std::string text;
  return text;
}

// Every text the next frame renders up to the end of its first top-level window, in drawing
// order, one line per row of items.
inline std::string shown_text(HeadlessUi& ui, const std::function<void()>& draw) {
  ImGuiIO& io = ImGui::GetIO();
  const auto saved = io.SetClipboardTextFn;
  io.SetClipboardTextFn = [](void*, const char* text) { logged_text() += text; };
  logged_text().clear();
  ui.frame([&] {
    ImGui::LogToClipboard(0);  // 0: collapsed sections stay collapsed
    draw();
    ImGui::LogFinish();
  });
  io.SetClipboardTextFn = saved;
  return logged_text();
}

inline bool shows(HeadlessUi& ui, const std::function<void()>& draw, std::string_view part) {
  return shown_text(ui, draw).find(part) != std::string::npos;
}

// A full-display window without decoration, for pages drawn into the current window.
inline void in_page_window(const std::function<void()>& draw) {
  ImGui::SetNextWindowPos(ImVec2(0, 0));
  ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
  ImGui::Begin("page", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
  draw();
  ImGui::End();
}

struct ProbedItem {
  ImVec2 at;  // the first point found over it
  ImGuiID id = 0;
  bool enabled = true;  // a disabled item is hovered too, but takes no click
};

// The interactive items met going down the column at `x`, in order; an item is listed once
// however many points hover it.
inline std::vector<ProbedItem> items_down(HeadlessUi& ui, const std::function<void()>& draw,
                                          float x, float top, float bottom, float step = 3.0f) {
  std::vector<ProbedItem> items;
  for (float y = top; y <= bottom; y += step) {
    ui.mouse_to(ImVec2(x, y));
    ui.frame(draw);
    const ImGuiID id = GImGui->HoveredId;
    if (id == 0) continue;
    bool seen = false;
    for (const ProbedItem& item : items) seen = seen || item.id == id;
    if (!seen) items.push_back({ImVec2(x, y), id, !GImGui->HoveredIdDisabled});
  }
  ui.mouse_to(ImVec2(-100, -100));
  return items;
}

// Only the items that take clicks.
inline std::vector<ProbedItem> enabled_items_down(HeadlessUi& ui, const std::function<void()>& draw,
                                                  float x, float top, float bottom,
                                                  float step = 3.0f) {
  std::vector<ProbedItem> items = items_down(ui, draw, x, top, bottom, step);
  std::erase_if(items, [](const ProbedItem& item) { return !item.enabled; });
  return items;
}

}  // namespace velquor::ui::headless
