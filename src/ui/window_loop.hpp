#pragma once
// The window's life with the toolkit, the same on every system: the toolkit's context, the face
// pictures, the application, the frame's begin-draw-render-swap order, the viewport commands
// and the repaint requests. What only a windowing system can do is behind `WindowBackend`, one
// implementation per system (window_glfw.cpp, platform/windows/window_win32.cpp).

#include <string>

#include "ui/folder_picker.hpp"
#include "ui/frame_loop.hpp"
#include "ui/window.hpp"

namespace velquor::ui {

// An open window with a current OpenGL context.
class WindowBackend : public FramePlatform {
 public:
  // The toolkit's backend for the system, once the toolkit's context exists.
  virtual void init_toolkit() = 0;
  virtual void new_toolkit_frame() = 0;
  virtual void shutdown_toolkit() = 0;

  virtual WindowSize inner_size() = 0;  // points
  virtual bool maximized() = 0;
  virtual WindowSize framebuffer_size() = 0;  // pixels
  virtual void swap_buffers() = 0;
  virtual void set_title(const std::string& title) = 0;
  virtual void set_inner_size(WindowSize size) = 0;  // at least 1 x 1
  virtual FolderPicker& folder_picker() = 0;
  // Ends `wait_events` from any thread; never called once the loop has ended.
  virtual void post_wake() = 0;
};

// Creates the application in the open window and draws its frames until the window closes;
// `title` is the title the window was opened with. The toolkit is shut down on return; the
// window is the caller's to close.
void run_window_loop(WindowBackend& backend, std::string title, const AppCreator& create);

}  // namespace velquor::ui
