#pragma once
// One write of a user action as the edit history keeps it: what the user sees of it, the bytes
// before and after, the trial's guard when it is a contract-policy write, and where it goes.

#include <cstdint>
#include <optional>
#include <string>

#include "club_policy/policy_types.hpp"
#include "core/bytes.hpp"
#include "core/clock.hpp"

namespace velquor::write_tracker {

struct MemoryWrite {
  std::string description;  // the edit's one-line text
  Bytes old_bytes;
  Bytes new_bytes;
  // Carried unchanged to the worker; nothing here looks inside it.
  std::optional<club_policy::PolicyGuard> policy_guard;
  MonoTime created{};  // when the shell built the write
  std::uint64_t address = 0;
  friend bool operator==(const MemoryWrite&, const MemoryWrite&) = default;
};

}  // namespace velquor::write_tracker
