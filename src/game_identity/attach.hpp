#pragma once
// Attaching: a process ID becomes the AttachedGame through which the worker reaches the game. The
// module file's fingerprint either pins a recorded build (its map is trusted from then on) or the
// game starts provisionally from the first recorded build of its release and storefront.

#include <cstdint>
#include <string>

#include "core/result.hpp"
#include "game_identity/attached_game.hpp"
#include "game_identity/detection_log.hpp"
#include "process/platform/process_api.hpp"

namespace velquor::game_identity {

// Opens the process, detects its build, proves the game module readable, fingerprints its file
// and pins or starts provisionally; the summary goes to the log. Every error after the process
// was opened closes the handle before it is returned.
Result<AttachedGame> attach_game(std::uint32_t pid,
                                 process::ProcessApi& api = process::default_process_api(),
                                 DetectionLog& log = process_detection_log());

// "FM27 Game Pass; module hash: 0x...; pinned: true; candidates: ...; chosen: ...; status: ...":
// what attaching logs. The session summary of the address map adds the scan and the validation
// once there are.
std::string identity_summary(const AttachedGame& game);

// Closes the process handle (a failed close is ignored), then lets the rest of the record go.
void release_attached_game(AttachedGame&& game);

}  // namespace velquor::game_identity
