#include "layout_scan/layout_resolution.hpp"

#include <fmt/format.h>

#include "process/attach.hpp"
#include "process/module_arrays.hpp"

namespace velquor::layout_scan {

namespace {

using process::AttachedGame;
using process::DetectionQuality;
using process::LayoutScanCache;

// Installs the cache's map over the remembered build and runs the quick check.
bool try_cache(AttachedGame& game, const LayoutScanCache& cache, const process::GameBuild& saved) {
  game.build.addresses = *cache.outcome;
  game.build.recorded = saved.recorded;
  game.build.recognition = process::BuildRecognition::detected(cache.quality);
  game.build.store = cache.store.value_or(saved.store);
  if (process::quick_check_arrays(game)) return true;
  game.build = saved;
  return false;
}

}  // namespace

bool resolve_layout(AttachedGame& game, const ResolveEnv& env) {
  const process::GameBuild saved = game.build;

  for (const process::RecordedBuild* r :
       process::recorded_builds_for(saved.release(), saved.store)) {
    game.build.addresses = r->addresses;
    game.build.recorded = r;
    game.build.recognition = process::BuildRecognition::detected(DetectionQuality::MatchesRecorded);
    game.build.store = saved.store;
    if (process::quick_check_arrays(game)) return true;
  }
  game.build = saved;

  if (game.scan_cache && game.scan_cache->usable() && try_cache(game, *game.scan_cache, saved)) {
    return true;
  }

  const MonoTime now = env.clock();
  if (game.scan_cache && std::chrono::duration_cast<std::chrono::seconds>(
                             now - game.scan_cache->scanned_at) < kRescanInterval) {
    return false;
  }

  const MonoTime started = now;
  const process::Storefront store = game.build.store;
  auto scanned = env.scan ? env.scan(game) : scan_layout(game);
  const auto elapsed = env.clock() - started;

  std::optional<LayoutScanCache> fresh;
  if (!scanned) {
    if (game.scan_cache && game.scan_cache->usable()) {
      // A failed rescan keeps the map found before; it only waits another interval.
      game.scan_cache->scanned_at = started;
    } else {
      fresh = LayoutScanCache{
          {},          {}, started, fail(std::move(scanned.error())), DetectionQuality::Complete,
          std::nullopt};
    }
  } else {
    const DetectionQuality quality =
        scanned->missing.empty() ? DetectionQuality::Complete : DetectionQuality::Partial;
    fresh = LayoutScanCache{std::move(scanned->missing),
                            std::move(scanned->notes),
                            started,
                            scanned->addresses,
                            quality,
                            store};
  }

  if (fresh) {
    const bool changed = !game.scan_cache ||
                         process::scan_summary(*game.scan_cache) != process::scan_summary(*fresh);
    game.scan_cache = std::move(*fresh);
    if (changed) {
      const double seconds = std::chrono::duration<double>(elapsed).count();
      const std::string note = fmt::format("scan took {:.2f} s", seconds);
      if (env.log != nullptr) {
        process::log_detection_note(game, note, *env.log);
      } else {
        process::log_detection_note(game, note);
      }
    }
  }

  if (game.scan_cache->usable() && try_cache(game, *game.scan_cache, saved)) return true;
  game.build = saved;
  return false;
}

}  // namespace velquor::layout_scan
