#pragma once
// Write identifiers: each write sent to the worker is named by one, handed out from 1 upward. They
// never wrap, because an outcome for a reused identifier would be booked against the wrong write.

#include <cstdint>
#include <optional>

namespace velquor::write_tracker {

using WriteId = std::uint64_t;

// The identifier after `last` (0 before the first); none when `last` is the maximum.
std::optional<WriteId> next_write_id(WriteId last);

// Hands out the identifier after `last` and stores it there. At the maximum the program stops
// with "write ID exhausted".
WriteId issue_write_id(WriteId& last);

}  // namespace velquor::write_tracker
