/*
 * Counts write identifiers upward in the caller's own counter, checking for the maximum before
 * adding, so the sum cannot wrap to 0.
 */
#include "write_tracker/write_ids.hpp"

#include <limits>

#include "core/fatal.hpp"

namespace velquor::write_tracker {

std::optional<WriteId> next_write_id(WriteId last) {
  if (last == std::numeric_limits<WriteId>::max()) return std::nullopt;
  return last + 1;
}

WriteId issue_write_id(WriteId& last) {
  const std::optional<WriteId> next = next_write_id(last);
  if (!next) stop_program("write ID exhausted");
  last = *next;
  return *next;
}

}  // namespace velquor::write_tracker
