#pragma once
// The edits of the player page that are not one catalogue field each: curing an injury,
// cancelling a suspension, a reputation value, and the move of edit targets past the block the
// game inserts into a player-coach record.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/bytes.hpp"
#include "edit_history/pending_edit.hpp"
#include "fields/details_layouts.hpp"
#include "fields/game_date.hpp"
#include "fields/schema.hpp"
#include "player/player_profile.hpp"

namespace velquor::profile {

// Shortens the injury so that nothing of it remains after `today` (the profile's own date). None
// without a date or when the injury already ends by then.
std::optional<edit_history::PendingEdit> cure_injury_edit(const player::InjuryEntry& injury,
                                                          std::optional<fields::GameDate> today);

// Ends the suspension at `today`. None for an open-ended one, without a date, or when it is over.
std::optional<edit_history::PendingEdit> cancel_suspension_edit(
    const player::AbsenceEntry& absence, std::optional<fields::GameDate> today);

inline constexpr std::uint16_t kOpenEnded = 65535;

// The line an absence shows ("Suspenso de {} até {}", "De férias até {}", ...).
std::string absence_text(const player::AbsenceEntry& absence,
                         const fields::PlayerDetailsLayout& layout);
// Whether the absence is the suspension kind that offers "Cancelar suspensão".
bool is_suspension(const player::AbsenceEntry& absence, const fields::PlayerDetailsLayout& layout);

// The three reputation fields in the card's order.
inline constexpr std::string_view REPUTATION_KEYS[] = {"p_current_rep", "p_home_rep",
                                                       "p_world_rep"};
inline constexpr std::uint16_t kReputationMax = 10000;

// The number editor's edit of one reputation field (clamped to 0..10000); none when the field is
// missing, outside the record, holds a value above the bound (shown read-only), or holds it already.
std::optional<edit_history::PendingEdit> reputation_edit(const fields::ReleaseSchema& schema,
                                                         Bytes& record,
                                                         std::uint64_t record_address,
                                                         std::string_view key,
                                                         std::uint32_t value);

// Moves the targets of edits that lie in the player block at or past the schema's insert offset
// by `insert` bytes. The editors see the record without the inserted block; the game does not.
void correct_player_coach_targets(const fields::ReleaseSchema& schema,
                                  std::uint64_t record_address, std::uint64_t insert,
                                  std::vector<edit_history::PendingEdit>& edits);

}  // namespace velquor::profile
