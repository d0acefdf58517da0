/*
 * Turns a cached layout scan into the text for the logs: a failed scan gives its error, a
 * successful one the array, stadium, date and vtable addresses in hex with the failed class
 * searches. Notes follow in either case.
 */
#include "address_map/layout_scan_cache.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

namespace velquor::address_map {

std::string scan_summary(const game_identity::LayoutScanCache& cache) {
  std::string text;
  if (!cache.outcome) {
    text = fmt::format("scan failed: {}", cache.outcome.error());
  } else {
    const game_identity::ModuleAddresses& a = *cache.outcome;
    // An empty list prints as "none", so the line still ends in a value; two failed searches print
    // as "finance class, player-coach class".
    const std::string missing = cache.missing.empty()
                                    ? std::string("none")
                                    : fmt::format("{}", fmt::join(cache.missing, ", "));
    text = fmt::format(
        "scan: humans 0x{:X}/0x{:X}, staff 0x{:X}/0x{:X}, clubs 0x{:X}/0x{:X}, stadium 0x{:X}, "
        "date 0x{:X}, finance vtable 0x{:X}, player-coach vtable 0x{:X}, human-manager vtable "
        "0x{:X}; missing: {}",
        a.rva_humans_data, a.rva_humans_end, a.rva_staff_data, a.rva_staff_end, a.rva_clubs_data,
        a.rva_clubs_end, a.rva_stadium_base, a.rva_current_date, a.full_finance_vtable_rva,
        a.player_coach_vtable_rva, a.human_manager_vtable_rva, missing);
  }
  // Each note brings its own line feed in front, so the text never ends in one and a scan without
  // notes stays a single line.
  for (const std::string& note : cache.notes) {
    text += "\n  ";
    text += note;
  }
  return text;
}

}  // namespace velquor::address_map
