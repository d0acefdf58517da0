#pragma once
// Loads one club from game memory into a ClubProfile: the record, its sub-records (info, finance,
// budget, stadium, senior team, home stadium), its names, nickname, nation and the home stadium's
// names. Only an unreadable club record fails the load; every sub-record or text that cannot be
// read is left absent. Worker thread only.

#include <cstdint>

#include "club/club_profile.hpp"
#include "core/result.hpp"
#include "game_identity/attached_game.hpp"

namespace velquor::club {

Result<ClubProfile> load_club_profile(const game_identity::AttachedGame& game,
                                      std::uint64_t address, std::uint64_t index);

}  // namespace velquor::club
