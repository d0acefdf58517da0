#pragma once
// What the attached game keeps of its last layout scan, and the one-text summary of it that the
// detection log and the attach summary show. The cache is written only by the layout resolution.

#include <optional>
#include <string>
#include <vector>

#include "core/clock.hpp"
#include "core/result.hpp"
#include "process/builds.hpp"

namespace velquor::process {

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

// "scan: humans 0x.../0x..., ...; missing: ..." or "scan failed: ...", then one line per note
// indented by two blanks, joined by "\n".
std::string scan_summary(const LayoutScanCache& cache);

}  // namespace velquor::process
