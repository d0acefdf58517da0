#pragma once
// The one-text summary of the last layout scan that the detection log and the session summary
// show.

#include <string>

#include "game_identity/map_state.hpp"

namespace velquor::address_map {

// "scan: humans 0x.../0x..., ...; missing: ..." or "scan failed: ...", then one line per note
// indented by two blanks, joined by "\n".
std::string scan_summary(const game_identity::LayoutScanCache& cache);

}  // namespace velquor::address_map
