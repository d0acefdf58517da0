#pragma once
// The App inside the window: the toolkit's frame handed to the shell's frame through its ports
// (viewport, visuals, input), with the panels drawn between the frame's phases.

#include <memory>

#include "app/panels.hpp"
#include "shell/app.hpp"
#include "shell/ports.hpp"
#include "shell/ui_store.hpp"
#include "ui/folder_picker.hpp"
#include "ui/window.hpp"

namespace velquor::app {

// The toolkit's look behind the shell's port.
class ToolkitVisuals final : public shell::Visuals {
 public:
  void apply_theme(settings::Theme theme) override;
  void set_zoom(float factor) override;
  void install_image_loaders() override {}  // the window installs the face pictures itself
};

// The frame's viewport behind the shell's port; what the App asks goes back to the window.
class FrameViewport final : public shell::Viewport {
 public:
  explicit FrameViewport(ui::FrameContext& frame) : frame_(frame) {}
  shell::ViewportInfo info() const override;
  void set_inner_size(float width, float height) override;
  void set_title(const std::string& title) override { frame_.set_title(title); }
  void request_repaint_after(std::chrono::milliseconds delay) override;

 private:
  ui::FrameContext& frame_;
};

shell::InputSnapshot shell_input(const ui::InputSnapshot& input);

// One frame of the App with the drawn panels.
void draw_app_frame(shell::App& app, shell::UiStore& store, shell::Viewport& viewport,
                    const shell::InputSnapshot& input, PanelContext& context,
                    PanelLayout& layout);

// The application object the window framework drives. Dropping it drops the App, which stops the
// worker and waits for its thread.
class EditorWindow final : public ui::WindowApp {
 public:
  // The App is built with `ports` and the toolkit's visuals; `picker` may be none.
  EditorWindow(shell::AppPorts ports, ui::FolderPicker* picker);
  void frame(ui::FrameContext& frame) override;
  shell::App& app() { return app_; }

 private:
  ToolkitVisuals visuals_;  // before the App, which applies the look while it is built
  shell::App app_;
  shell::UiStore store_;
  PanelLayout layout_;
  ui::FolderPicker* picker_;
};

}  // namespace velquor::app
