/*
 * Moves a cursor over a list of visits, which is cut off after the cursor when a different visit
 * is pushed.
 */
#include "shell/nav_history.hpp"

#include <utility>

namespace velquor::shell {

void NavHistory::push(NavEntry entry) {
  if (entry == entries_[cursor_]) return;
  // Visits A, B, C with the cursor on A: pushing D leaves A, D and cursor 1.
  entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(cursor_ + 1), entries_.end());
  entries_.push_back(std::move(entry));
  cursor_ = entries_.size() - 1;
}

const NavEntry* NavHistory::back() {
  if (!can_go_back()) return nullptr;
  --cursor_;
  return &entries_[cursor_];
}

const NavEntry* NavHistory::forward() {
  if (!can_go_forward()) return nullptr;
  ++cursor_;
  return &entries_[cursor_];
}

void NavHistory::reset(Page page) {
  entries_.clear();
  entries_.push_back(NavEntry::page(page));
  cursor_ = 0;
}

}  // namespace velquor::shell
