#pragma once
// The folder picker of Windows: the common item dialog in its folder form (IFileOpenDialog with
// FOS_PICKFOLDERS). The dialog is modal and runs its own message loop, so it runs on a thread of
// its own; the window's loop keeps drawing and takes the answer from `poll`.

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <memory>
#include <thread>

#include "ui/folder_picker.hpp"

namespace velquor::ui {

class WindowsFolderPicker final : public FolderPicker {
 public:
  // `owner` is the window the dialog belongs to (it stays disabled while the dialog is open);
  // none for a dialog of its own.
  explicit WindowsFolderPicker(HWND owner = nullptr);
  // An open dialog is closed (as cancelled) first.
  ~WindowsFolderPicker() override;
  WindowsFolderPicker(const WindowsFolderPicker&) = delete;
  WindowsFolderPicker& operator=(const WindowsFolderPicker&) = delete;

  bool start() override;
  bool is_open() const override { return thread_.joinable(); }
  std::optional<FolderChoice> poll() override;

  struct Shared;  // what the dialog's thread and the picker share

 private:
  HWND owner_;
  std::shared_ptr<Shared> shared_;
  std::thread thread_;
  std::optional<FolderChoice> answer_;
};

}  // namespace velquor::ui
