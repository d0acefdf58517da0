#pragma once
// The writes sent to the worker whose outcome has not come back yet. Writes are awaiting
// confirmation while `writes` is not empty; the shell sends no new batch and the history makes no
// undo until then.

#include <unordered_map>

#include "write_tracker/memory_write.hpp"
#include "write_tracker/submitted_write.hpp"
#include "write_tracker/write_ids.hpp"

namespace velquor::write_tracker {

struct TrackedWrite {
  MemoryWrite write;
  bool is_undo = false;  // the write reverses an earlier apply
  friend bool operator==(const TrackedWrite&, const TrackedWrite&) = default;
};

struct WriteTracker {
  std::unordered_map<WriteId, TrackedWrite> writes;
  WriteId last_write_id = 0;  // 0 before the first
};

// Names the write with the next identifier, keeps it until its outcome, and returns what the shell
// sends as Command::Write: for an apply the old bytes are expected and the new ones written, for an
// undo the two are swapped. At the last identifier the program stops with "write ID exhausted".
SubmittedWrite register_write(WriteTracker& tracker, MemoryWrite write, bool is_undo);

}  // namespace velquor::write_tracker
