/*
 * Turns an edit into the write for the worker and files the edit under the same new identifier.
 */
#include "write_tracker/write_tracker.hpp"

#include <utility>

namespace velquor::write_tracker {

SubmittedWrite register_write(WriteTracker& tracker, MemoryWrite write, bool is_undo) {
  const WriteId id = issue_write_id(tracker.last_write_id);
  // Built first, because the insertion below moves `write` away.
  SubmittedWrite submitted{is_undo ? write.new_bytes : write.old_bytes,
                           is_undo ? write.old_bytes : write.new_bytes, write.policy_guard, id,
                           write.address};
  tracker.writes.insert_or_assign(id, TrackedWrite{std::move(write), is_undo});
  return submitted;
}

}  // namespace velquor::write_tracker
