// The window framework on GLFW with the OpenGL 3 renderer. Everything that names GLFW is here.

#include <GLFW/glfw3.h>
#include <fmt/format.h>
#include <imgui.h>
#include <imgui_impl_glfw.h>
#include <imgui_impl_opengl3.h>

#include <atomic>
#include <mutex>

#include "ui/face_pictures.hpp"
#include "ui/gl_textures.hpp"
#include "ui/input.hpp"
#include "ui/look.hpp"
#include "ui/pacing.hpp"
#include "ui/platform/zenity_folder_picker.hpp"
#include "ui/repaint_schedule.hpp"
#include "ui/window.hpp"

namespace velquor::ui {
namespace {

// The last error GLFW reported; a wake-up from the worker's thread may report one too.
std::mutex g_error_mutex;
std::string g_glfw_error;
std::atomic<bool> g_input_arrived{false};  // set by the input callbacks

void on_glfw_error(int code, const char* text) {
  std::lock_guard lock(g_error_mutex);
  g_glfw_error = fmt::format("{} (0x{:08X})", text ? text : "", code);
}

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

// Shared with every Waker: a wake-up after the window is gone must not reach GLFW.
struct WakeState {
  std::mutex mutex;
  bool alive = true;
  std::atomic<bool> pending{false};
};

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

ViewportState viewport_of(GLFWwindow* window, const std::string& title) {
  ViewportState state;
  state.title = title;
  glfwGetWindowSize(window, &state.inner_size.width, &state.inner_size.height);
  state.maximized = glfwGetWindowAttrib(window, GLFW_MAXIMIZED) == GLFW_TRUE;
  return state;
}

}  // namespace

Result<void> run_window(const WindowOptions& options, const AppCreator& create) {
  glfwSetErrorCallback(on_glfw_error);
  if (glfwInit() != GLFW_TRUE) {
    return std::unexpected(fmt::format("GLFW could not start: {}", last_glfw_error()));
  }
  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
  glfwWindowHintString(GLFW_X11_CLASS_NAME, options.app_name.c_str());
  glfwWindowHintString(GLFW_X11_INSTANCE_NAME, options.app_name.c_str());
  GLFWwindow* window = glfwCreateWindow(std::max(1, options.inner_size.width),
                                        std::max(1, options.inner_size.height),
                                        options.title.c_str(), nullptr, nullptr);
  if (window == nullptr) {
    const std::string error = last_glfw_error();
    glfwTerminate();
    return std::unexpected(fmt::format("the window could not be created: {}", error));
  }
  glfwMakeContextCurrent(window);
  glfwSwapInterval(1);
  if (options.icon && options.icon->width > 0 && options.icon->height > 0) {
    GLFWimage icon{options.icon->width, options.icon->height,
                   const_cast<unsigned char*>(options.icon->pixels.data())};
    glfwSetWindowIcon(window, 1, &icon);
  }
  std::string title = options.title;

  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // the settings file is the only stored state
  io.LogFilename = nullptr;
  io.ConfigFlags &= ~ImGuiConfigFlags_NavEnableKeyboard;
  install_callbacks(window);
  ImGui_ImplGlfw_InitForOpenGL(window, true);
  ImGui_ImplOpenGL3_Init();
  ImGui_ImplOpenGL3_CreateDeviceObjects();

  FacePictures pictures(gl_texture_uploader());
  install_face_pictures(&pictures);
  ZenityFolderPicker picker;
  auto wake_state = std::make_shared<WakeState>();
  CreationContext creation{Waker([wake_state] {
                             wake_state->pending = true;
                             std::lock_guard lock(wake_state->mutex);
                             if (wake_state->alive) glfwPostEmptyEvent();
                           }),
                           &picker};
  const auto upload_fonts_when_rebuilt = [] {
    if (prepare_frame()) {
      ImGui_ImplOpenGL3_DestroyFontsTexture();
      ImGui_ImplOpenGL3_CreateFontsTexture();
    }
  };
  upload_fonts_when_rebuilt();  // the creator may measure texts
  std::unique_ptr<WindowApp> app = create(creation);

  RepaintSchedule schedule;
  while (app && glfwWindowShouldClose(window) != GLFW_TRUE) {
    const double wait = schedule.wait_seconds(glfwGetTime());
    if (wait > 0.0) {
      glfwWaitEventsTimeout(wait);
    } else {
      glfwPollEvents();
    }
    if (g_input_arrived.exchange(false)) schedule.input_arrived();
    const bool woken = wake_state->pending.exchange(false);
    const double now = glfwGetTime();
    if (!woken && !schedule.frame_due(now)) continue;
    schedule.frame_started(now);

    upload_fonts_when_rebuilt();
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplGlfw_NewFrame();
    ImGui::NewFrame();
    FrameContext frame(now, viewport_of(window, title), read_input_snapshot());
    app->frame(frame);
    ImGui::Render();

    int fb_width = 0, fb_height = 0;
    glfwGetFramebufferSize(window, &fb_width, &fb_height);
    glViewport(0, 0, fb_width, fb_height);
    const ImVec4 clear = to_imvec4(visuals().panel);
    glClearColor(clear.x, clear.y, clear.z, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    glfwSwapBuffers(window);

    const ViewportCommands& commands = frame.commands();
    if (commands.title && *commands.title != title) {
      title = *commands.title;
      glfwSetWindowTitle(window, title.c_str());
    }
    if (commands.inner_size) {
      glfwSetWindowSize(window, std::max(1, commands.inner_size->width),
                        std::max(1, commands.inner_size->height));
    }
    if (commands.close) glfwSetWindowShouldClose(window, GLFW_TRUE);

    if (const auto delay = frame.repaint_delay()) schedule.repaint_after(now, *delay);
    const PacingRequests pacing = take_pacing_requests();
    if (pacing.animate) schedule.repaint_now();
    if (pacing.after) schedule.repaint_after(now, *pacing.after);
    // While the pointer holds a widget the frames run freely; a text field only needs its
    // caret to blink.
    if (ImGui::IsAnyMouseDown() || (ImGui::IsAnyItemActive() && !io.WantTextInput)) {
      schedule.repaint_now();
    } else if (io.WantTextInput) {
      schedule.repaint_after(now, 0.2);
    }
    if (picker.is_open()) schedule.repaint_after(now, 0.1);
  }

  app.reset();
  pictures.clear();
  install_face_pictures(nullptr);
  {
    std::lock_guard lock(wake_state->mutex);
    wake_state->alive = false;
  }
  ImGui_ImplOpenGL3_Shutdown();
  ImGui_ImplGlfw_Shutdown();
  forget_fonts();
  ImGui::DestroyContext();
  glfwDestroyWindow(window);
  glfwTerminate();
  return {};
}

}  // namespace velquor::ui
