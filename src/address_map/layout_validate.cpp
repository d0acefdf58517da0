/*
 * Runs the layout checks on the installed map and, for an unpinned game, tries the other recorded
 * builds of the same release when a check fails. Each candidate is written into the attached game
 * before it is tested, because the quick check and the full checks take their addresses from
 * there. A candidate must pass the quick check twice with equal counts before the full checks run,
 * and the first one to pass them all stays installed.
 */
#include "address_map/layout_validate.hpp"

#include <algorithm>
#include <vector>

#include <fmt/format.h>

#include "game_identity/builds.hpp"
#include "address_map/module_arrays.hpp"

namespace velquor::address_map {

namespace {

using game_identity::AttachedGame;
using game_identity::LayoutCheck;

// An empty list counts as passed, since all_of is true when there is nothing to test.
bool all_ok(const std::vector<LayoutCheck>& checks) {
  return std::all_of(checks.begin(), checks.end(), [](const LayoutCheck& c) { return c.ok; });
}

// The name the installed map goes by: its recorded build's, unless a scan found it.
std::string map_name(const game_identity::GameBuild& build) {
  const bool recorded =
      build.recognition.is_recorded() ||
      build.recognition.quality() == game_identity::DetectionQuality::MatchesRecorded;
  if (recorded && build.recorded != nullptr) return std::string(build.recorded->name);
  return "scanned";
}

std::string attempt_line(std::string_view name, const std::vector<LayoutCheck>& checks) {
  return fmt::format("{}: {}", name, validation_summary(checks));
}

// Addresses, recorded build and recognition change together, so map_name and the checks see one
// consistent build.
void install(AttachedGame& game, const game_identity::RecordedBuild& build) {
  game.build.addresses = build.addresses;
  game.build.recorded = &build;
  game.build.recognition =
      game_identity::BuildRecognition::detected(game_identity::DetectionQuality::MatchesRecorded);
}

}  // namespace

Result<std::optional<std::string>> validate_layout(AttachedGame& game, const SleepFn& sleep,
                                                   const LayoutRecordReaders& readers) {
  std::vector<LayoutCheck> checks = run_layout_checks(game, readers);
  // The verdict, the summary and the first failing name are taken before the list is moved into
  // the game; `checks` must not be read after that.
  const bool passed = all_ok(checks);
  const std::string summary = validation_summary(checks);
  std::string first_failing;
  if (const auto it = std::find_if(checks.begin(), checks.end(),
                                   [](const LayoutCheck& c) { return !c.ok; });
      it != checks.end()) {
    first_failing = std::string(it->name);
  }
  game.last_validation = std::move(checks);

  // A pinned map is never replaced: a failed check only yields a warning, returned as a success
  // value.
  if (game.pinned) {
    if (passed) return std::optional<std::string>();
    return std::optional<std::string>(fmt::format("Layout validation warning: {}", summary));
  }

  const std::string name = map_name(game.build);
  std::vector<std::string> lines{fmt::format("{}: {}", name, summary)};
  if (passed) {
    game.chosen = name;
    game.status = game_identity::MapStatus::validated();
    return std::optional<std::string>();
  }

  // Taken before the loop because install overwrites game.build.recorded; the skip below needs the
  // build that was installed at the start.
  const game_identity::RecordedBuild* entry = game.build.recorded;
  if (entry != nullptr) {
    for (const game_identity::RecordedBuild* fallback :
         game_identity::recorded_builds_for(entry->game, game.build.store)) {
      if (fallback == entry) continue;
      install(game, *fallback);
      const auto first = quick_check_arrays(game);
      if (!first) continue;
      sleep(kFallbackSettle);
      const auto second = quick_check_arrays(game);
      // Counts that differ after the pause mean the arrays are still changing: 30,000 humans and
      // then 31,000 rejects the candidate before the full checks.
      if (!second || *second != *first) continue;
      std::vector<LayoutCheck> again = run_layout_checks(game, readers);
      lines.push_back(attempt_line(fallback->name, again));
      const bool fallback_passed = all_ok(again);
      game.last_validation = std::move(again);
      if (fallback_passed) {
        game.chosen = std::string(fallback->name);
        game.status = game_identity::MapStatus::validated();
        return std::optional<std::string>();
      }
    }
  }

  std::string joined;
  for (const std::string& line : lines) {
    if (!joined.empty()) joined += '\n';
    joined += line;
  }
  std::string text = fmt::format("Layout validation failed ({}): {}", first_failing, joined);
  game.chosen.reset();
  game.status = game_identity::MapStatus::failed(text);
  return fail(std::move(text));
}

}  // namespace velquor::address_map
