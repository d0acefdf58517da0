#pragma once
// Which address map the attached game uses while it is neither pinned nor holding a save: the
// first recorded map of its release that passes the quick check, else the cached scan whatever
// its age, and a rescan only when there is no cache or its scan started 10 or more whole seconds
// ago. A rescan that changes the scan summary leaves a note in the detection log.

#include <chrono>
#include <functional>

#include "core/clock.hpp"
#include "core/result.hpp"
#include "address_map/layout_scan.hpp"
#include "game_identity/attached_game.hpp"
#include "game_identity/detection_log.hpp"

namespace velquor::address_map {

// A scan reads the whole module: at most one per this interval while nothing else passes.
inline constexpr std::chrono::seconds kRescanInterval{10};

using ScanFn = std::function<Result<LayoutScanResult>(game_identity::AttachedGame&)>;

// What the resolution touches outside the attached game; tests bring their own.
struct ResolveEnv {
  MonoClock clock = system_mono_clock();
  game_identity::DetectionLog* log = nullptr;  // none: the process-wide log
  ScanFn scan;                           // none: scan_layout
};

// True when the attached game holds, on return, a map that passes the quick check; false when
// its map is exactly what it was on entry.
bool resolve_layout(game_identity::AttachedGame& game, const ResolveEnv& env = {});

}  // namespace velquor::address_map
