/*
 * Connects the window toolkit to the shell: each window frame is wrapped in a viewport, its input
 * is translated, and the shell's frame runs with the panels drawn from inside its callback. The
 * viewport and the panel context live for one frame only, while the App, the UI store and the
 * panel layout persist in the window object.
 */
#include "app/editor_window.hpp"

#include <cmath>

#include "shell/frame.hpp"
#include "ui/look.hpp"
#include "ui/palette.hpp"

namespace velquor::app {

void ToolkitVisuals::apply_theme(settings::Theme theme) {
  ui::set_theme(ui::theme_from_byte(static_cast<std::uint8_t>(theme)));
}

void ToolkitVisuals::set_zoom(float factor) { ui::set_zoom(factor); }

shell::ViewportInfo FrameViewport::info() const {
  shell::ViewportInfo info;
  info.maximized = frame_.maximized();
  info.title = frame_.viewport().title;
  return info;
}

void FrameViewport::set_inner_size(float width, float height) {
  frame_.set_inner_size(ui::WindowSize{static_cast<int>(std::lround(width)),
                                       static_cast<int>(std::lround(height))});
}

void FrameViewport::request_repaint_after(std::chrono::milliseconds delay) {
  // The toolkit takes seconds as a double; dividing by 1000.0 keeps the fraction, so 250 ms
  // becomes 0.25.
  frame_.repaint_after(static_cast<double>(delay.count()) / 1000.0);
}

shell::InputSnapshot shell_input(const ui::InputSnapshot& input) {
  shell::InputSnapshot out;
  out.wants_text_input = input.wants_text_input;
  // The toolkit reports Ctrl+Z as one flag, which sets both the modifier and the key in the
  // shell's snapshot.
  out.ctrl_held = input.ctrl_z;
  out.z_pressed = input.ctrl_z;
  return out;
}

void draw_app_frame(shell::App& app, shell::UiStore& store, shell::Viewport& viewport,
                    const shell::InputSnapshot& input, PanelContext& context,
                    PanelLayout& layout) {
  shell::run_frame(app, store, viewport, input,
                   [&](shell::App& a, shell::UiStore& s, shell::FrameRequests& requests,
                       const shell::FrameResults& results) {
                     // Set before the panels draw, so they work with the App's clock reading for
                     // this frame.
                     context.now = a.now();
                     draw_panels(a, s, requests, results, context, layout);
                   });
}

namespace {
shell::AppPorts with_visuals(shell::AppPorts ports, shell::Visuals* visuals) {
  ports.visuals = visuals;
  return ports;
}
}  // namespace

// The App receives the address of visuals_, which must therefore be declared, and so constructed,
// before app_.
EditorWindow::EditorWindow(shell::AppPorts ports, ui::FolderPicker* picker)
    : app_(shell::create_app(with_visuals(std::move(ports), &visuals_))), picker_(picker) {}

void EditorWindow::frame(ui::FrameContext& frame) {
  FrameViewport viewport(frame);
  PanelContext context;
  context.visuals = &visuals_;
  context.folder_picker = picker_;
  draw_app_frame(app_, store_, viewport, shell_input(frame.input()), context, layout_);
  // The panels can only ask for closing through the context, so the request is read after the
  // whole frame has run.
  if (context.close_window) frame.close();
}

}  // namespace velquor::app
