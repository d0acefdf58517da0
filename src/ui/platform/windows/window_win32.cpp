// The window framework on Win32: the window, its WGL context and its messages. Everything that
// names Win32 or WGL is here; the loop and the frame are window_loop.cpp's, the same on every
// system, and window_glfw.cpp is the Linux form of the same interface.

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_impl_win32.h>

#include <chrono>
#include <cmath>
#include <string>
#include <utility>

#include "core/platform/windows/system_message.hpp"
#include "core/text.hpp"
#include "ui/platform/windows/windows_folder_picker.hpp"
#include "ui/window.hpp"
#include "ui/window_loop.hpp"

// The backend's message handler; its header leaves the declaration to the program.
extern IMGUI_IMPL_API LRESULT ImGui_ImplWin32_WndProcHandler(HWND window, UINT message,
                                                             WPARAM wparam, LPARAM lparam);

namespace velquor::ui {
namespace {

// Posted by a Waker: it only ends the wait; the wake-up itself is marked in the loop's WakeSignal.
constexpr UINT kWakeMessage = WM_APP + 1;

// wchar_t has 16 bits on Windows, so the UTF-16 units are copied one for one and a surrogate pair
// stays two units.
std::wstring wide(std::string_view text) {
  const std::u16string units = utf8_to_utf16(text);
  return std::wstring(units.begin(), units.end());
}

// To be called straight after the call that failed: a later Win32 call on the thread may overwrite
// the code.
std::string last_error() { return velquor::platform::windows_error_text(GetLastError()); }

// What the window procedure tells the loop.
struct LoopState {
  // Set by the window procedure and cleared by `take_input`, whereas `close_requested` stays set
  // once raised.
  bool input_arrived = false;
  bool close_requested = false;
};

// The messages after which the toolkit needs a few frames, as the input callbacks on Linux.
bool is_input(UINT message) {
  // Size, paint and display changes are not input, but they need a new frame as well. WM_PAINT
  // matters most: the window procedure draws nothing for it, so this mark is what brings the
  // redraw.
  return (message >= WM_KEYFIRST && message <= WM_KEYLAST) ||
         (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) || message == WM_MOUSELEAVE ||
         message == WM_SETFOCUS || message == WM_KILLFOCUS || message == WM_SIZE ||
         message == WM_PAINT || message == WM_DISPLAYCHANGE;
}

LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  // Null for messages sent while CreateWindowExW runs, because the pointer is stored after it
  // returns, and again once `run_window` has cleared it. Hence the null checks.
  auto* state = reinterpret_cast<LoopState*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  // Marked before the toolkit sees the message, since the toolkit may consume it and end the
  // procedure early.
  if (state != nullptr && is_input(message)) state->input_arrived = true;
  if (ImGui::GetCurrentContext() != nullptr &&
      ImGui_ImplWin32_WndProcHandler(window, message, wparam, lparam) != 0) {
    return 1;
  }
  switch (message) {
    case kWakeMessage:
      return 0;
    case WM_CLOSE:  // the loop ends and the window goes after it
      // The default handling would destroy the window at once, while the loop still draws into it
      // through its GL context.
      if (state != nullptr) state->close_requested = true;
      return 0;
    case WM_PAINT:  // the next frame draws it
      // Without this the region stays invalid and Windows keeps producing WM_PAINT, so the queue
      // would not run dry.
      ValidateRect(window, nullptr);
      return 0;
    case WM_ERASEBKGND:  // every frame clears it
      return 1;
    default:
      return DefWindowProcW(window, message, wparam, lparam);
  }
}

// The icon from straight-alpha RGBA pixels: a top-down 32-bit colour bitmap and an empty mask.
HICON make_icon(const RgbaImage& image) {
  BITMAPV5HEADER header{};
  header.bV5Size = sizeof header;
  header.bV5Width = image.width;
  header.bV5Height = -image.height;
  header.bV5Planes = 1;
  header.bV5BitCount = 32;
  header.bV5Compression = BI_BITFIELDS;
  // On a little-endian machine these masks mean the bytes lie as blue, green, red, alpha. The loop
  // below swaps red and blue for that: RGBA 10 20 30 FF is stored as 30 20 10 FF and read as
  // 0xFF102030.
  header.bV5RedMask = 0x00FF0000;
  header.bV5GreenMask = 0x0000FF00;
  header.bV5BlueMask = 0x000000FF;
  header.bV5AlphaMask = 0xFF000000;
  void* bits = nullptr;
  HDC screen = GetDC(nullptr);
  HBITMAP colour = CreateDIBSection(screen, reinterpret_cast<const BITMAPINFO*>(&header),
                                    DIB_RGB_COLORS, &bits, nullptr, 0);
  ReleaseDC(nullptr, screen);
  if (colour == nullptr || bits == nullptr) return nullptr;
  auto* out = static_cast<std::uint8_t*>(bits);
  const std::size_t count = static_cast<std::size_t>(image.width) *
                            static_cast<std::size_t>(image.height);
  // The second condition guards against a pixel array shorter than the size claims: a 2 x 2 image
  // with 12 bytes copies three pixels and stops.
  for (std::size_t i = 0; i < count && i * 4 + 3 < image.pixels.size(); ++i) {
    out[i * 4 + 0] = image.pixels[i * 4 + 2];
    out[i * 4 + 1] = image.pixels[i * 4 + 1];
    out[i * 4 + 2] = image.pixels[i * 4 + 0];
    out[i * 4 + 3] = image.pixels[i * 4 + 3];
  }
  HBITMAP mask = CreateBitmap(image.width, image.height, 1, 1, nullptr);
  ICONINFO info{};
  info.fIcon = TRUE;
  info.hbmMask = mask;
  info.hbmColor = colour;
  HICON icon = mask != nullptr ? CreateIconIndirect(&info) : nullptr;
  // CreateIconIndirect makes its own copies of the bitmaps, so both go here whether it succeeded
  // or not. The caller owns the icon and must destroy it.
  if (mask != nullptr) DeleteObject(mask);
  DeleteObject(colour);
  return icon;
}

// Window creation and `outer_size` must use the same two styles, or the client area would not get
// the size asked for.
constexpr DWORD kStyle = WS_OVERLAPPEDWINDOW;
constexpr DWORD kExStyle = WS_EX_APPWINDOW;

// The outer size for an inner (client) size.
SIZE outer_size(WindowSize inner) {
  RECT rect{0, 0, std::max(1, inner.width), std::max(1, inner.height)};
  AdjustWindowRectEx(&rect, kStyle, FALSE, kExStyle);
  // The adjusted rectangle grows around the client area, so left and top can turn negative and the
  // size has to be a difference.
  return SIZE{rect.right - rect.left, rect.bottom - rect.top};
}

// Everything the window owns, released in reverse order on every way out.
struct NativeWindow {
  std::wstring class_name;
  HINSTANCE instance = GetModuleHandleW(nullptr);
  bool class_registered = false;
  HWND window = nullptr;
  HDC dc = nullptr;
  HGLRC gl = nullptr;
  HICON icon = nullptr;

  ~NativeWindow() {
    // The order matters: the context is released before it is deleted, the DC goes back while its
    // window exists, and the class can be unregistered only once its window is gone. The null
    // checks let a half-opened window be cleaned up too.
    if (gl != nullptr) {
      wglMakeCurrent(nullptr, nullptr);
      wglDeleteContext(gl);
    }
    if (dc != nullptr) ReleaseDC(window, dc);
    if (window != nullptr) DestroyWindow(window);
    if (icon != nullptr) DestroyIcon(icon);
    if (class_registered) UnregisterClassW(class_name.c_str(), instance);
  }
};

// Fills `native` step by step. On a failure it just returns the error, and the destructor of
// NativeWindow releases what had been made by then.
Result<void> open_native_window(NativeWindow& native, const WindowOptions& options,
                                LoopState& state) {
  native.class_name = wide(options.app_name.empty() ? "Velquor" : options.app_name);
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.style = CS_OWNDC | CS_HREDRAW | CS_VREDRAW;  // a GL context needs its own DC
  window_class.lpfnWndProc = window_procedure;
  window_class.hInstance = native.instance;
  window_class.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  window_class.lpszClassName = native.class_name.c_str();
  if (RegisterClassExW(&window_class) == 0) {
    return std::unexpected(fmt::format("the window class could not be registered: {}",
                                       last_error()));
  }
  native.class_registered = true;

  const SIZE outer = outer_size(options.inner_size);
  native.window = CreateWindowExW(kExStyle, native.class_name.c_str(), wide(options.title).c_str(),
                                  kStyle, CW_USEDEFAULT, CW_USEDEFAULT, outer.cx, outer.cy,
                                  nullptr, nullptr, native.instance, nullptr);
  if (native.window == nullptr) {
    return std::unexpected(fmt::format("the window could not be created: {}", last_error()));
  }
  // From here on the window holds the address of `state`, which must therefore outlive it or be
  // taken out first.
  SetWindowLongPtrW(native.window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&state));

  native.dc = GetDC(native.window);
  PIXELFORMATDESCRIPTOR format{};
  format.nSize = sizeof format;
  format.nVersion = 1;
  format.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
  format.iPixelType = PFD_TYPE_RGBA;
  format.cColorBits = 32;
  format.cAlphaBits = 8;
  format.iLayerType = PFD_MAIN_PLANE;
  // The format has to be set before the context is created. Without a DC the choice counts as 0
  // and ends in the same error.
  const int chosen = native.dc != nullptr ? ChoosePixelFormat(native.dc, &format) : 0;
  if (chosen == 0 || SetPixelFormat(native.dc, chosen, &format) == FALSE) {
    return std::unexpected(fmt::format("no OpenGL pixel format for the window: {}", last_error()));
  }
  native.gl = wglCreateContext(native.dc);
  if (native.gl == nullptr || wglMakeCurrent(native.dc, native.gl) == FALSE) {
    return std::unexpected(fmt::format("the OpenGL context could not be created: {}",
                                       last_error()));
  }
  // Swaps wait for the screen's refresh where the driver allows it.
  using SwapInterval = BOOL(WINAPI*)(int);
  // The lookup needs a current context, so it cannot move above wglMakeCurrent. A driver without
  // the extension gives null, and its default swap behaviour stays.
  if (const PROC proc = wglGetProcAddress("wglSwapIntervalEXT")) {
    reinterpret_cast<SwapInterval>(reinterpret_cast<void*>(proc))(1);
  }

  if (options.icon && options.icon->width > 0 && options.icon->height > 0) {
    // A missing icon is no error: the window opens without it. The handle is kept in `native`
    // because WM_SETICON does not take ownership.
    native.icon = make_icon(*options.icon);
    if (native.icon != nullptr) {
      SendMessageW(native.window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(native.icon));
      SendMessageW(native.window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(native.icon));
    }
  }
  ShowWindow(native.window, SW_SHOWDEFAULT);
  UpdateWindow(native.window);
  return {};
}

// Win32's side of the shared loop (window_loop.cpp).
class Win32Backend final : public WindowBackend {
 public:
  Win32Backend(NativeWindow& native, LoopState& state)
      : native_(native), state_(state), picker_(native.window) {}

  double now() override {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  }
  void wait_events(double seconds) override {
    if (seconds > 0.0) {
      // Rounded up: waking a little early would only spin until the deadline.
      const auto milliseconds = static_cast<DWORD>(std::ceil(seconds * 1000.0));
      // Wakes for messages or at the deadline: 0.0004 s becomes 1 ms, not 0. MWMO_INPUTAVAILABLE
      // makes it return also for messages already in the queue that an earlier look has seen;
      // otherwise it could sleep on them. With zero or negative seconds there is no wait, just the
      // emptying below.
      MsgWaitForMultipleObjectsEx(0, nullptr, milliseconds, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }
    MSG message;
    // Takes what is queued for the whole thread, not for one window, since WM_QUIT belongs to no
    // window and a filter on the handle would miss it.
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != FALSE) {
      if (message.message == WM_QUIT) state_.close_requested = true;
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
  bool close_requested() override { return state_.close_requested; }
  // Reads and clears in one go, so each burst of input is reported once.
  bool take_input() override { return std::exchange(state_.input_arrived, false); }

  void init_toolkit() override { ImGui_ImplWin32_Init(native_.window); }
  void new_toolkit_frame() override { ImGui_ImplWin32_NewFrame(); }
  void shutdown_toolkit() override { ImGui_ImplWin32_Shutdown(); }

  WindowSize inner_size() override {
    RECT client{};
    GetClientRect(native_.window, &client);
    return {client.right - client.left, client.bottom - client.top};
  }
  bool maximized() override { return IsZoomed(native_.window) != FALSE; }
  WindowSize framebuffer_size() override { return inner_size(); }
  void swap_buffers() override { SwapBuffers(native_.dc); }
  void set_title(const std::string& title) override {
    SetWindowTextW(native_.window, wide(title).c_str());
  }
  void set_inner_size(WindowSize size) override {
    const SIZE outer = outer_size(size);
    // The zeros for the position and the null for the order are ignored because of the flags.
    SetWindowPos(native_.window, nullptr, 0, 0, outer.cx, outer.cy,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  FolderPicker& folder_picker() override { return picker_; }
  // Posting returns without waiting for the window procedure, so another thread can call this
  // while the loop sleeps; a sent message would block the caller.
  void post_wake() override { PostMessageW(native_.window, kWakeMessage, 0, 0); }

 private:
  NativeWindow& native_;
  LoopState& state_;
  WindowsFolderPicker picker_;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace

Result<void> run_window(const WindowOptions& options, const AppCreator& create) {
  // Declared before `native` so that it is destroyed after it: when opening fails late, the window
  // still points here while it is being destroyed.
  LoopState state;
  NativeWindow native;
  if (auto opened = open_native_window(native, options, state); !opened) return opened;
  {
    // The inner block ends the backend, and with it the folder picker, while the owner window
    // still exists.
    Win32Backend backend(native, state);
    run_window_loop(backend, options.title, create);
  }
  // Messages sent during the window's destruction then find no state and leave the flags alone.
  SetWindowLongPtrW(native.window, GWLP_USERDATA, 0);
  return {};
}

}  // namespace velquor::ui
