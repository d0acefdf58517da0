#pragma once
// One guarded write as it travels to the worker in Command::Write: the bytes that must be in game
// memory, the bytes to put there, the trial's guard when it is a contract-policy write, and the
// identifier under which the edit history waits for the outcome. Only the write tracker makes
// them; the worker only reads them and echoes the identifier.

#include <cstdint>
#include <optional>

#include "club_policy/policy_types.hpp"
#include "core/bytes.hpp"
#include "write_tracker/write_ids.hpp"

namespace velquor::write_tracker {

struct SubmittedWrite {
  Bytes expected;  // for an undo: the bytes the apply wrote
  Bytes data;      // for an undo: the original bytes
  std::optional<club_policy::PolicyGuard> policy_guard;
  WriteId write_id = 0;
  std::uint64_t address = 0;
  friend bool operator==(const SubmittedWrite&, const SubmittedWrite&) = default;
};

}  // namespace velquor::write_tracker
