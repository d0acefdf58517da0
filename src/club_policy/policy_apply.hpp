#pragma once
// The only code of the contract-policy trial that writes to the game: one guarded byte. Apply
// turns the first policy byte from the original value into the proposed one, Undo turns it back.
// Before the write everything the preview proved is proved again; the write counts as done only
// when a complete read-back of every witness shows the new byte and nothing else changed.

#include <cstdint>

#include "club_policy/policy_types.hpp"
#include "core/bytes.hpp"
#include "core/result.hpp"
#include "game_identity/attached_game.hpp"

namespace velquor::club_policy {

// Reads every witness of the guard again; the policy byte must hold `policy_byte`, every other
// byte what the preview read.
Result<void> revalidate_witnesses(const PolicyGuard& guard,
                                  const game_identity::AttachedGame& session,
                                  std::uint8_t policy_byte);

// Carries out the write of a SubmittedWrite that holds `guard`. `policy_session` is the worker's
// policy session value now.
PolicyOutcome apply_policy_byte(const PolicyGuard& guard,
                                const game_identity::AttachedGame& session,
                                std::uint64_t policy_session, std::uint64_t address,
                                ByteView expected, ByteView data);

}  // namespace velquor::club_policy
