/*
 * Reads the attached game's arrays of humans, staff and clubs and judges from them whether a save
 * is loaded and whether it is still the same one. probe_save takes a snapshot, is_plausible tests
 * it alone, shows_same_save compares two, and save_confirmed combines all three on a fresh read.
 * No state is kept here between calls. The remaining functions compare two builds and word the
 * notice shown when no save is found.
 */
#include "bridge/save_gate.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "core/bytes.hpp"
#include "process/memory.hpp"
#include "address_map/module_arrays.hpp"
#include "process/readers.hpp"

namespace velquor::bridge {

namespace {

// Begin pointers of a probe are accepted over the whole user range.
constexpr std::uint64_t kBeginMin = 0x10000;
constexpr std::uint64_t kBeginMax = 0x7FFFFFFFFFFF;

// A failed read yields a default snapshot instead of an error, leaving it to is_plausible to judge
// the probe.
ArraySnapshot snapshot_of(const game_identity::AttachedGame& game, std::uint64_t data_rva,
                          std::uint64_t end_rva) {
  const auto array = process::read_pointer_array(game, data_rva, end_rva);
  if (!array) return {};
  return ArraySnapshot{array->begin, array->count};
}

bool in_range(std::uint64_t value, std::uint64_t low, std::uint64_t high) {
  return value >= low && value <= high;
}

}  // namespace

SaveProbe probe_save(const game_identity::AttachedGame& game) {
  const game_identity::ModuleAddresses& map = game.build.addresses;
  SaveProbe probe;
  probe.humans = snapshot_of(game, map.rva_humans_data, map.rva_humans_end);
  probe.staff = snapshot_of(game, map.rva_staff_data, map.rva_staff_end);
  probe.clubs = snapshot_of(game, map.rva_clubs_data, map.rva_clubs_end);
  if (probe.clubs.count != 0 && process::is_plausible_pointer(probe.clubs.begin)) {
    // The entries are 8-byte pointers: a sample of 3 clubs reads 24 bytes and loads them from
    // offsets 0, 8 and 16.
    const std::uint64_t n = std::min(probe.clubs.count, kClubSampleSize);
    const auto bytes = process::read_memory(game.process, probe.clubs.begin, n * 8);
    // A failed or short read leaves the sample empty, which is_plausible refuses. The unchecked
    // loads below rely on this size test.
    if (bytes && bytes->size() == n * 8) {
      probe.club_sample.reserve(n);
      for (std::uint64_t i = 0; i < n; ++i) {
        probe.club_sample.push_back(load_le_unchecked<std::uint64_t>(bytes->data() + 8 * i));
      }
    }
  }
  return probe;
}

bool is_plausible(const SaveProbe& probe) {
  for (const ArraySnapshot* array : {&probe.humans, &probe.staff, &probe.clubs}) {
    if (!in_range(array->begin, kBeginMin, kBeginMax)) return false;
  }
  // Needed on its own, because all_of is true for an empty range.
  if (probe.club_sample.empty()) return false;
  if (!std::all_of(probe.club_sample.begin(), probe.club_sample.end(),
                   process::is_plausible_pointer)) {
    return false;
  }
  return in_range(probe.humans.count, address_map::kMinHumans, address_map::kMaxHumans) &&
         in_range(probe.staff.count, address_map::kMinStaff, address_map::kMaxStaff) &&
         in_range(probe.clubs.count, address_map::kMinClubs, address_map::kMaxClubs);
}

// Compares only the sampled club pointers, in order and number, so changed counts of humans or
// staff do not matter. Two empty samples are equal, so callers need is_plausible as well.
bool shows_same_save(const SaveProbe& a, const SaveProbe& b) {
  return a.club_sample == b.club_sample;
}

// Without an earlier probe the answer is false and the game is not read.
bool save_confirmed(const game_identity::AttachedGame& game, const std::optional<SaveProbe>& save) {
  if (!save) return false;
  const SaveProbe now = probe_save(game);
  return is_plausible(now) && shows_same_save(now, *save);
}

bool same_map(const game_identity::GameBuild& a, const game_identity::GameBuild& b) {
  return a.addresses == b.addresses && a.recorded == b.recorded && a.store == b.store &&
         a.recognition == b.recognition;
}

std::string save_wait_notice(const game_identity::AttachedGame& game) {
  // Padded to 16 hex digits, so 0x1AB appears as 0x00000000000001AB.
  const std::string hash = game.module_fingerprint
                               ? fmt::format("0x{:016X}", *game.module_fingerprint)
                               : std::string("unavailable");
  // Stays empty when no scan was made. The other texts start with a space because the format puts
  // them straight after a full stop.
  std::string scan;
  if (game.scan_cache) {
    scan = game.scan_cache->outcome
               ? std::string(" Addresses found by scanning do not show a save either.")
               : fmt::format(" Scanning the module did not find them either ({}).",
                             game.scan_cache->outcome.error());
  }
  const std::string_view release = game_identity::release_label(game.release);
  return fmt::format(
      "No save found after {} s at any known {} address set ({}).{} If a save is already loaded "
      "in FM, this {} {} build (module hash {}) keeps its data at addresses this editor version "
      "cannot find; please report it with game-detection.log.",
      kSaveWaitNoticeAfter.count(), release, fmt::join(game.candidates, ", "), scan, release,
      game_identity::store_label(game.store), hash);
}

}  // namespace velquor::bridge
