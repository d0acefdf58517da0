#include "ui/input.hpp"

#include <imgui.h>

namespace velquor::ui {

InputSnapshot read_input_snapshot() {
  const ImGuiIO& io = ImGui::GetIO();
  InputSnapshot input;
  input.ctrl_z = io.KeyCtrl && ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Z), false);
  // Asked of WantTextInput, not WantCaptureKeyboard: a focused button must not block Ctrl+Z.
  input.wants_text_input = io.WantTextInput;
  return input;
}

}  // namespace velquor::ui
