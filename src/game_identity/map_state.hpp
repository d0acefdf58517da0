#pragma once
// What the attached game keeps of the address-map work done on it: the outcome of each map
// validation check and the last layout scan. Only the address map fills them in (the scan cache
// only the layout resolution); they live here because the session record holds them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/clock.hpp"
#include "core/result.hpp"
#include "game_identity/builds.hpp"

namespace velquor::game_identity {

// The check names, in the order the checks run.
inline constexpr std::string_view kCheckPlayers = "players";
inline constexpr std::string_view kCheckStaff = "staff";
inline constexpr std::string_view kCheckClubs = "clubs";
inline constexpr std::string_view kCheckClubFinance = "club finance";
inline constexpr std::string_view kCheckContracts = "contracts";
inline constexpr std::string_view kCheckStadium = "stadium";

struct LayoutCheck {
  // Why nothing was sampled, the first sampling error, or "not applicable: ...".
  std::optional<std::string> detail;
  std::string_view name;  // one of the kCheck names above
  std::uint64_t sampled = 0;
  std::uint64_t passed = 0;
  bool ok = false;
  // The share of passing samples `ok` needs (95 or 90); 0 when one passing sample is enough or
  // the check does not apply.
  std::uint8_t threshold_percent = 0;
  friend bool operator==(const LayoutCheck&, const LayoutCheck&) = default;
};

struct LayoutScanCache {
  // Labels of the class searches that failed; empty after a failed scan.
  std::vector<std::string> missing;
  // The scan's notes in the order made; empty after a failed scan (its notes are not kept).
  std::vector<std::string> notes;
  // When the scan started.
  MonoTime scanned_at{};
  // The map found, or the text the scan failed with.
  Result<ModuleAddresses> outcome = fail("no scan yet");
  // Complete when nothing is missing; meaningful only with a found map.
  DetectionQuality quality = DetectionQuality::Complete;
  // The store of the attached game's build when the scan started; none for a failed scan.
  std::optional<Storefront> store;

  // A cache is usable when it holds a found map.
  bool usable() const { return outcome.has_value(); }
};

// A map found by scanning rather than recorded: recognition Detected with Complete or Partial.
// Such a map is never written through (the write gate asks this).
inline bool is_scanned_map(const GameBuild& build) {
  return !build.recognition.is_recorded() &&
         build.recognition.quality() != DetectionQuality::MatchesRecorded;
}

}  // namespace velquor::game_identity
