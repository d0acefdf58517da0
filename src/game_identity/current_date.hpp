#pragma once
// The game's current date, read through the date word of the build in use.

#include <optional>

#include "fields/game_date.hpp"
#include "game_identity/attached_game.hpp"

namespace velquor::game_identity {

// The game's current date from `rva_current_date` of the build in use; none when the build has
// no date word, the word cannot be read or holds no valid date.
std::optional<fields::GameDate> read_current_date(const AttachedGame& game);

}  // namespace velquor::game_identity
