/*
 * Runs an ImGui application on a window backend, from creating the toolkit's context to destroying
 * it. Each pass goes from the input snapshot through the application's frame to the drawn picture;
 * only then are the commands the frame collected applied and its repaint wishes handed to
 * `run_frame_loop`, which decides when to draw again. The window title is shared between passes,
 * so the application sees the one last set. Setup and teardown depend on their order.
 */
#include "ui/window_loop.hpp"

#include <imgui.h>
#include <imgui_impl_opengl3.h>

#include <algorithm>
#include <memory>

#include "ui/face_pictures.hpp"
#include "ui/gl_textures.hpp"
#include "ui/input.hpp"
#include "ui/look.hpp"
#include "ui/pacing.hpp"
#include "ui/platform/gl.hpp"

namespace velquor::ui {
namespace {

// A change of zoom or theme rebuilds the atlas between frames; the renderer then uploads it.
void upload_fonts_when_rebuilt() {
  if (prepare_frame()) {
    ImGui_ImplOpenGL3_DestroyFontsTexture();
    ImGui_ImplOpenGL3_CreateFontsTexture();
  }
}

// The viewport is set in framebuffer pixels, not points, or a scaled display would be filled only
// in part.
void render(WindowBackend& backend) {
  ImGui::Render();
  const WindowSize pixels = backend.framebuffer_size();
  glViewport(0, 0, pixels.width, pixels.height);
  const ImVec4 clear = to_imvec4(visuals().panel);
  glClearColor(clear.x, clear.y, clear.z, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
  backend.swap_buffers();
}

// Applied after the frame, as the application asked during it; true when it closed the window.
bool apply_commands(WindowBackend& backend, const ViewportCommands& commands,
                    std::string& title) {
  // `title` holds what the window shows now; asking for the same title in each frame costs no call
  // to the system.
  if (commands.title && *commands.title != title) {
    title = *commands.title;
    backend.set_title(title);
  }
  if (commands.inner_size) {
    backend.set_inner_size({std::max(1, commands.inner_size->width),
                            std::max(1, commands.inner_size->height)});
  }
  return commands.close;
}

FrameRequests requests_of(const FrameContext& frame, const FolderPicker& picker) {
  const ImGuiIO& io = ImGui::GetIO();
  const PacingRequests pacing = take_pacing_requests();
  FrameRequests requests;
  requests.repaint_delay = frame.repaint_delay();
  requests.animate = pacing.animate;
  requests.repaint_after = pacing.after;
  requests.pointer_held = ImGui::IsAnyMouseDown();
  requests.item_active = ImGui::IsAnyItemActive();
  requests.text_input = io.WantTextInput;
  requests.dialog_open = picker.is_open();
  return requests;
}

}  // namespace

void run_window_loop(WindowBackend& backend, std::string title, const AppCreator& create) {
  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // the settings file is the only stored state
  io.LogFilename = nullptr;
  io.ConfigFlags &= ~ImGuiConfigFlags_NavEnableKeyboard;
  backend.init_toolkit();
  ImGui_ImplOpenGL3_Init();
  ImGui_ImplOpenGL3_CreateDeviceObjects();

  FacePictures pictures(gl_texture_uploader());
  install_face_pictures(&pictures);
  WakeSignal wake([&backend] { backend.post_wake(); });
  CreationContext creation{wake.waker(), &backend.folder_picker()};
  upload_fonts_when_rebuilt();  // the creator may measure texts
  std::unique_ptr<WindowApp> app = create(creation);

  // A creator that returns null skips the frames but still passes through the whole teardown
  // below.
  if (app) {
    run_frame_loop(backend, wake, [&](double now) {
      // Must come before `ImGui::NewFrame`, which locks the font atlas until the frame ends.
      upload_fonts_when_rebuilt();
      ImGui_ImplOpenGL3_NewFrame();
      backend.new_toolkit_frame();
      ImGui::NewFrame();
      FrameContext frame(now, ViewportState{title, backend.inner_size(), backend.maximized()},
                         read_input_snapshot());
      app->frame(frame);
      render(backend);
      FrameOutcome outcome;
      outcome.close = apply_commands(backend, frame.commands(), title);
      outcome.requests = requests_of(frame, backend.folder_picker());
      return outcome;
    });
  }

  // The application goes first, while the pictures, the wake signal and the OpenGL context it may
  // use still exist.
  app.reset();
  pictures.clear();
  install_face_pictures(nullptr);
  // The wake callback holds a reference to the backend, so it is closed before this function
  // returns and the caller destroys the backend.
  wake.close();
  ImGui_ImplOpenGL3_Shutdown();
  backend.shutdown_toolkit();
  forget_fonts();
  ImGui::DestroyContext();
}

}  // namespace velquor::ui
