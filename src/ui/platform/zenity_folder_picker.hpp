#pragma once
// The folder picker of Linux desktops: zenity, started with an argument vector (never through a
// shell) and watched without blocking the window.

#include <sys/types.h>

#include <string>
#include <vector>

#include "ui/folder_picker.hpp"

namespace velquor::ui {

class ZenityFolderPicker final : public FolderPicker {
 public:
  // `program` is looked up on PATH when it holds no "/"; tests pass a stand-in.
  explicit ZenityFolderPicker(std::string program = "zenity");
  ~ZenityFolderPicker() override;
  ZenityFolderPicker(const ZenityFolderPicker&) = delete;
  ZenityFolderPicker& operator=(const ZenityFolderPicker&) = delete;

  bool start() override;
  bool is_open() const override { return child_ > 0; }
  std::optional<FolderChoice> poll() override;

 private:
  void drain();
  void close_pipe();

  std::string program_;
  pid_t child_ = -1;
  int pipe_ = -1;
  std::string output_;
  std::optional<FolderChoice> answer_;
};

}  // namespace velquor::ui
