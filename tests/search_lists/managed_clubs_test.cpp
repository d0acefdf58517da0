// The user's clubs: the manager's club and the clubs reached through reserve-team links, on the
// FM27_STEAM build only, all or nothing.

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "fixture/fake_process.hpp"
#include "fixture/save_builder.hpp"
#include "fixture/staff_club_builder.hpp"
#include "game_identity/builds.hpp"
#include "search_lists/search_lists.hpp"

namespace velquor::search_lists {
namespace {

using fixture::Record;
using fixture::SaveBuilder;

// FM27 club record: the reserve-team list's begin and end words; a team object's club at 0x30.
constexpr std::uint64_t kReservesBegin = 0x30;
constexpr std::uint64_t kReservesEnd = 0x38;
// The same number as kReservesBegin, but counted from the start of a team object and not of a club
// record.
constexpr std::uint64_t kTeamClub = 0x30;

// A save whose manager runs club 0 of `reserves.size()` clubs; club i lists the clubs
// reserves[i] as its reserve teams (an index past the clubs is a club that is no club row).
struct ManagedSave {
  SaveBuilder save;
  // clubs[i] and rows[i] describe the same club until a test's change breaks the pairing.
  std::vector<std::uint64_t> clubs;
  std::vector<ClubRow> rows;
};

// `change` runs last, on the finished save. Without a build it is FM27_STEAM; a map given here
// replaces the build's recorded addresses. `reserves` must hold at least one club, because the
// manager is given the first.
ManagedSave managed_save(const std::vector<std::vector<std::size_t>>& reserves,
                         const std::function<void(ManagedSave&)>& change = {},
                         const game_identity::RecordedBuild* build = nullptr,
                         std::optional<game_identity::ModuleAddresses> map = std::nullopt) {
  if (build == nullptr) build = game_identity::recorded_build_named("FM27_STEAM");
  ManagedSave s{map ? SaveBuilder(*build, *map) : SaveBuilder(*build), {}, {}};
  const fixture::ClubLayout layout = fixture::fm27_club_layout();
  // All clubs are added before any list is written, so a list can name a later club as well as an
  // earlier one.
  for (std::size_t i = 0; i < reserves.size(); ++i) {
    fixture::ClubSpec spec;
    spec.uid = static_cast<std::uint32_t>(100 + i);
    spec.name = "Clube " + std::to_string(i);
    s.clubs.push_back(fixture::add_club(s.save, layout, spec).record);
  }
  // A record that enters neither `clubs` nor `rows`. With two clubs, the index 7 leads here.
  const std::uint64_t stranger = s.save.add(Record(208));
  for (std::size_t i = 0; i < reserves.size(); ++i) {
    if (reserves[i].empty()) continue;
    std::vector<std::uint64_t> teams;
    for (const std::size_t r : reserves[i]) {
      const std::uint64_t club = r < s.clubs.size() ? s.clubs[r] : stranger;
      // The list does not hold clubs directly: each entry points to a team object, which points to
      // the club. A club listed twice gets two team objects.
      teams.push_back(s.save.add(Record(176).ptr(kTeamClub, club)));
    }
    const fixture::ArraySpan list = s.save.add_pointer_array(teams);
    s.save.place_u64(s.clubs[i] + kReservesBegin, list.begin);
    s.save.place_u64(s.clubs[i] + kReservesEnd, list.end);
  }
  fixture::StaffSpec manager;
  manager.human_manager = true;
  manager.name = "Mister";
  manager.roles = std::array<std::uint8_t, 15>{20};
  // The walk starts from this link: the one staff record in the save, marked as a human manager,
  // leads to club 0.
  manager.club = s.clubs.front();
  const std::uint64_t staff = fixture::add_staff(s.save, fixture::fm27_staff_layout(), manager).record;
  s.save.set_staff(std::vector<std::uint64_t>{staff});
  // The rows are written by hand, so build_managed_clubs is tested without relying on the list
  // build to produce them.
  for (std::size_t i = 0; i < s.clubs.size(); ++i) {
    ClubRow row;
    row.address = s.clubs[i];
    row.index = i;
    row.uid = static_cast<std::uint32_t>(100 + i);
    row.name = "Clube " + std::to_string(i);
    s.rows.push_back(row);
  }
  // After everything else, so that a change can overwrite links, drop rows or replace the staff
  // array without being undone.
  if (change) change(s);
  return s;
}

std::optional<ManagedClubs> managed(const ManagedSave& s,
                                    std::optional<game_identity::Storefront> store = std::nullopt) {
  fixture::FakeProcessApi api;
  game_identity::AttachedGame game = s.save.attach_fake(api);
  // Changed after attaching: the memory and the address map stay as they are and only the store
  // differs.
  if (store) game.build.store = *store;
  return build_managed_clubs(game, s.rows);
}

// Takes a count, so uids(100, 3) is 100, 101 and 102. `range` below takes an exclusive end
// instead: range(1, 4) is 1, 2 and 3.
std::set<std::uint32_t> uids(std::uint32_t first, std::uint32_t count) {
  std::set<std::uint32_t> out;
  for (std::uint32_t i = 0; i < count; ++i) out.insert(first + i);
  return out;
}

std::vector<std::size_t> range(std::size_t from, std::size_t to) {
  std::vector<std::size_t> out;
  for (std::size_t i = from; i < to; ++i) out.push_back(i);
  return out;
}

TEST(ManagedClubs, TheManagersClubAndEveryReserveReached) {
  // 0 -> 1, 2; 1 -> 3; 3 -> 0 (a cycle back), 2 -> 3 (reached twice). Club 4 is not reached.
  const auto clubs = managed(managed_save({{1, 2}, {3}, {3}, {0}, {}}));
  ASSERT_TRUE(clubs);
  EXPECT_EQ(clubs->label, "Clube 0 (UID 100)");
  // The walk ends despite the cycle, club 3 counts once although two lists name it, and 104 stays
  // out.
  EXPECT_EQ(clubs->uids, (std::set<std::uint32_t>{100, 101, 102, 103}));
}

TEST(ManagedClubs, AClubWithoutReservesIsItsOwnSet) {
  const auto clubs = managed(managed_save({{}, {}}));
  ASSERT_TRUE(clubs);
  EXPECT_EQ(clubs->uids, (std::set<std::uint32_t>{100}));
}

TEST(ManagedClubs, At128ClubsTheWalkStops) {
  // 127 reserves: 128 clubs reached. 128 reserves (a full list of 1,024 bytes): 129.
  std::vector<std::vector<std::size_t>> graph(129);
  graph[0] = range(1, 128);
  const auto full = managed(managed_save(graph));
  ASSERT_TRUE(full);
  EXPECT_EQ(full->uids, uids(100, 128));
  // The list is still of an accepted length, so the refusal comes from the number of clubs
  // reached. The limit on the length has its own case in the next test.
  graph[0] = range(1, 129);
  EXPECT_FALSE(managed(managed_save(graph)));
}

TEST(ManagedClubs, ABrokenWalkGivesNone) {
  struct Case {
    const char* what;
    std::function<void(ManagedSave&)> change;
  };
  // Gives a change that overwrites the list words of club 1, the club that club 0 leads to, so the
  // walk meets the damage on its second step. The words are captured by value because the change
  // runs later.
  const auto words = [](std::uint64_t begin, std::uint64_t end) {
    return [begin, end](ManagedSave& s) {
      s.save.place_u64(s.clubs[1] + kReservesBegin, begin);
      s.save.place_u64(s.clubs[1] + kReservesEnd, end);
    };
  };
  // A list of n entries back to club 0: a walk that ignored a bound would succeed on it.
  const auto list_of = [](ManagedSave& s, std::size_t n) {
    // One team object serves all n entries and leads to a club already reached. The number of
    // clubs therefore does not grow, and only the check on the list itself can refuse it.
    const std::uint64_t team = s.save.add(Record(176).ptr(kTeamClub, s.clubs[0]));
    return s.save.add_pointer_array(std::vector<std::uint64_t>(n, team));
  };
  const std::vector<Case> cases{
      {"a list of 1,032 bytes",
       [=](ManagedSave& s) {
         // 129 x 8 = 1,032 bytes, one entry more than the full list of 128 accepted in length
         // above.
         const fixture::ArraySpan list = list_of(s, 129);
         words(list.begin, list.end)(s);
       }},
      {"an end before the begin",
       [=](ManagedSave& s) {
         // Swapped words: subtracted as unsigned numbers, they would wrap round to an enormous
         // length.
         const fixture::ArraySpan list = list_of(s, 2);
         words(list.end, list.begin)(s);
       }},
      {"a length that is no multiple of 8",
       [=](ManagedSave& s) {
         // 12 bytes are one and a half pointers; rounding down to one entry would let the walk
         // succeed.
         const fixture::ArraySpan list = list_of(s, 2);
         words(list.begin, list.begin + 12)(s);
       }},
      {"a begin of 0 with an end",
       [=](ManagedSave& s) { words(0, list_of(s, 1).end)(s); }},
      {"an implausible begin", words(0x10000, 0x10008)},
      {"a list in freed memory", words(0x700000000000, 0x700000000008)},
      {"an entry that is no pointer",
       [=](ManagedSave& s) {
         // The list reads well, and the walk has to stop at the value of its entry.
         const fixture::ArraySpan list = s.save.add_pointer_array(std::vector<std::uint64_t>{0xFFFF});
         words(list.begin, list.end)(s);
       }},
      {"a team whose club is not plausible",
       [=](ManagedSave& s) {
         // One step further: list and team both read, and it is the club address in the team that
         // is refused.
         const std::uint64_t team = s.save.add(Record(176).ptr(kTeamClub, 0x10000));
         const fixture::ArraySpan list = s.save.add_pointer_array(std::vector<std::uint64_t>{team});
         words(list.begin, list.end)(s);
       }},
      {"the manager's club missing from the rows",
       [](ManagedSave& s) { s.rows.erase(s.rows.begin()); }},
      {"no human manager", [](ManagedSave& s) { s.save.set_staff(std::vector<std::uint64_t>{}); }},
  };
  // The graph used here succeeds when left alone, as the next test shows, so each failure is due
  // to its change. Clubs 0 and 1 are reached in several of these cases, yet no partial set is
  // returned.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // 0 -> 1 -> whatever the case puts there.
    EXPECT_FALSE(managed(managed_save({{1}, {}}, c.change)));
  }
  // A reserve club that is no club row.
  EXPECT_FALSE(managed(managed_save({{1}, {7}})));
}

TEST(ManagedClubs, OnlyOnTheFm27SteamBuildWithItsRecordedMap) {
  const std::vector<std::vector<std::size_t>> graph{{1}, {}};
  ASSERT_TRUE(managed(managed_save(graph)));
  EXPECT_FALSE(managed(managed_save(graph), game_identity::Storefront::Epic));
  EXPECT_FALSE(
      managed(managed_save(graph, {}, game_identity::recorded_build_named("FM27_GAMEPASS"))));
  game_identity::ModuleAddresses moved =
      game_identity::recorded_build_named("FM27_STEAM")->addresses;
  // One address off by 8 is enough, even though the addresses of the staff and clubs arrays are
  // unchanged.
  moved.rva_stadium_base += 8;
  EXPECT_FALSE(managed(managed_save(graph, {}, nullptr, moved)));
  // The same map taken as a scan result still counts: only its recognition differs.
  const auto scanned = managed(managed_save(
      graph, {}, nullptr, game_identity::recorded_build_named("FM27_STEAM")->addresses));
  ASSERT_TRUE(scanned);
  EXPECT_EQ(scanned->uids, (std::set<std::uint32_t>{100, 101}));
}

TEST(ManagedClubs, TheListBuildFillsThem) {
  ManagedSave s = managed_save({{1}, {}});
  // managed_save leaves the clubs array unset, since the other tests pass rows directly. Here the
  // build has to find the clubs itself, and s.rows is not used.
  s.save.set_clubs(s.clubs);
  fixture::FakeProcessApi api;
  const game_identity::AttachedGame game = s.save.attach_fake(api);
  // A count of 0, as this save has no players; the managed clubs need only the staff and the
  // clubs.
  const SaveArrays arrays{{s.save.humans().begin, 0},
                          {s.save.staff().begin, s.save.staff().count(8)},
                          {s.save.clubs().begin, s.save.clubs().count(8)}};
  const auto built = build_search_lists(game, arrays, {});
  ASSERT_TRUE(built) << built.error();
  ASSERT_TRUE((*built)->managed_clubs);
  EXPECT_EQ((*built)->managed_clubs->label, "Clube 0 (UID 100)");
  EXPECT_EQ((*built)->managed_clubs->uids, (std::set<std::uint32_t>{100, 101}));
}

}  // namespace
}  // namespace velquor::search_lists
