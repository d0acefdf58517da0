// The Windows folder picker against the real common item dialog (run under Wine on an X server
// of its own): a dialog closed by the user answers "cancelled" once, a second start while one is
// open does nothing, and a picker destroyed with its dialog open closes it and returns.
// Prints what it found; exits 1 when a check fails.

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>

#include "ui/platform/windows/windows_folder_picker.hpp"

namespace {

using namespace velquor::ui;
using clock_type = std::chrono::steady_clock;

int failures = 0;

void check(bool ok, const char* what) {
  std::printf("%s: %s\n", ok ? "ok" : "FAIL", what);
  if (!ok) ++failures;
}

BOOL CALLBACK find_visible(HWND window, LPARAM found) {
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  if (process == GetCurrentProcessId() && IsWindowVisible(window)) {
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
  }
  return TRUE;
}

// The dialog's window, once it shows (none after `seconds`).
HWND wait_for_dialog(double seconds) {
  const auto until = clock_type::now() + std::chrono::duration<double>(seconds);
  while (clock_type::now() < until) {
    HWND found = nullptr;
    EnumWindows(find_visible, reinterpret_cast<LPARAM>(&found));
    if (found != nullptr) return found;
    Sleep(100);
  }
  return nullptr;
}

std::optional<FolderChoice> wait_for_answer(FolderPicker& picker, double seconds) {
  const auto until = clock_type::now() + std::chrono::duration<double>(seconds);
  while (clock_type::now() < until) {
    if (auto answer = picker.poll()) return answer;
    Sleep(50);
  }
  return std::nullopt;
}

}  // namespace

int main() {
  {
    WindowsFolderPicker picker;
    check(!picker.is_open() && !picker.poll(), "nothing open and no answer before a start");
    check(picker.start(), "the dialog starts");
    check(picker.is_open(), "open after the start");
    check(!picker.start(), "a second start while open does nothing");
    HWND dialog = wait_for_dialog(30);
    check(dialog != nullptr, "the dialog shows");
    check(!picker.poll(), "no answer while the dialog is open");
    if (dialog != nullptr) PostMessageW(dialog, WM_CLOSE, 0, 0);
    const auto answer = wait_for_answer(picker, 20);
    check(answer && !answer->folder && answer->status == kFolderPickCancelled,
          "a closed dialog answers cancelled");
    if (answer) std::printf("status: %s\n", answer->status.c_str());
    check(!picker.is_open() && !picker.poll(), "the answer is given once");
  }
  {
    auto picker = std::make_unique<WindowsFolderPicker>();
    picker->start();
    check(wait_for_dialog(30) != nullptr, "the second dialog shows");
    const auto start = clock_type::now();
    picker.reset();
    const double took = std::chrono::duration<double>(clock_type::now() - start).count();
    std::printf("the picker went in %.2f s\n", took);
    check(took < 5.0, "a picker destroyed while open closes its dialog at once");
  }
  return failures == 0 ? 0 : 1;
}
