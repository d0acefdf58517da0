#pragma once
// One headless window with field editors in it, and the gestures of a user: hovering to find
// the widgets, dragging, clicking, typing. Edits returned by the editors are collected in order.

#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>

#include "edit_history/pending_edit.hpp"
#include "shell/ui_store.hpp"
#include "ui/headless_ui.hpp"

namespace velquor::editors_ui::testing {

class EditorBench {
 public:
  using Body = std::function<void(std::vector<edit_history::PendingEdit>&)>;

  explicit EditorBench(Body body, bool editing_allowed = true);

  void allow_editing(bool allowed) { shell::store_editing_allowed(store, allowed); }

  // One frame of the window; the edits of the frame are appended to `edits`.
  void frame();
  void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }

  // The centres of the widgets that take the pointer along a line, in the order met.
  std::vector<ImVec2> widgets_along(ImVec2 from, ImVec2 to, float step = 2.0f);
  // Along the first row of the window.
  std::vector<ImVec2> widgets_on_first_row() { return widgets_along({0, 17}, {880, 17}); }

  // The widgets inside a rectangle, in reading order (scanned row by row).
  std::vector<ImVec2> widgets_in(ImRect area, float step = 3.0f);
  // The rectangle of the innermost open popup; none when no popup is open.
  std::optional<ImRect> open_popup() const;

  void drag(ImVec2 from, float dx, int steps = 10);
  void click(ImVec2 at);
  // Opens a drag value's text field with a still click, types `text` and presses Enter.
  void type_into(ImVec2 at, std::string_view text, bool enter = true);

  ui::headless::HeadlessUi ui;
  shell::UiStore store;
  std::vector<edit_history::PendingEdit> edits;
  int frames_with_edits = 0;

 private:
  Body body_;
};

}  // namespace velquor::editors_ui::testing
