#pragma once
// The window framework: one native window with the toolkit drawn in it, an event-driven loop,
// and the small structs through which the application drives the viewport and reads the input.
// Nothing here names the windowing library; its code lives in one file per system.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/result.hpp"
#include "ui/app_icon.hpp"
#include "ui/folder_picker.hpp"

namespace velquor::ui {

struct WindowSize {
  int width = 0;  // points
  int height = 0;
  friend bool operator==(const WindowSize&, const WindowSize&) = default;
};

struct WindowOptions {
  std::string app_name;  // the application's name for the system (never with a branch label)
  std::string title;
  WindowSize inner_size{1280, 800};
  std::optional<RgbaImage> icon;
};

// What the application asks of the viewport in a frame; applied after the frame.
struct ViewportCommands {
  std::optional<std::string> title;
  std::optional<WindowSize> inner_size;
  bool close = false;
};

struct ViewportState {
  std::string title;  // the title the window has
  WindowSize inner_size;
  bool maximized = false;
};

// The frame's input as the application needs it.
struct InputSnapshot {
  bool ctrl_z = false;            // Ctrl held and Z pressed in this frame
  bool wants_text_input = false;  // a text field has the keyboard
};

// Wakes the loop from any thread (the worker after sending a reply). Does nothing once the
// window is gone.
class Waker {
 public:
  Waker() = default;
  explicit Waker(std::function<void()> wake) : wake_(std::move(wake)) {}
  void wake() const {
    if (wake_) wake_();
  }

 private:
  std::function<void()> wake_;
};

// Handed to the application once per frame.
class FrameContext {
 public:
  FrameContext(double now, ViewportState viewport, InputSnapshot input)
      : now_(now), viewport_(std::move(viewport)), input_(input) {}

  double now() const { return now_; }  // seconds on the monotonic clock
  const ViewportState& viewport() const { return viewport_; }
  bool maximized() const { return viewport_.maximized; }
  // True when the window has no title yet or another one.
  bool title_differs(std::string_view title) const { return viewport_.title != title; }
  const InputSnapshot& input() const { return input_; }

  void set_title(std::string title) { commands_.title = std::move(title); }
  void set_inner_size(WindowSize size) { commands_.inner_size = size; }
  void close() { commands_.close = true; }
  // Another frame after at most `seconds` (the nearest request wins).
  void repaint_after(double seconds);
  // Frames without pause while this is asked every frame (an animation).
  void repaint_now() { repaint_after(0.0); }

  const ViewportCommands& commands() const { return commands_; }
  std::optional<double> repaint_delay() const { return repaint_; }

 private:
  double now_;
  ViewportState viewport_;
  InputSnapshot input_;
  ViewportCommands commands_;
  std::optional<double> repaint_;
};

// Given to the application creator once the window exists.
struct CreationContext {
  Waker waker;
  FolderPicker* folder_picker = nullptr;  // the system's, owned by the framework
};

class WindowApp {
 public:
  virtual ~WindowApp() = default;
  virtual void frame(FrameContext& frame) = 0;
};

using AppCreator = std::function<std::unique_ptr<WindowApp>(CreationContext&)>;

// Opens the window, calls the creator, then draws frames until the window closes. The error
// says why the window could not be opened or driven.
Result<void> run_window(const WindowOptions& options, const AppCreator& create);

}  // namespace velquor::ui
