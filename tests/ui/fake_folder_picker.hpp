#pragma once
// A folder picker for tests: each dialog gives the next scripted answer after a chosen number of
// polls, and the dialogs started are counted.

#include <deque>
#include <utility>

#include "ui/folder_picker.hpp"

namespace velquor::ui::headless {

class FakeFolderPicker final : public FolderPicker {
 public:
  // The answer of the next dialog, given on its `polls`-th poll (1: the first poll after start).
  void script(FolderChoice answer, int polls = 1) { script_.push_back({std::move(answer), polls}); }

  bool start() override {
    if (open_) return false;
    open_ = true;
    ++started_;
    polls_ = 0;
    return true;
  }
  bool is_open() const override { return open_; }
  std::optional<FolderChoice> poll() override {
    if (!open_) return std::nullopt;
    if (script_.empty()) {  // nothing scripted: the user cancels
      open_ = false;
      return FolderChoice{std::nullopt, kFolderPickCancelled};
    }
    if (++polls_ < script_.front().second) return std::nullopt;
    open_ = false;
    FolderChoice answer = std::move(script_.front().first);
    script_.pop_front();
    return answer;
  }

  int started() const { return started_; }

 private:
  std::deque<std::pair<FolderChoice, int>> script_;
  bool open_ = false;
  int started_ = 0;
  int polls_ = 0;
};

}  // namespace velquor::ui::headless
