/*
 * Tries address maps on the attached game until one passes the quick check. A candidate is written
 * straight into game.build, so resolve_layout takes a copy on entry and puts it back before it
 * reports failure. The scan cache lives on the game itself and carries both the last outcome and
 * the start time that holds back the next scan.
 */
#include "address_map/layout_resolution.hpp"

#include <fmt/format.h>

#include "address_map/layout_scan_cache.hpp"
#include "address_map/session_summary.hpp"
#include "address_map/module_arrays.hpp"

namespace velquor::address_map {

namespace {

using game_identity::AttachedGame;
using game_identity::DetectionQuality;
using game_identity::LayoutScanCache;

// Installs the cache's map over the remembered build and runs the quick check.
bool try_cache(AttachedGame& game, const LayoutScanCache& cache,
               const game_identity::GameBuild& saved) {
  // Dereferences the outcome, so the caller must have seen usable() return true first.
  game.build.addresses = *cache.outcome;
  game.build.recorded = saved.recorded;
  game.build.recognition = game_identity::BuildRecognition::detected(cache.quality);
  game.build.store = cache.store.value_or(saved.store);
  if (quick_check_arrays(game)) return true;
  game.build = saved;
  return false;
}

}  // namespace

bool resolve_layout(AttachedGame& game, const ResolveEnv& env) {
  const game_identity::GameBuild saved = game.build;

  // The lookup uses the saved copy because the body overwrites game.build. A failing map is
  // replaced by the next one, and the restore comes after the loop.
  for (const game_identity::RecordedBuild* r :
       game_identity::recorded_builds_for(saved.release(), saved.store)) {
    game.build.addresses = r->addresses;
    game.build.recorded = r;
    game.build.recognition =
        game_identity::BuildRecognition::detected(DetectionQuality::MatchesRecorded);
    game.build.store = saved.store;
    if (quick_check_arrays(game)) return true;
  }
  game.build = saved;

  if (game.scan_cache && game.scan_cache->usable() && try_cache(game, *game.scan_cache, saved)) {
    return true;
  }

  const MonoTime now = env.clock();
  // The cast drops fractions: 9.9 s counts as 9 and waits, 10.0 s scans.
  if (game.scan_cache && std::chrono::duration_cast<std::chrono::seconds>(
                             now - game.scan_cache->scanned_at) < kRescanInterval) {
    return false;
  }

  const MonoTime started = now;
  const game_identity::Storefront store = game.build.store;
  auto scanned = env.scan ? env.scan(game) : scan_layout(game);
  const auto elapsed = env.clock() - started;

  std::optional<LayoutScanCache> fresh;
  if (!scanned) {
    if (game.scan_cache && game.scan_cache->usable()) {
      // A failed rescan keeps the map found before; it only waits another interval.
      game.scan_cache->scanned_at = started;
    } else {
      // The failure is cached too, so the next call waits out the interval instead of scanning
      // again at once.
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
    // Compared before the old cache is overwritten; a scan with an unchanged summary leaves no
    // note.
    const bool changed = !game.scan_cache || scan_summary(*game.scan_cache) != scan_summary(*fresh);
    game.scan_cache = std::move(*fresh);
    if (changed) {
      const double seconds = std::chrono::duration<double>(elapsed).count();
      const std::string note = fmt::format("scan took {:.2f} s", seconds);
      if (env.log != nullptr) {
        log_detection_note(game, note, *env.log);
      } else {
        log_detection_note(game, note);
      }
    }
  }

  // A cache surely exists here: either fresh was stored, or the failed scan kept a usable one,
  // which gets another quick check.
  if (game.scan_cache->usable() && try_cache(game, *game.scan_cache, saved)) return true;
  game.build = saved;
  return false;
}

}  // namespace velquor::address_map
