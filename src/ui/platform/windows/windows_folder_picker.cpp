/*
 * Shows the system's folder dialog on a thread of its own, so the window's loop keeps running
 * meanwhile. `start` launches the thread, which runs COM and the dialog and leaves its answer in a
 * block shared with the picker; `poll` collects it once the thread says it is done. The thread
 * holds its own reference to that block, so it can outlive the picker.
 */
#include "ui/platform/windows/windows_folder_picker.hpp"

// After windows.h: COM and the common item dialog.
#include <objbase.h>
#include <shobjidl.h>

#include <fmt/format.h>

#include <atomic>
#include <chrono>
#include <span>
#include <string>
#include <system_error>

#include "core/platform/windows/system_message.hpp"
#include "core/text.hpp"

namespace velquor::ui {

struct WindowsFolderPicker::Shared {
  std::atomic<bool> done{false};
  // Zero until the thread has started; the destructor uses it to find the dialog's windows.
  std::atomic<DWORD> thread_id{0};
  FolderChoice result;  // written by the dialog's thread before `done`
};

namespace {

std::string wide_text(const wchar_t* text, std::size_t length) {
  static_assert(sizeof(wchar_t) == sizeof(char16_t));
  return utf16_to_utf8(std::span<const char16_t>(reinterpret_cast<const char16_t*>(text), length));
}

FolderChoice failure(HRESULT code) {
  // An HRESULT failure is negative as a signed number; unsigned, it prints as the usual eight hex
  // digits, such as 0x80004005.
  const auto shown = static_cast<unsigned>(code);
  const std::string text = velquor::platform::windows_system_message(shown);
  return FolderChoice{std::nullopt,
                      text.empty()
                          ? fmt::format("O seletor de pastas falhou (0x{:08X}).", shown)
                          : fmt::format("O seletor de pastas falhou: {} (0x{:08X}).", text, shown)};
}

// Releases a COM pointer on every way out.
template <typename T>
struct Released {
  T* p = nullptr;
  ~Released() {
    if (p != nullptr) p->Release();
  }
};

FolderChoice show_dialog(HWND owner) {
  Released<IFileOpenDialog> dialog;
  HRESULT hr = CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER,
                                IID_PPV_ARGS(&dialog.p));
  if (FAILED(hr)) return failure(hr);
  FILEOPENDIALOGOPTIONS options = 0;
  if (FAILED(hr = dialog.p->GetOptions(&options))) return failure(hr);
  if (FAILED(hr = dialog.p->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM |
                                       FOS_PATHMUSTEXIST))) {
    return failure(hr);
  }
  hr = dialog.p->Show(owner);
  if (hr == HRESULT_FROM_WIN32(ERROR_CANCELLED)) return FolderChoice{std::nullopt, kFolderPickCancelled};
  if (FAILED(hr)) return failure(hr);
  Released<IShellItem> item;
  if (FAILED(hr = dialog.p->GetResult(&item.p))) return failure(hr);
  wchar_t* path = nullptr;
  hr = item.p->GetDisplayName(SIGDN_FILESYSPATH, &path);
  // Copied before the path is freed on the next line.
  std::string folder = SUCCEEDED(hr) && path != nullptr ? wide_text(path, wcslen(path)) : "";
  CoTaskMemFree(path);  // null, or the path, also when the call failed
  if (FAILED(hr)) return failure(hr);
  if (folder.empty()) return FolderChoice{std::nullopt, kFolderPickCancelled};
  return FolderChoice{std::move(folder), ""};
}

FolderChoice pick_folder(HWND owner) {
  const HRESULT init = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  if (FAILED(init)) return failure(init);
  // The dialog's COM pointers live inside `show_dialog`, so they are released before COM is shut
  // down on this thread.
  FolderChoice choice = show_dialog(owner);
  CoUninitialize();
  return choice;
}

BOOL CALLBACK close_window(HWND window, LPARAM) {
  PostMessageW(window, WM_CLOSE, 0, 0);
  // Goes on to the thread's next window.
  return TRUE;
}

}  // namespace

WindowsFolderPicker::WindowsFolderPicker(HWND owner) : owner_(owner) {}

WindowsFolderPicker::~WindowsFolderPicker() {
  if (!thread_.joinable()) return;
  // Closing the dialog's windows cancels it. A dialog that does not close within five seconds
  // is left to end on its own: its thread only touches what it shares with us.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!shared_->done && std::chrono::steady_clock::now() < give_up) {
    // Repeated every 50 ms, because the thread may not have an id or a window yet at the first
    // try.
    if (const DWORD id = shared_->thread_id) EnumThreadWindows(id, close_window, 0);
    Sleep(50);
  }
  if (shared_->done) {
    thread_.join();
  } else {
    thread_.detach();
  }
}

bool WindowsFolderPicker::start() {
  // Still joinable means a dialog is open or its answer has not been polled yet.
  if (thread_.joinable()) return false;
  answer_.reset();
  shared_ = std::make_shared<Shared>();
  try {
    thread_ = std::thread([shared = shared_, owner = owner_] {
      shared->thread_id = GetCurrentThreadId();
      shared->result = pick_folder(owner);
      // Set last: whoever sees it true may read `result`.
      shared->done = true;
    });
  } catch (const std::system_error& e) {
    // The call still returns true; the failure reaches the caller through `poll`, like a dialog's
    // own error.
    answer_ = FolderChoice{std::nullopt, fmt::format("O seletor de pastas falhou: {}", e.what())};
  }
  return true;
}

std::optional<FolderChoice> WindowsFolderPicker::poll() {
  if (thread_.joinable() && shared_->done) {
    thread_.join();
    answer_ = std::move(shared_->result);
  }
  auto answer = std::move(answer_);
  // A moved-from optional still counts as filled, so without the reset the next poll would return
  // an empty answer.
  answer_.reset();
  return answer;
}

}  // namespace velquor::ui
