#pragma once
// Finds the address map of a game module that matches no recorded map, by scanning the module's
// writable data. Between builds of one release the absolute offsets move but the distances
// between the arrays, the stadium root and the date word stay those of a recorded build; so the
// humans array is found on its own merits, every recorded build's distances are tried from there,
// and the staff and clubs arrays are searched on their own only when no distance works. Every
// choice leaves a note. Read-only; the attached game's build is changed only while the scan runs.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"
#include "address_map/array_sampling.hpp"
#include "game_identity/attached_game.hpp"
#include "game_identity/builds.hpp"
#include "address_map/layout_candidates.hpp"

namespace velquor::address_map {

// A humans candidate needs this many entries.
inline constexpr std::uint64_t kMinHumansEntries = 1'000;
// The date search looks this far on either side of each recorded distance.
inline constexpr std::uint64_t kDateWindowBefore = 0x20000;
inline constexpr std::uint64_t kDateWindowAfter = 0x20004;
// Birth years and date years the date search accepts, relative to the release's base year.
inline constexpr std::uint16_t kDateYearsBefore = 1;
inline constexpr std::uint16_t kDateYearsAfter = 40;

// One passing humans candidate with the staff and clubs arrays one recorded build's distances
// give for it.
struct ScanCluster {
  ArrayVerdict staff;
  ArrayVerdict clubs;
  const game_identity::RecordedBuild* build = nullptr;
  ArrayCandidate humans;
};

struct LayoutScanResult {
  // Labels of the class searches that failed: "player-coach class", "human-manager class",
  // "finance class".
  std::vector<std::string> missing;
  Notes notes;
  game_identity::ModuleAddresses addresses;
};

// The map of the attached game's module, or the one text the scan failed with (no notes then).
// On return the attached game's build is exactly what it was on entry. The distances tried are
// those of `recorded`'s builds of the game's release (tests give builds no release has).
Result<LayoutScanResult> scan_layout(
    game_identity::AttachedGame& game,
    std::span<const game_identity::RecordedBuild> recorded = game_identity::known_builds());

// Books one class search: a found RVA is noted and returned; a failure is noted, its label joins
// `missing`, and 0 is returned.
std::uint64_t record_class_result(std::string_view label, const Result<std::uint64_t>& result,
                                  Notes& notes, std::vector<std::string>& missing);

// Whether a 32-bit word could be the game's current date for a release of that base year.
bool is_date_word_candidate(std::uint32_t word, std::uint16_t base_year);

}  // namespace velquor::address_map
