#pragma once
// Attaching: a process ID becomes the AttachedGame through which the worker reaches the game. The
// module file's fingerprint either pins a recorded build (its map is trusted from then on) or the
// game starts provisionally from the first recorded build of its release and storefront.

#include <cstdint>
#include <string>
#include <string_view>

#include "core/result.hpp"
#include "process/attached_game.hpp"
#include "process/detection_log.hpp"
#include "process/platform/process_api.hpp"

namespace velquor::process {

// Opens the process, detects its build, proves the game module readable, fingerprints its file
// and pins or starts provisionally; the summary goes to the log. Every error after the process
// was opened closes the handle before it is returned.
Result<AttachedGame> attach_game(std::uint32_t pid, ProcessApi& api = default_process_api(),
                                 DetectionLog& log = process_detection_log());

// "FM27 Game Pass; module hash: 0x...; pinned: true; candidates: ...; chosen: ...; status: ...",
// then the scan summary and the validation summary when there are.
std::string build_summary(const AttachedGame& game);

// The summary, a line feed and the note, to the log under the game's process ID.
void log_detection_note(const AttachedGame& game, std::string_view note,
                        DetectionLog& log = process_detection_log());

// Closes the process handle (a failed close is ignored), then lets the rest of the record go.
void release_attached_game(AttachedGame&& game);

}  // namespace velquor::process
