#pragma once
// One frame of the App, in its phases: what runs before anything is drawn (pending resize, the
// worker's replies, the connection timers, the title, the values the widgets read), the values
// published after the top panel with the current page's search, and the handling of everything
// the panels and windows asked for, after the last of them. The drawing between the phases only
// shows state and fills the frame's requests; tests fill them instead.

#include <functional>

#include "shell/app.hpp"
#include "shell/ports.hpp"
#include "shell/shell_types.hpp"
#include "shell/ui_store.hpp"

namespace velquor::shell {

// The window factor's base size in points.
inline constexpr float kBaseWidth = 1280.0f;
inline constexpr float kBaseHeight = 800.0f;

inline constexpr std::string_view kHistoryItemGone =
    "O item do histórico não corresponde mais ao save carregado; nada foi aberto.";

// Before the first panel: resize, replies, names, attach and poll timers, title, repaint, own
// manager, and the theme, list-keys and Ctrl+Z of this frame (`requests` starts empty).
void frame_before_drawing(App& app, UiStore& store, Viewport& viewport, const InputSnapshot& input,
                          FrameRequests& requests);

// After the top panel: the shared lists and the editing flag for the widgets, and the search of
// the current page.
FrameResults frame_publish(App& app, UiStore& store);

// After the last window: every request, in the fixed order.
void frame_act(App& app, UiStore& store, FrameRequests requests, const FrameResults& results);

// The panels and windows of a frame, as far as the App is concerned.
using DrawFrame = std::function<void(App&, UiStore&, FrameRequests&, const FrameResults&)>;

// A whole frame with `draw` in place of the panels.
void run_frame(App& app, UiStore& store, Viewport& viewport, const InputSnapshot& input,
               const DrawFrame& draw);

// "{title}: {label}" of the item the next undo takes; none when nothing can be undone.
std::optional<std::string> next_undo_text(const App& app);

}  // namespace velquor::shell
