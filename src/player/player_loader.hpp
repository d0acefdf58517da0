#pragma once
// Loads one player from game memory into a PlayerProfile. Only an unreadable main record fails
// the load; every name, sub-record, text, list and the date that cannot be read is left absent or
// marked unavailable, and the profile is still returned. Worker thread only.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/bytes.hpp"
#include "core/result.hpp"
#include "player/player_profile.hpp"
#include "game_identity/attached_game.hpp"

namespace velquor::player {

// The player record at `address` in its plain layout (a player-coach object's extra block cut
// out) and that block's size.
struct PlayerRecordImage {
  Bytes image;
  std::uint64_t player_coach_extra = 0;
};

// Errors: "invalid player pointer: 0x{:X}", "player size overflow", "unreadable player record",
// "invalid player person range".
Result<PlayerProfile> load_player_profile(const game_identity::AttachedGame& game,
                                          std::uint64_t address, std::uint64_t index);

Result<PlayerRecordImage> read_player_record(const game_identity::AttachedGame& game,
                                             std::uint64_t address);

// The display name from the name fields of a plain-layout image: the common name, else first and
// last name, else the short form of the full-name strings.
std::optional<std::string> read_player_names(const game_identity::AttachedGame& game,
                                             ByteView image);

}  // namespace velquor::player
