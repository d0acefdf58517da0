/*
 * Carries out one guarded policy byte change, in either direction, and decides from memory whether
 * it took effect. The request must first match the guard's session, process, address and pair of
 * values; then revalidate_witnesses compares the remembered bytes with the game, the byte is read
 * once more, written, and the witnesses are compared again with the new value. The outcome keeps
 * three cases apart: refused before the write, confirmed by the read-back, or not confirmed, when
 * memory may have changed.
 */
#include "club_policy/policy_apply.hpp"

#include <algorithm>
#include <limits>

#include <fmt/format.h>

#include "club_policy/policy_reads.hpp"
#include "game_identity/builds.hpp"
#include "process/memory.hpp"
#include "process/readers.hpp"

namespace velquor::club_policy {

namespace {

constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

const char* const kInvalidGuard = "Invalid guard";

// The write call's result as the outcome text shows it.
std::string write_result_debug(const Result<void>& written) {
  if (written) return "Ok(())";
  return fmt::format("Err({})", game_identity::debug_text(written.error()));
}

}  // namespace

// Called twice by apply_policy_byte: before the write with the old byte and after it with the new
// one. It stops at the first witness that cannot be read or differs, and names it in the error.
Result<void> revalidate_witnesses(const PolicyGuard& guard,
                                  const game_identity::AttachedGame& session,
                                  std::uint8_t policy_byte) {
  for (std::size_t i = 0; i < guard.witnesses.size(); ++i) {
    const PolicyWitness& witness = guard.witnesses[i];
    Bytes expected = witness.bytes;
    // The witness holds the byte as it was at the preview, so the copy is patched to the value
    // wanted now. If the original were 4 and the proposed value 1, an Undo would check for 1
    // before its write and for 4 after it; without the patch the info witness would look stale.
    if (i == guard.info_witness) {
      if (guard.policy_offset >= expected.size()) return fail(kInvalidGuard);
      expected[static_cast<std::size_t>(guard.policy_offset)] = policy_byte;
    }
    auto now = read_bounded(session, policy_read_callback, witness.address, expected.size());
    if (!now) {
      return fail(fmt::format("Cannot validate {} at 0x{:X}: {}", witness.label, witness.address,
                              now.error()));
    }
    // Both ends are passed, so a shorter read stops the comparison early and is reported as a
    // change at the first missing byte.
    const auto [at, unused] =
        std::mismatch(expected.begin(), expected.end(), now->begin(), now->end());
    if (at != expected.end()) {
      return fail(fmt::format(
          "Stale policy preview/Undo: {} at 0x{:X} (+0x{:X}) changed; identity, ownership, date, "
          "policy or save must be rechecked",
          witness.label, witness.address, at - expected.begin()));
    }
  }
  return {};
}

PolicyOutcome apply_policy_byte(const PolicyGuard& guard,
                                const game_identity::AttachedGame& session,
                                std::uint64_t policy_session, std::uint64_t address,
                                ByteView expected, ByteView data) {
  // Same build and module file as at the preview: the file is hashed again.
  auto gate = policy_support_gate(session);
  if (!gate) return PolicyOutcome::refused(std::move(gate.error()));
  // Both must match: the session value ties the guard to the attachment it was prepared in, the
  // pid to the process.
  if (guard.session != policy_session || guard.pid != session.pid) {
    return PolicyOutcome::refused("Stale policy attachment session");
  }

  // The index is tested before it is used as a subscript below and in revalidate_witnesses.
  if (guard.info_witness >= guard.witnesses.size()) return PolicyOutcome::refused(kInvalidGuard);
  const std::uint64_t info_address = guard.witnesses[guard.info_witness].address;
  // Compared by subtraction, so the sum below cannot wrap round to a low address.
  if (guard.policy_offset > kMax - info_address) {
    return PolicyOutcome::refused("Invalid policy memory range");
  }
  const std::uint64_t byte_address = info_address + guard.policy_offset;
  if (!process::is_plausible_pointer(info_address) ||
      !process::is_plausible_pointer(byte_address)) {
    return PolicyOutcome::refused("Invalid policy memory range");
  }

  // Exactly the previewed byte, in one direction or the other.
  const bool one_byte = expected.size() == 1 && data.size() == 1 && address == byte_address;
  // The one_byte test comes first, so an empty view is not indexed. With original 4 and proposed
  // 1, 4 to 1 is Apply and 1 to 4 is Undo; 4 to 4 or 1 to 2 is refused.
  const bool apply = one_byte && expected[0] == guard.original && data[0] == guard.proposed;
  const bool undo = one_byte && expected[0] == guard.proposed && data[0] == guard.original;
  if (!apply && !undo) {
    return PolicyOutcome::refused("Policy guard permits only the previewed one-byte Apply or Undo");
  }
  const std::uint8_t from = expected[0];
  const std::uint8_t to = data[0];

  if (auto valid = revalidate_witnesses(guard, session, from); !valid) {
    return PolicyOutcome::refused(std::move(valid.error()));
  }
  // The last look right before the write narrows the window in which the game could have moved.
  auto current = process::read_memory(session.process, byte_address, 1);
  if (!current) return PolicyOutcome::refused(std::move(current.error()));
  // Guards the index below against a read that succeeds but returns no bytes.
  if (current->empty()) return PolicyOutcome::refused("Truncated policy record");
  if ((*current)[0] != from) {
    return PolicyOutcome::refused(
        "Original policy byte changed immediately before writing; prepare again");
  }

  const std::uint8_t byte[1] = {to};
  // An error does not prove that nothing was written: only the read-back decides.
  const Result<void> written = process::write_memory(session.process, byte_address, byte);

  // Runs whether or not the write call reported success. It compares all witnesses again, so it
  // also notices a change elsewhere in the guarded records.
  auto readback = revalidate_witnesses(guard, session, to);
  if (readback) {
    if (written) return PolicyOutcome::confirmed(std::nullopt);
    // After an Undo there is nothing left to undo: the note says the original byte is back.
    return PolicyOutcome::confirmed(fmt::format(
        "Write API reported {}, but complete guarded readback confirms the requested byte. {}",
        written.error(),
        apply ? "Undo is available." : "The original policy byte is restored."));
  }
  // Reached even when the write call succeeded, if the read-back failed or found a difference. It
  // is kept apart from a refusal because the byte may already be the new one.
  return PolicyOutcome::not_confirmed(fmt::format(
      "Policy write not confirmed; memory may have changed. {}. Write API: {}. Inspect readback "
      "before retrying; the untouched backup is the recovery path.",
      readback.error(), write_result_debug(written)));
}

}  // namespace velquor::club_policy
