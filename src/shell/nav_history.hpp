#pragma once
// The back and forward history of the pages and profiles the user visited, like a browser's.
// The update pushes every visit the user starts and applies the entry that back or forward
// selects; going back or forward pushes nothing.

#include <cstddef>
#include <vector>

#include "shell/shell_types.hpp"

namespace velquor::shell {

class NavHistory {
 public:
  // One entry, the start page, current.
  NavHistory() : NavHistory(kStartPage) {}
  explicit NavHistory(Page page) { entries_.push_back(NavEntry::page(page)); }

  // Records a visit. A visit equal to the current entry changes nothing; any other drops the
  // forward part and becomes the current entry.
  void push(NavEntry entry);

  bool can_go_back() const { return cursor_ > 0; }
  bool can_go_forward() const { return cursor_ + 1 < entries_.size(); }

  // Moves the cursor one step and returns the entry to apply; null (and nothing moved) at the
  // oldest or the newest entry.
  const NavEntry* back();
  const NavEntry* forward();

  // Back to exactly one entry, `page`, current.
  void reset(Page page);

  const NavEntry& current() const { return entries_[cursor_]; }
  const std::vector<NavEntry>& entries() const { return entries_; }
  std::size_t cursor() const { return cursor_; }

 private:
  std::vector<NavEntry> entries_;  // oldest first, never empty
  std::size_t cursor_ = 0;         // always below entries_.size()
};

}  // namespace velquor::shell
