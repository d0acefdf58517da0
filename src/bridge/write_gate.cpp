/*
 * Judges one submitted write against the worker's current state and answers it with a single
 * Reply. The session, the address map and the save are checked first; then the path splits. A
 * write with a policy guard goes to club_policy::apply_policy_byte, which does its own size,
 * address and content checks. A plain write is checked here for size and range, compared with what
 * memory holds now, and then written.
 */
#include "bridge/write_gate.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <limits>
#include <string>

#include "club_policy/policy_apply.hpp"
#include "address_map/layout_scan_cache.hpp"
#include "process/memory.hpp"
#include "process/readers.hpp"

namespace velquor::bridge {

namespace {

// The false flag tells the receiver that nothing was written, so this helper fits just the paths
// that end before a memory write.
Reply refuse(const write_tracker::SubmittedWrite& write, std::string text) {
  return Reply::WriteResult{write.write_id, std::move(text), false};
}

}  // namespace

// Zero is refused first because length - 1 would wrap. Comparing with max - (length - 1) keeps the
// addition below from wrapping: address max with length 2 is refused here, while with length 1 it
// passes on to the pointer test.
bool is_writable_range(std::uint64_t address, std::uint64_t length) {
  if (length == 0) return false;
  if (address > std::numeric_limits<std::uint64_t>::max() - (length - 1)) return false;
  const std::uint64_t last = address + (length - 1);
  return process::is_plausible_pointer(address) && process::is_plausible_pointer(last);
}

Reply run_write_gate(const WriteGateState& state, const write_tracker::SubmittedWrite& write) {
  if (state.session == nullptr) return refuse(write, std::string(kWriteNoSession));
  const game_identity::AttachedGame& session = *state.session;
  if (game_identity::is_scanned_map(session.build))
    return refuse(write, std::string(kWriteScannedMap));
  // A fresh probe for every write: a save replaced since the last poll is refused at once.
  if (state.save == nullptr || !save_confirmed(session, *state.save)) {
    return refuse(write, std::string(kWriteSaveNotReady));
  }

  if (write.policy_guard) {
    if (!state.policy_writes_enabled) return refuse(write, std::string(kWritePolicyDisabled));
    // Raised before the call because the byte is written inside it; a refusal in there still comes
    // back as a normal outcome, with its own written flag.
    if (state.reached_memory != nullptr) *state.reached_memory = true;
    club_policy::PolicyOutcome outcome =
        club_policy::apply_policy_byte(*write.policy_guard, session, state.policy_session,
                                       write.address, write.expected, write.data);
    if (outcome.result) return Reply::PolicyWriteResult{write.write_id, std::move(*outcome.result)};
    return Reply::WriteResult{write.write_id, std::move(outcome.result.error()), outcome.written};
  }

  const std::uint64_t n = write.expected.size();
  if (write.data.size() != n || n == 0) return refuse(write, std::string(kWriteBadSizes));
  if (!is_writable_range(write.address, n)) return refuse(write, std::string(kWriteBadRange));
  const auto now = process::read_memory(session.process, write.address, n);
  if (!now) return refuse(write, fmt::format("{}: {}", kWriteMemoryChanged, now.error()));
  // The four-iterator form also compares lengths, so a short read counts as changed memory.
  if (!std::equal(now->begin(), now->end(), write.expected.begin(), write.expected.end())) {
    return refuse(write, std::string(kWriteMemoryChanged));
  }
  if (state.reached_memory != nullptr) *state.reached_memory = true;
  const auto written = process::write_memory(session.process, write.address, write.data);
  // A failed write call may have changed some bytes already, hence the true flag.
  if (!written) return Reply::WriteResult{write.write_id, written.error(), true};
  return Reply::PolicyWriteResult{write.write_id, std::nullopt};
}

}  // namespace velquor::bridge
