/*
 * Runs toolkit frames by hand in a context owned by the object. Each frame applies the pending
 * look, holds down the queued key, and calls the caller's drawing between NewFrame and Render.
 * Input must be set before the frame meant to see it.
 */
#include "ui/headless_ui.hpp"

namespace velquor::ui::headless {

HeadlessUi::HeadlessUi(ImVec2 display, Theme theme, float zoom) : context_(ImGui::CreateContext()) {
  ImGui::SetCurrentContext(context_);
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  io.DisplaySize = display;
  io.DeltaTime = 1.0f / 60.0f;
  io.ConfigFlags &= ~ImGuiConfigFlags_NavEnableKeyboard;
  // Key indices are the toolkit's own key numbers.
  for (int k = 0; k < ImGuiKey_COUNT; ++k) io.KeyMap[k] = k;
  set_theme(theme);
  set_zoom(zoom);
}

HeadlessUi::~HeadlessUi() {
  forget_fonts();
  ImGui::DestroyContext(context_);
}

// Only one key can wait: a second call before the next frame replaces the first.
void HeadlessUi::key(ImGuiKey k) { pressed_key_ = k; }

void HeadlessUi::frame(const std::function<void()>& draw) {
  ImGui::SetCurrentContext(context_);
  ImGuiIO& io = ImGui::GetIO();
  if (prepare_frame()) {
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    // Asking for the pixels builds the atlas, which NewFrame requires; the pixels themselves go
    // unused.
    io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
    ++rebuilds_;
  }
  if (pressed_key_ >= 0) io.KeysDown[pressed_key_] = true;
  ImGui::NewFrame();
  draw();
  ImGui::Render();
  if (pressed_key_ >= 0) io.KeysDown[pressed_key_] = false;
  pressed_key_ = -1;
}

void HeadlessUi::click(ImVec2 pos, const std::function<void()>& draw) {
  mouse_to(pos);
  mouse_down(true);
  frame(draw);
  mouse_down(false);
  frame(draw);
}

}  // namespace velquor::ui::headless
