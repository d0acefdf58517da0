#pragma once
// The attached game session: the one record through which the worker reaches the game. Owned by
// the worker thread; dropping it closes the process handle. Created only by attaching.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game_identity/builds.hpp"
#include "game_identity/map_state.hpp"
#include "process/game_process.hpp"

namespace velquor::game_identity {

// The process handle, module bounds and process ID come from the process layer's record, which
// the memory readers take.
struct AttachedGame : process::GameProcess {
  // The fingerprint of the module file; absent when the file could not be read.
  std::optional<std::uint64_t> module_fingerprint;
  // Recorded build names in candidate order for `release` and `store`.
  std::vector<std::string> candidates;
  // The checks of the last validation run; absent at attach.
  std::optional<std::vector<LayoutCheck>> last_validation;
  // The last layout scan, kept by the layout resolution; absent at attach.
  std::optional<LayoutScanCache> scan_cache;
  MapStatus status;
  // The recorded build whose map is in use, or "scanned"; at attach the pinned build, else none.
  std::optional<std::string> chosen;
  // The fingerprint matched a recorded build at attach; never changes afterwards.
  bool pinned = false;
  GameRelease release = GameRelease::Fm24;
  // The store that orders the recorded builds: the pinned build's, else the detected one.
  Storefront store = Storefront::Steam;
  std::string module_path;
  GameBuild build;
};

}  // namespace velquor::game_identity
