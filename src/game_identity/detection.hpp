#pragma once
// Build detection: which release, storefront and recorded build a running fm.exe is, learned from
// the version resources of its module files and from where it is installed. Every detection
// writes a report to the detection log that says how each decision was reached.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"
#include "game_identity/builds.hpp"
#include "game_identity/detection_log.hpp"
#include "process/platform/process_api.hpp"

namespace velquor::game_identity {

// One attachable game process and the build detection found for it.
struct AttachCandidate {
  GameBuild build;
  std::uint32_t pid = 0;
  friend bool operator==(const AttachCandidate&, const AttachCandidate&) = default;
};

// The multi-line text explaining one detection, every line ended by a line feed.
using DetectionReport = std::string;

// Every running fm.exe that detection can identify, in process-ID order. When none can be, the
// error lists each failure ("pid N: ...") separated by a blank line.
Result<std::vector<AttachCandidate>> find_game_processes(
    process::ProcessApi& api = process::default_process_api(),
    DetectionLog& log = process_detection_log());

// The build of one process. Writes its report to the log, also on failure; an error text is
// followed by a line feed and the whole report.
Result<GameBuild> detect_game_build(std::uint32_t pid,
                                    process::ProcessApi& api = process::default_process_api(),
                                    DetectionLog& log = process_detection_log());

// The release the version resource's product names name; none when no name is a Football
// Manager product name. An unsupported year or two disagreeing names are errors.
Result<std::optional<GameRelease>> release_from_product_names(
    std::span<const std::string> names);

// A folder name made comparable: without white space, hyphens and underscores, lower-cased.
std::string normalise_for_match(std::string_view text);

}  // namespace velquor::game_identity
