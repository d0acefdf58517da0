/*
 * Builds synthetic saves whose arrays lie at moved addresses, and attaches them to the in-memory
 * fake for the layout scan. A spec names a recorded build, a map and the counts; build_scan_save
 * creates the people and clubs in a SaveBuilder, collects their addresses, and then installs the
 * three pointer arrays. The result owns the builder, which attach_fake_scan later loads into a
 * fake process. The attached game starts with the first recorded build's map, not the save's, so
 * the save's own addresses have to be found by scanning.
 */
#include "address_map/scan_save.hpp"

#include <algorithm>
#include <set>
#include <string>

#include <fmt/format.h>

#include "core/sample.hpp"
#include "fixture/staff_club_builder.hpp"

namespace velquor::fixture::scan {

namespace {

using game_identity::GameRelease;

// Distances of the release's recorded builds: staff and clubs after the humans words, the
// stadium root before them, and the date word of the first recorded build.
constexpr std::uint64_t kPatchedHumans = 0x200000;
constexpr std::uint64_t kPatchedHumans24 = 0x180000;

StaffLayout staff_layout(GameRelease release) {
  switch (release) {
    case GameRelease::Fm24: return fm24_staff_layout();
    case GameRelease::Fm26: return fm26_staff_layout();
    case GameRelease::Fm27: return fm27_staff_layout();
  }
  // Reached only for a value outside the three enumerators; without it such a value would run off
  // the end of a non-void function.
  return fm27_staff_layout();
}

ClubLayout club_layout(GameRelease release) {
  switch (release) {
    case GameRelease::Fm24: return fm24_club_layout();
    case GameRelease::Fm26: return fm26_club_layout();
    case GameRelease::Fm27: return fm27_club_layout();
  }
  return fm27_club_layout();
}

// The human positions any sampler of the scan or the validation may look at.
std::set<std::uint64_t> sampled_positions(std::uint64_t count) {
  // The samples for the four caps can overlap; the set keeps each position once and lets the
  // builder test membership by index.
  std::set<std::uint64_t> out;
  const std::uint64_t caps[] = {5, 64, 256, 4096};
  for (std::uint64_t cap : caps) {
    for (std::uint64_t p : sample_positions(count, cap)) out.insert(p);
  }
  return out;
}

}  // namespace

// The values are positional and must follow the field order of ModuleAddresses. All are derived
// from the humans word h, apart from the finance class and the two words after it: Fm24 has h =
// 0x180000, so h - 0x111814 is 0x6E7EC. A zero stands for an address the map does not have.
game_identity::ModuleAddresses patched_map(GameRelease release) {
  switch (release) {
    case GameRelease::Fm24: {
      const std::uint64_t h = kPatchedHumans24;
      return {h, h + 8, h + 0x18, h + 0x20, h + 0x188, h + 0x190, 0, h - 0x111814, 0, 0, 0};
    }
    case GameRelease::Fm26: {
      const std::uint64_t h = kPatchedHumans;
      return {h, h + 8, h + 0x48, h + 0x50, h + 0x1B8, h + 0x1C0, h - 0x80, 0, 0, 0, 0};
    }
    case GameRelease::Fm27: {
      const std::uint64_t h = kPatchedHumans;
      // The full finance class lies 0x4D0 above the reduced one, as in the game.
      return {h,        h + 8,       h + 0x48,
              h + 0x50, h + 0x1B8,   h + 0x1C0,
              h - 0x80, h - 0x56458, kReducedFinanceClassRva + 0x4D0,
              0x210008, 0x210010};
    }
  }
  return {};
}

PlayerOffsets player_offsets(GameRelease release) {
  if (release == GameRelease::Fm24) return {1000, 0x284, 0x2BC, 0x200, 0x202, 0x2D0, 0x2D8};
  return {992, 0x294, 0x310, 0x264, 0x266, 0x2D8, 0x2E0};
}

std::uint64_t staff_id_offset(GameRelease release) {
  return release == GameRelease::Fm24 ? 0x104 : 0x10C;
}

std::uint64_t finance_balance_offset(GameRelease release) {
  return release == GameRelease::Fm27 ? 0xC : 0x14;
}

ScanSaveSpec patched_spec(GameRelease release) {
  ScanSaveSpec spec;
  switch (release) {
    case GameRelease::Fm24:
      spec.recorded = game_identity::recorded_build_named("FM24_STEAM");
      break;
    case GameRelease::Fm26:
      spec.recorded = game_identity::recorded_build_named("FM26_STEAM");
      break;
    case GameRelease::Fm27:
      spec.recorded = game_identity::recorded_build_named("FM27_STEAM");
      break;
  }
  spec.map = patched_map(release);
  // Only Fm27 gets player-coaches, a human manager and reduced finance objects; the other releases
  // get plain players and full finance objects throughout.
  const bool classes = release == GameRelease::Fm27;
  spec.player_coach_every = classes ? 50 : 0;
  spec.human_manager = classes;
  spec.reduced_clubs = classes ? 5 : 0;
  return spec;
}

// The spec's recorded build must not be null, as it is dereferenced at once. The builder lives on
// the heap, so references to it stay valid when the ScanSave is moved.
ScanSave build_scan_save(const ScanSaveSpec& spec) {
  ScanSave out;
  out.builder =
      std::make_unique<SaveBuilder>(*spec.recorded, spec.map, spec.module_base, spec.heap_base);
  SaveBuilder& b = *out.builder;
  const GameRelease release = spec.recorded->game;
  const std::uint64_t base = b.module_base();

  const PlayerOffsets p = player_offsets(release);
  const std::uint64_t first = b.add_name_record("Ana");
  const std::uint64_t last = b.add_name_record("Silva");
  // The birth date packs the year into the high half and 100 into the low half: 1990 gives
  // 0x07C60064. The records share the same two name records.
  const auto player_record = [&](std::uint32_t uid, std::uint32_t year) {
    return Record(p.record_size)
        .u64(0, base + kPlainPlayerClassRva)
        .u32(p.uid, uid)
        .u32(p.dob, (year << 16) | 100u)
        .u16(p.ca, 120)
        .u16(p.pa, 150)
        .ptr(p.first_name, first)
        .ptr(p.last_name, last);
  };
  std::set<std::uint64_t> distinct;
  std::uint64_t filler = 0;
  // A nonzero distinct_humans gives own records only to the sampled positions and the first that
  // many; the other slots repeat one filler pointer, so a long array needs few records. The
  // filler's uid 0xFFFFFF stays unique while there are fewer humans than that.
  if (spec.distinct_humans != 0) {
    distinct = sampled_positions(spec.humans);
    for (std::uint64_t i = 0; i < spec.distinct_humans && i < spec.humans; ++i) distinct.insert(i);
    filler = b.add_player(PlayerObject{player_record(0xFFFFFF, 1990), false, {}, std::nullopt});
  }
  out.human_objects.reserve(static_cast<std::size_t>(spec.humans));
  std::uint64_t made = 0;  // distinct records so far: every this-many-th is a player-coach
  for (std::uint64_t i = 0; i < spec.humans; ++i) {
    if (spec.distinct_humans != 0 && !distinct.contains(i)) {
      out.human_objects.push_back(filler);
      continue;
    }
    // The counter advances only for distinct records, since filler slots have already moved on.
    // With 50, the coaches are the records counted 25, 75, 125 and so on, from zero.
    const bool coach = spec.player_coach_every != 0 &&
                       made++ % spec.player_coach_every == spec.player_coach_every / 2;
    out.human_objects.push_back(b.add_player(PlayerObject{
        player_record(static_cast<std::uint32_t>(i + 1), static_cast<std::uint32_t>(1990 + i % 15)),
        coach,
        {},
        std::nullopt}));
  }
  out.humans = b.set_humans(out.human_objects);

  const StaffLayout staff = staff_layout(release);
  for (std::uint64_t j = 0; j < spec.staff; ++j) {
    StaffSpec s;
    s.record = Record(staff.record_size)
                   .u32(staff_id_offset(release), static_cast<std::uint32_t>(100'000 + j));
    s.first_name = "Rui";
    s.last_name = "Costa";
    s.human_manager = spec.human_manager && j + 1 == spec.staff;
    out.staff_objects.push_back(add_staff(b, staff, s).record);
  }
  out.staff = b.set_staff(out.staff_objects);

  const ClubLayout club = club_layout(release);
  for (std::uint64_t c = 0; c < spec.clubs; ++c) {
    ClubSpec s;
    s.record = Record(club.read_size).u64(0, base + kClubClassRva);
    s.uid = static_cast<std::uint32_t>(c + 1);
    s.full_name = fmt::format("Clube {}", c + 1);
    s.name = fmt::format("C{}", c + 1);
    s.info = false;
    s.stadium = false;
    s.teams = false;
    s.home_stadium = false;
    // Reduced clubs come first: with 5, they are the clubs with uids 1 to 5. The finance bytes are
    // overwritten after add_club because only then is the object's address known; the date becomes
    // 0x07EA0010, and a full object keeps its first eight bytes while the rest turns zero.
    const bool reduced = c < spec.reduced_clubs;
    s.finance_class = reduced ? FinanceClass::Reduced : FinanceClass::Full;
    const ClubAddresses placed = add_club(b, club, s);
    // Plain amounts in a full object; a date where a reduced one's balance would be.
    if (reduced) {
      b.place_le<std::uint32_t>(placed.finance + finance_balance_offset(release),
                                (2026u << 16) | 16u);
    } else {
      b.place(placed.finance + 8, Bytes(static_cast<std::size_t>(club.finance_size - 8), 0));
    }
    out.club_objects.push_back(placed.record);
  }
  out.clubs = b.set_clubs(out.club_objects);

  if (spec.map.rva_current_date != 0) b.set_date_word(spec.date_word);
  return out;
}

// The list for this release and store must not be empty, because its front is taken unchecked.
game_identity::GameBuild attach_build(const game_identity::RecordedBuild& recorded) {
  const auto candidates = game_identity::recorded_builds_for(recorded.game, recorded.store);
  const game_identity::RecordedBuild* first = candidates.front();
  return game_identity::GameBuild{
      first->addresses, first,
      game_identity::BuildRecognition::detected(game_identity::DetectionQuality::MatchesRecorded),
      recorded.store};
}

game_identity::AttachedGame attach_fake_scan(FakeProcessApi& api, const ScanSave& save,
                                             std::uint32_t pid) {
  const SaveBuilder& b = *save.builder;
  FakeProcess& process = api.add_process(pid);
  // The module is mapped before the save is loaded, and the game is attached last, once its memory
  // is in place.
  process.map(b.module_base(), b.module_size());
  b.load_into(process);
  return attach_fake_game(api, pid, b.module_base(), b.module_size(),
                          attach_build(*b.build().recorded));
}

}  // namespace velquor::fixture::scan
