/*
 * Builds the detection log's text by stacking the identity, scan and validation summaries, leaving
 * out a scan or validation that has not been recorded.
 */
#include "address_map/session_summary.hpp"

#include <fmt/format.h>

#include "address_map/layout_check.hpp"
#include "address_map/layout_scan_cache.hpp"
#include "game_identity/attach.hpp"

namespace velquor::address_map {

std::string build_summary(const game_identity::AttachedGame& game) {
  std::string summary = game_identity::identity_summary(game);
  if (game.scan_cache) {
    summary += '\n';
    summary += scan_summary(*game.scan_cache);
  }
  if (game.last_validation) {
    summary += '\n';
    summary += validation_summary(*game.last_validation);
  }
  return summary;
}

void log_detection_note(const game_identity::AttachedGame& game, std::string_view note,
                        game_identity::DetectionLog& log) {
  // The summary is built anew for each note, so the entry shows the game's state at the time of
  // writing.
  log.write(game.pid, fmt::format("{}\n{}", build_summary(game), note));
}

}  // namespace velquor::address_map
