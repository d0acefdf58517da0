/*
 * Finds the players, staff and clubs arrays of a module whose addresses have moved, by looking for
 * pointer pairs in its writable sections and sampling what they point to. Each pair that passes as
 * players is combined with each recorded build's distances to give a cluster, and the best ranked
 * cluster fixes the players array. Staff and clubs follow from that cluster or from a fallback
 * search, and the classes and the date word are then looked up from the chosen arrays. Equally
 * good answers at different places are an error, not a guess. The scan works inside game.build, so
 * its result leaves only through the returned LayoutScanResult.
 */
#include "address_map/layout_scan.hpp"

#include <algorithm>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <utility>

#include <fmt/format.h>

#include "address_map/class_census.hpp"

namespace velquor::address_map {

namespace {

using game_identity::AttachedGame;
using game_identity::ModuleAddresses;
using game_identity::RecordedBuild;

constexpr std::uint64_t kU64Max = std::numeric_limits<std::uint64_t>::max();

// Puts the attached game's build back on every way out of the scan.
class BuildRestore {
 public:
  explicit BuildRestore(AttachedGame& game) : game_(game), saved_(game.build) {}
  BuildRestore(const BuildRestore&) = delete;
  BuildRestore& operator=(const BuildRestore&) = delete;
  ~BuildRestore() { game_.build = saved_; }

 private:
  AttachedGame& game_;
  game_identity::GameBuild saved_;
};

// location + (to - from) with the difference taken with its sign; none when that overflows or
// goes below 0.
std::optional<std::uint64_t> shifted(std::uint64_t location, std::uint64_t from, std::uint64_t to) {
  // Each branch subtracts the smaller value, so the unsigned difference cannot wrap. With location
  // 0x5000 and from 0x1000, a to of 0x1400 gives 0x5400 and a to of 0xC00 gives 0x4C00.
  if (to >= from) {
    const std::uint64_t d = to - from;
    if (location > kU64Max - d) return std::nullopt;
    return location + d;
  }
  const std::uint64_t d = from - to;
  if (d > location) return std::nullopt;
  return location - d;
}

// True when each array's end pointer is stored 8 bytes after its data pointer, as in 0x1000 and
// 0x1008. The scan sets every end to location + 8, so a build recorded with another spacing cannot
// guide it. A data RVA of 0 means not recorded and leaves no distance to measure.
bool adjacent_bounds(const ModuleAddresses& a) {
  const auto follows = [](std::uint64_t data, std::uint64_t end) {
    return data <= kU64Max - 8 && end == data + 8;
  };
  return a.rva_humans_data != 0 && a.rva_staff_data != 0 && a.rva_clubs_data != 0 &&
         follows(a.rva_humans_data, a.rva_humans_end) &&
         follows(a.rva_staff_data, a.rva_staff_end) && follows(a.rva_clubs_data, a.rva_clubs_end);
}

std::string with_counts(std::string_view text, std::size_t candidates, std::size_t clusters) {
  return fmt::format("{}; {} prefiltered candidates, {} passing clusters", text, candidates,
                     clusters);
}

// The defaulted comparison goes in member order, so both decides before count: {true, 500} ranks
// above {false, 9000}. Swapping the members would change which cluster wins.
struct Rank {
  bool both = false;
  std::uint64_t count = 0;
  friend auto operator<=>(const Rank&, const Rank&) = default;
};

Rank rank_of(const ScanCluster& c) {
  return Rank{c.staff.passed && c.clubs.passed, c.humans.count};
}

// The staff or clubs array of the scan: the best cluster's, else the one other clusters of the
// same humans array agree on, else the largest passing candidate of the map.
Result<ArrayVerdict> choose_array(ArraySampler& sampler, const AttachedGame& game,
                                  const std::vector<ScanCluster>& clusters, const ScanCluster& best,
                                  const PairScan& pairs, Notes& notes) {
  const auto verdict_of = [&sampler](const ScanCluster& c) -> const ArrayVerdict& {
    return sampler.kind == SampledKind::Staff ? c.staff : c.clubs;
  };
  if (verdict_of(best).passed) return verdict_of(best);

  // Keyed by location, so builds that lead to the same RVA count as one answer. Clusters around
  // another players array are ignored, since their distances start from a different place.
  std::map<std::uint64_t, ArrayVerdict> derived;
  for (const ScanCluster& c : clusters) {
    if (c.humans.location == best.humans.location && verdict_of(c).passed) {
      derived.emplace(verdict_of(c).location, verdict_of(c));
    }
  }
  if (derived.size() == 1) return derived.begin()->second;
  if (derived.size() > 1) {
    return fail(fmt::format("ambiguous {} array: multiple passing derived RVAs", sampler.label()));
  }

  notes.push_back(
      fmt::format("{}: no passing recorded offset; trying standalone candidates", sampler.label()));
  std::optional<ArrayVerdict> kept;
  // Tells whether the largest count seen so far is shared. Counts of 400, 900, 900 end in a tie; a
  // later 1200 replaces the kept verdict and clears it.
  bool tie = false;
  for (const auto& [location, candidate] : pairs.candidates) {
    // This pair is already taken as the players array.
    if (location == best.humans.location) continue;
    const ArrayVerdict verdict = check_array_candidate(sampler, game, candidate, notes);
    if (!verdict.passed) continue;
    if (!kept || verdict.count > kept->count) {
      kept = verdict;
      tie = false;
    } else if (verdict.count == kept->count) {
      tie = true;
    }
  }
  if (tie) {
    return fail(fmt::format("ambiguous {} array: multiple passing RVAs share the largest count",
                            sampler.label()));
  }
  if (!kept) {
    return fail(fmt::format("{} array not found: no candidate reached {}% valid samples",
                            sampler.label(), kArrayPassPercent));
  }
  return *kept;
}

// The window of one recorded distance to the date word, [start, end), or none.
std::optional<std::pair<std::uint64_t, std::uint64_t>> date_window(std::uint64_t d,
                                                                   std::uint64_t module_size) {
  // The lower bound is 4 at least, so RVA 0, which find_date_word returns for not found, cannot be
  // a match.
  std::uint64_t start =
      std::max<std::uint64_t>(d >= kDateWindowBefore ? d - kDateWindowBefore : 0, 4);
  // Rounds up to a multiple of 4, so 0x1001 becomes 0x1004; the first branch avoids overflow near
  // the top of the range.
  start = start > kU64Max - 3 ? kU64Max & ~std::uint64_t{3} : (start + 3) & ~std::uint64_t{3};
  const std::uint64_t far = d > kU64Max - kDateWindowAfter ? kU64Max : d + kDateWindowAfter;
  // Rounding down keeps the last aligned word whole inside the module: 0x1FFF becomes 0x1FFC. A
  // module size of 0 leaves no window at all.
  const std::uint64_t end = std::min(far, module_size) & ~std::uint64_t{3};
  if (start >= end) return std::nullopt;
  return std::pair{start, end};
}

// The current-date word near the recorded distances; its RVA, or 0 with a note saying why not.
std::uint64_t find_date_word(const AttachedGame& game, std::span<const RecordedBuild* const> builds,
                             std::uint64_t humans_location, Notes& notes) {
  const std::uint64_t module_size =
      game.module_end >= game.module_base ? game.module_end - game.module_base : 0;
  std::map<std::uint64_t, std::uint64_t> windows;  // start -> end
  for (const RecordedBuild* r : builds) {
    const ModuleAddresses& a = r->addresses;
    if (a.rva_humans_data == 0 || a.rva_current_date == 0) continue;
    // Moves the recorded date RVA by as much as the players array has moved. The result is only
    // the middle of a search window, not the answer.
    const auto d = shifted(humans_location, a.rva_humans_data, a.rva_current_date);
    if (!d || *d == 0) continue;
    if (const auto window = date_window(*d, module_size)) windows[window->first] = window->second;
  }
  const std::uint16_t base_year = game.build.schema().base_year;
  // A set, because windows of different builds may overlap and the same word must not count as two
  // matches.
  std::set<std::uint64_t> matches;
  std::uint64_t unreadable = 0;
  for (const auto& [start, end] : windows) {
    unreadable +=
        read_module_pieces(game, start, end, [&](std::uint64_t rva, ByteView bytes) {
          // A piece need not start on a multiple of 4: one at 0x1002 is read from 0x1004, so at
          // starts at 2. The loop bound keeps the 4-byte load inside the piece.
          const std::uint64_t first = (rva + 3) & ~std::uint64_t{3};
          for (std::uint64_t at = first - rva; at + 4 <= bytes.size(); at += 4) {
            if (is_date_word_candidate(load_le_unchecked<std::uint32_t>(bytes.data() + at),
                                       base_year)) {
              matches.insert(rva + at);
            }
          }
        });
  }
  std::string failure;
  if (windows.empty()) {
    // Unreadable pages outrank even a single match, because a second match could lie in the part
    // that was not read.
    failure = "no recorded date window in module";
  } else if (unreadable > 0) {
    failure = "date window contains unreadable pages";
  } else if (matches.size() == 1) {
    notes.push_back(fmt::format("current date: gp+0x{:X}, unique across {} windows",
                                *matches.begin(), windows.size()));
    return *matches.begin();
  } else if (matches.empty()) {
    failure = "no qualifying candidate";
  } else {
    failure = "multiple qualifying RVAs";
  }
  notes.push_back(fmt::format("current date not found: {} ({} matches across {} windows)", failure,
                              matches.size(), windows.size()));
  return 0;
}

}  // namespace

// The year sits in the upper 16 bits and a day number from 0 to 365 in the low 9; bits 9 to 15 are
// ignored. For 0x07E8002D the year is 0x7E8 = 2024 and the day 0x2D = 45, so it passes if 2024 is
// within the span around base_year. Both ends of that span are included and clamped to 0 and
// 0xFFFF.
bool is_date_word_candidate(std::uint32_t word, std::uint16_t base_year) {
  const std::uint32_t year = word >> 16;
  const std::uint32_t low = base_year >= kDateYearsBefore ? base_year - kDateYearsBefore : 0;
  const std::uint32_t high =
      std::min<std::uint32_t>(base_year + std::uint32_t{kDateYearsAfter}, 0xFFFF);
  return year >= low && year <= high && (word & 0x1FF) <= 365;
}

// Turns a failed class search into 0 plus an entry in missing, so the scan goes on without that
// class. resolve_layout rates a map with any missing entry as Partial.
std::uint64_t record_class_result(std::string_view label, const Result<std::uint64_t>& result,
                                  Notes& notes, std::vector<std::string>& missing) {
  if (result) {
    notes.push_back(fmt::format("{}: gp+0x{:X}", label, *result));
    return *result;
  }
  notes.push_back(fmt::format("{} not found: {}", label, result.error()));
  missing.emplace_back(label);
  return 0;
}

Result<LayoutScanResult> scan_layout(AttachedGame& game,
                                     std::span<const RecordedBuild> recorded) {
  // Must come before the first write to game.build, or the copy it puts back would not be the
  // caller's.
  const BuildRestore restore(game);
  // Only the addresses are cleared; release and store stay, and the lookup of recorded builds
  // below needs them.
  game.build.addresses = ModuleAddresses{};
  LayoutScanResult result;
  Notes& notes = result.notes;
  const std::vector<const RecordedBuild*> builds =
      game_identity::recorded_builds_for(recorded, game.build.release(), game.build.store);

  const auto sections = read_module_headers(game);
  if (!sections) return fail(fmt::format("PE section walk failed: {}", sections.error()));

  const PairScan pairs = walk_writable_sections(game, *sections);
  notes.push_back(fmt::format(
      "writable sections: {} pointer pairs, {} passed the vtable prefilter, {} unreadable pages",
      pairs.pairs_offered, pairs.candidates.size(), pairs.unreadable_pieces));
  ArraySampler staff_sampler(SampledKind::Staff);
  ArraySampler clubs_sampler(SampledKind::Clubs);

  std::vector<ScanCluster> clusters;
  for (const auto& [location, humans] : pairs.candidates) {
    if (humans.count < kMinHumansEntries) continue;
    // Each candidate overwrites the bounds of the one before, so the players check runs with its
    // own pair installed.
    game.build.addresses.rva_humans_data = location;
    game.build.addresses.rva_humans_end = location + 8;
    if (!check_players_candidate(game, humans, notes)) continue;
    // One cluster per usable build, so a release without a recorded build that has adjacent bounds
    // yields none and the scan fails.
    for (const RecordedBuild* r : builds) {
      const ModuleAddresses& a = r->addresses;
      if (!adjacent_bounds(a)) {
        notes.push_back(fmt::format("{}: unsupported non-adjacent array bounds", r->name));
        continue;
      }
      const auto derived = [&](ArraySampler& sampler, std::uint64_t data) {
        const auto at = shifted(location, a.rva_humans_data, data);
        // A distance that lands on 0 or on the players pair itself cannot be another array. The
        // check is still called, so the cluster gets a verdict either way.
        const bool derivable = at && *at != 0 && *at != location;
        return check_derived_pair(sampler, game, derivable, derivable ? *at : 0, notes);
      };
      ScanCluster cluster;
      cluster.staff = derived(staff_sampler, a.rva_staff_data);
      cluster.clubs = derived(clubs_sampler, a.rva_clubs_data);
      cluster.build = r;
      cluster.humans = humans;
      // Kept even if staff and clubs both failed: the players array has passed, and choose_array
      // can still find the others elsewhere.
      clusters.push_back(cluster);
    }
  }

  if (clusters.empty()) {
    return fail(with_counts(
        fmt::format("players array not found: no candidate with at least {} entries reached {}% "
                    "valid samples",
                    kMinHumansEntries, kArrayPassPercent),
        pairs.candidates.size(), 0));
  }
  const ScanCluster* best = &clusters.front();
  for (const ScanCluster& c : clusters) {
    // Strictly greater, so the earliest of equal clusters stays; the next loop decides whether
    // that equality matters.
    if (rank_of(c) > rank_of(*best)) best = &c;
  }
  for (const ScanCluster& c : clusters) {
    // Equal rank at the same location is harmless, as two builds then point to one players array.
    // At another location nothing tells which array is the right one.
    if (rank_of(c) == rank_of(*best) && c.humans.location != best->humans.location) {
      return fail(with_counts("ambiguous players array: equally ranked clusters at different RVAs",
                              pairs.candidates.size(), clusters.size()));
    }
  }

  auto staff = choose_array(staff_sampler, game, clusters, *best, pairs, notes);
  if (!staff) return fail(std::move(staff.error()));
  auto clubs = choose_array(clubs_sampler, game, clusters, *best, pairs, notes);
  if (!clubs) return fail(std::move(clubs.error()));
  // Possible because the two arrays are chosen independently, each with its own sampler.
  if (staff->location == clubs->location) {
    return fail("ambiguous staff and clubs arrays: both selected the same RVA");
  }
  const std::uint64_t humans_location = best->humans.location;
  notes.push_back(fmt::format("cluster ({}): players gp+0x{:X}, staff gp+0x{:X}, clubs gp+0x{:X}",
                              best->build->name, humans_location, staff->location,
                              clubs->location));

  std::uint64_t stadium = 0;
  const ModuleAddresses& b = best->build->addresses;
  if (b.rva_humans_data != 0 && b.rva_stadium_base != 0) {
    const auto at = shifted(humans_location, b.rva_humans_data, b.rva_stadium_base);
    // Kept only if all 8 bytes lie in the module. Nothing reads the value here, so failing this
    // leaves 0 and does not stop the scan.
    if (at && *at != 0 && module_range(game, *at, 8)) stadium = *at;
  }
  notes.push_back(stadium != 0 ? fmt::format("stadium derived, unchecked: gp+0x{:X}", stadium)
                               : std::string("stadium not derived from recorded offsets"));

  ModuleAddresses& installed = game.build.addresses;
  // The candidate loop left the bounds of the last pair it tried, which need not be the best one.
  // The class searches below therefore start from a freshly filled map.
  installed = ModuleAddresses{};
  installed.rva_humans_data = humans_location;
  installed.rva_humans_end = humans_location + 8;
  installed.rva_staff_data = staff->location;
  installed.rva_staff_end = staff->location + 8;
  installed.rva_clubs_data = clubs->location;
  installed.rva_clubs_end = clubs->location + 8;
  installed.rva_stadium_base = stadium;

  // A class is searched only if some recorded build of this release has it. Otherwise its address
  // stays 0 without an entry in missing, so its absence does not lower the quality of the map.
  const auto any_build_has = [&builds](std::uint64_t ModuleAddresses::*field) {
    return std::any_of(builds.begin(), builds.end(),
                       [field](const RecordedBuild* r) { return r->addresses.*field != 0; });
  };
  std::uint64_t player_coach = 0;
  std::uint64_t human_manager = 0;
  std::uint64_t finance = 0;
  if (any_build_has(&ModuleAddresses::player_coach_vtable_rva)) {
    player_coach =
        record_class_result("player-coach class",
                            find_person_class(game, best->humans.begin, best->humans.count,
                                              PersonClassKind::PlayerCoach, notes),
                            notes, result.missing);
  }
  if (any_build_has(&ModuleAddresses::human_manager_vtable_rva)) {
    human_manager = record_class_result(
        "human-manager class",
        find_person_class(game, staff->begin, staff->count, PersonClassKind::HumanManager, notes),
        notes, result.missing);
  }
  if (any_build_has(&ModuleAddresses::full_finance_vtable_rva)) {
    finance = record_class_result("finance class",
                                  find_finance_class(game, clubs->begin, clubs->count, notes),
                                  notes, result.missing);
  }

  const std::uint64_t date = find_date_word(game, builds, humans_location, notes);

  // Built as a separate value because the guard puts game.build back on return. Optional addresses
  // that were not found are 0 here.
  result.addresses = ModuleAddresses{
      .rva_humans_data = humans_location,
      .rva_humans_end = humans_location + 8,
      .rva_staff_data = staff->location,
      .rva_staff_end = staff->location + 8,
      .rva_clubs_data = clubs->location,
      .rva_clubs_end = clubs->location + 8,
      .rva_stadium_base = stadium,
      .rva_current_date = date,
      .full_finance_vtable_rva = finance,
      .player_coach_vtable_rva = player_coach,
      .human_manager_vtable_rva = human_manager,
  };
  return result;
}

}  // namespace velquor::address_map
