// The window framework on GLFW: the window, its OpenGL context and its events. Everything that
// names GLFW is here; the loop and the frame are window_loop.cpp's, the same on every system.

#include <GLFW/glfw3.h>
#include <fmt/format.h>
#include <imgui.h>
#include <imgui_impl_glfw.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>

#include "ui/platform/zenity_folder_picker.hpp"
#include "ui/window.hpp"
#include "ui/window_loop.hpp"

namespace velquor::ui {
namespace {

// The last error GLFW reported; a wake-up from the worker's thread may report one too.
std::mutex g_error_mutex;
// Guarded by `g_error_mutex`. A later report replaces an earlier one and nothing clears it, so
// read it straight after the call that failed.
std::string g_glfw_error;
std::atomic<bool> g_input_arrived{false};  // set by the input callbacks

// GLFW may call this on whichever thread made the failing call, hence the lock. A null text
// becomes an empty one, and the code is padded to eight hex digits: 65537 prints as (0x00010001).
void on_glfw_error(int code, const char* text) {
  std::lock_guard lock(g_error_mutex);
  g_glfw_error = fmt::format("{} (0x{:08X})", text ? text : "", code);
}

// Returns a copy made under the lock, so a report arriving later cannot change the text the caller
// is formatting.
std::string last_glfw_error() {
  std::lock_guard lock(g_error_mutex);
  return g_glfw_error;
}

void mark_input() { g_input_arrived = true; }
void on_key(GLFWwindow*, int, int, int, int) { mark_input(); }
void on_char(GLFWwindow*, unsigned int) { mark_input(); }
void on_mouse_button(GLFWwindow*, int, int, int) { mark_input(); }
void on_scroll(GLFWwindow*, double, double) { mark_input(); }
void on_cursor_pos(GLFWwindow*, double, double) { mark_input(); }
void on_cursor_enter(GLFWwindow*, int) { mark_input(); }
void on_focus(GLFWwindow*, int) { mark_input(); }
void on_size(GLFWwindow*, int, int) { mark_input(); }
void on_refresh(GLFWwindow*) { mark_input(); }

// Has to run before the toolkit's backend installs its own callbacks. Set afterwards, these would
// replace the backend's, and the toolkit would get no keys or clicks.
void install_callbacks(GLFWwindow* window) {
  // The toolkit's backend keeps these and calls them before its own.
  glfwSetKeyCallback(window, on_key);
  glfwSetCharCallback(window, on_char);
  glfwSetMouseButtonCallback(window, on_mouse_button);
  glfwSetScrollCallback(window, on_scroll);
  glfwSetCursorEnterCallback(window, on_cursor_enter);
  glfwSetWindowFocusCallback(window, on_focus);
  // Not taken over by the backend.
  glfwSetCursorPosCallback(window, on_cursor_pos);
  glfwSetWindowSizeCallback(window, on_size);
  glfwSetWindowRefreshCallback(window, on_refresh);
}

// GLFW's side of the shared loop (window_loop.cpp).
class GlfwBackend final : public WindowBackend {
 public:
  explicit GlfwBackend(GLFWwindow* window) : window_(window) {}

  double now() override { return glfwGetTime(); }
  // A positive time sleeps until an event, a posted wake-up or the timeout. Zero or less handles
  // what is queued and returns at once, so the loop can draw the next frame without a pause.
  void wait_events(double seconds) override {
    if (seconds > 0.0) {
      glfwWaitEventsTimeout(seconds);
    } else {
      glfwPollEvents();
    }
  }
  bool close_requested() override { return glfwWindowShouldClose(window_) == GLFW_TRUE; }
  // Reads and clears the flag in one atomic step, so input marked in between is not lost. Several
  // events since the last call give a single true.
  bool take_input() override { return g_input_arrived.exchange(false); }

  void init_toolkit() override {
    install_callbacks(window_);
    ImGui_ImplGlfw_InitForOpenGL(window_, true);
  }
  void new_toolkit_frame() override { ImGui_ImplGlfw_NewFrame(); }
  void shutdown_toolkit() override { ImGui_ImplGlfw_Shutdown(); }

  WindowSize inner_size() override {
    WindowSize size;
    glfwGetWindowSize(window_, &size.width, &size.height);
    return size;
  }
  bool maximized() override { return glfwGetWindowAttrib(window_, GLFW_MAXIMIZED) == GLFW_TRUE; }
  // Can differ from `inner_size` on a scaled display, so the viewport has to be set from this one.
  WindowSize framebuffer_size() override {
    WindowSize size;
    glfwGetFramebufferSize(window_, &size.width, &size.height);
    return size;
  }
  void swap_buffers() override { glfwSwapBuffers(window_); }
  void set_title(const std::string& title) override { glfwSetWindowTitle(window_, title.c_str()); }
  void set_inner_size(WindowSize size) override {
    glfwSetWindowSize(window_, size.width, size.height);
  }
  FolderPicker& folder_picker() override { return picker_; }
  // GLFW allows this call from any thread; the empty event makes a sleeping
  // `glfwWaitEventsTimeout` return.
  void post_wake() override { glfwPostEmptyEvent(); }

 private:
  GLFWwindow* window_;
  // Lives as long as the backend, so the reference from `folder_picker` must not be kept beyond
  // it.
  ZenityFolderPicker picker_;
};

}  // namespace

// Blocks until the window has closed. The two failures before the loop come back as text; once the
// loop has run, the result is success.
Result<void> run_window(const WindowOptions& options, const AppCreator& create) {
  // Set before `glfwInit`, which GLFW permits, so that a failed start already has its reason
  // recorded.
  glfwSetErrorCallback(on_glfw_error);
  if (glfwInit() != GLFW_TRUE) {
    return std::unexpected(fmt::format("GLFW could not start: {}", last_glfw_error()));
  }
  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
  glfwWindowHintString(GLFW_X11_CLASS_NAME, options.app_name.c_str());
  glfwWindowHintString(GLFW_X11_INSTANCE_NAME, options.app_name.c_str());
  // GLFW rejects a size of zero or less, so 0 x 0 is opened as 1 x 1.
  GLFWwindow* window = glfwCreateWindow(std::max(1, options.inner_size.width),
                                        std::max(1, options.inner_size.height),
                                        options.title.c_str(), nullptr, nullptr);
  if (window == nullptr) {
    // Copied before `glfwTerminate`, so an error reported during the shutdown cannot take the
    // place of the real reason.
    const std::string error = last_glfw_error();
    glfwTerminate();
    return std::unexpected(fmt::format("the window could not be created: {}", error));
  }
  // The loop makes OpenGL calls on this thread from its setup onward, so the context must be
  // current before it starts.
  glfwMakeContextCurrent(window);
  glfwSwapInterval(1);
  if (options.icon && options.icon->width > 0 && options.icon->height > 0) {
    // `GLFWimage` wants a non-const pointer, but GLFW only reads the pixels and copies them before
    // `glfwSetWindowIcon` returns.
    GLFWimage icon{options.icon->width, options.icon->height,
                   const_cast<unsigned char*>(options.icon->pixels.data())};
    glfwSetWindowIcon(window, 1, &icon);
  }
  {
    // The inner scope destroys the backend and its folder picker while the window and GLFW still
    // exist.
    GlfwBackend backend(window);
    run_window_loop(backend, options.title, create);
  }
  glfwDestroyWindow(window);
  glfwTerminate();
  return {};
}

}  // namespace velquor::ui
