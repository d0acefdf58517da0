#pragma once
// A save of a patched build: the arrays of humans, staff and clubs, the stadium root, the date
// word and the class markers at module offsets no recorded build has, with the distances between
// them those of the release's recorded builds (so the scan can find them). Person and club
// records are written from offsets stated here, per release, as literals.
//
// Shared by the scan tests, the end-to-end test and the benchmark.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "fixture/fake_process.hpp"
#include "fixture/save_builder.hpp"
#include "game_identity/attached_game.hpp"
#include "game_identity/builds.hpp"

namespace velquor::fixture::scan {

// Classes of the plain objects; they lie in the module's first code page, apart from any marker.
inline constexpr std::uint64_t kPlainPlayerClassRva = 0x1040;
inline constexpr std::uint64_t kClubClassRva = 0x1050;
// The staff_club_builder's plain staff and reduced finance classes.
inline constexpr std::uint64_t kPlainStaffClassRva = 0x1010;
inline constexpr std::uint64_t kReducedFinanceClassRva = 0x1020;

// Where a patched build of each release keeps its things.
game_identity::ModuleAddresses patched_map(game_identity::GameRelease release);

// The player record offsets of a release (plain layout).
struct PlayerOffsets {
  std::uint64_t record_size = 0;
  std::uint64_t uid = 0;  // 32 bits read
  std::uint64_t dob = 0;  // date word
  std::uint64_t ca = 0;
  std::uint64_t pa = 0;
  std::uint64_t first_name = 0;  // name record pointers
  std::uint64_t last_name = 0;
};
PlayerOffsets player_offsets(game_identity::GameRelease release);

// The staff s_id offset (32 bits read), which the staff layouts leave to the test.
std::uint64_t staff_id_offset(game_identity::GameRelease release);

// The c_balance offset in a finance object, where a reduced club gets a date-like word.
std::uint64_t finance_balance_offset(game_identity::GameRelease release);

struct ScanSaveSpec {
  const game_identity::RecordedBuild* recorded = nullptr;  // release, schema and the attach's map
  game_identity::ModuleAddresses map;                      // where the save lies; see patched_map
  std::uint64_t humans = 1'000;
  // Every this-many-th distinct human (from the middle of each run) is a player-coach; 0: none.
  std::uint64_t player_coach_every = 0;
  std::uint64_t staff = 1'000;
  bool human_manager = true;  // the last staff element
  std::uint64_t clubs = 120;
  std::uint64_t reduced_clubs = 0;  // the first clubs get a reduced finance object
  // Humans beyond this many distinct records share one filler record (a large save whose
  // sampled elements are still all distinct); 0: every human is distinct.
  std::uint64_t distinct_humans = 0;
  std::uint32_t date_word = (2027u << 16) | 200u;
  std::uint64_t module_base = kDefaultModuleBase;
  std::uint64_t heap_base = kDefaultHeapBase;
};

// The save of a patched build of the release: its first recorded build, its patched map, and
// player-coaches where the release has the class.
ScanSaveSpec patched_spec(game_identity::GameRelease release);

struct ScanSave {
  std::unique_ptr<SaveBuilder> builder;
  ArraySpan humans;
  ArraySpan staff;
  ArraySpan clubs;
  std::vector<std::uint64_t> human_objects;
  std::vector<std::uint64_t> staff_objects;
  std::vector<std::uint64_t> club_objects;
};

ScanSave build_scan_save(const ScanSaveSpec& spec);

// The build attaching gives an unpinned game of the recorded build's release and store: the
// first candidate's map, recognised as Detected with MatchesRecorded.
game_identity::GameBuild attach_build(const game_identity::RecordedBuild& recorded);

// The save in a fake process whose module memory is all mapped, as a loader maps SizeOfImage,
// attached as an unpinned game.
game_identity::AttachedGame attach_fake_scan(FakeProcessApi& api, const ScanSave& save,
                                             std::uint32_t pid = 4242);

}  // namespace velquor::fixture::scan
