#pragma once
// A toolkit context without a window or renderer: a display size, the font atlas built into
// RGBA pixels, frames run by hand, and the mouse and keyboard driven through the toolkit's
// input state. Debian's toolkit library keeps its asserts, so a Begin/End or id mistake fails
// here as it would in the window.

#include <imgui.h>

#include <functional>
#include <string_view>

#include "ui/look.hpp"
#include "ui/palette.hpp"

namespace velquor::ui::headless {

class HeadlessUi {
 public:
  explicit HeadlessUi(ImVec2 display = ImVec2(1280, 800), Theme theme = Theme::Dark,
                      float zoom = 1.0f);
  ~HeadlessUi();
  HeadlessUi(const HeadlessUi&) = delete;
  HeadlessUi& operator=(const HeadlessUi&) = delete;

  // One frame: the pending look applied (atlas rebuilt into pixels when needed), the input of
  // this frame, `draw`, and the render. Keys pressed for this frame are released after it.
  void frame(const std::function<void()>& draw);
  int atlas_rebuilds() const { return rebuilds_; }

  // Input for the next frame.
  void mouse_to(ImVec2 pos) { ImGui::GetIO().MousePos = pos; }
  void mouse_down(bool down = true) { ImGui::GetIO().MouseDown[0] = down; }
  void type(std::string_view utf8) {
    ImGui::GetIO().AddInputCharactersUTF8(std::string(utf8).c_str());
  }
  // Pressed in the next frame, released after it; a second press of the same key needs a frame
  // in between, or the toolkit sees it held.
  void key(ImGuiKey key);
  void ctrl(bool held) { ImGui::GetIO().KeyCtrl = held; }

  // A press and a release at `pos`, one frame each, drawing `draw` in both.
  void click(ImVec2 pos, const std::function<void()>& draw);

 private:
  ImGuiContext* context_;
  int rebuilds_ = 0;
  int pressed_key_ = -1;
};

// The centre of a rectangle.
inline ImVec2 centre(ImVec2 min, ImVec2 max) {
  return ImVec2((min.x + max.x) / 2, (min.y + max.y) / 2);
}

}  // namespace velquor::ui::headless
