#pragma once
// The summary of the attached game that the detection log shows: what attaching found, then the
// address map's work on it.

#include <string>
#include <string_view>

#include "game_identity/attached_game.hpp"
#include "game_identity/detection_log.hpp"

namespace velquor::address_map {

// The identity summary ("FM27 Game Pass; module hash: ...; status: ..."), then the scan summary
// and the validation summary when there are.
std::string build_summary(const game_identity::AttachedGame& game);

// The summary, a line feed and the note, to the log under the game's process ID.
void log_detection_note(const game_identity::AttachedGame& game, std::string_view note,
                        game_identity::DetectionLog& log = game_identity::process_detection_log());

}  // namespace velquor::address_map
