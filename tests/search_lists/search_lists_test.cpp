// The rows of the search lists pinned field by field on small saves laid out from literal offsets:
// what is kept and what is left out, the names, the club links per build, club_names, the
// progress replies and a stop asked for midway.

#include <gtest/gtest.h>

#include <array>
#include <stop_token>
#include <string>
#include <vector>

#include "fixture/fake_process.hpp"
#include "fixture/save_builder.hpp"
#include "fixture/staff_club_builder.hpp"
#include "game_identity/builds.hpp"
#include "search_lists/per_record.hpp"
#include "search_lists/search_lists.hpp"

namespace velquor::search_lists {
namespace {

using fixture::Record;
using fixture::SaveBuilder;
using testing::ProgressCalls;
using testing::record_progress;

// Never mapped.
constexpr std::uint64_t kFreed = 0x700000000000;

// FM27 player record offsets.
constexpr std::uint64_t kPlayerSize = 992;
constexpr std::uint64_t kUid = 0x294;
constexpr std::uint64_t kCa = 0x264;
constexpr std::uint64_t kPa = 0x266;
constexpr std::uint64_t kDob = 0x310;
constexpr std::uint64_t kFullName = 0x2C8;
constexpr std::uint64_t kFirstName = 0x2D8;
constexpr std::uint64_t kLastName = 0x2E0;
constexpr std::uint64_t kCommonName = 0x2E8;
constexpr std::uint64_t kTeam = 0x130;         // the team's club at 0x30
constexpr std::uint64_t kContract = 0x330;     // the contract's team at 0x10
constexpr std::uint64_t kStaffId = 0x10C;      // s_id in the FM27 staff record
constexpr std::uint64_t kFinanceBudget = 0x7C4;  // c_transfer_budget in the FM27 finance object
constexpr std::uint64_t kClubGender = 0xB9;

SaveArrays arrays_of(const SaveBuilder& save) {
  return {{save.humans().begin, save.humans().count(8)},
          {save.staff().begin, save.staff().count(8)},
          {save.clubs().begin, save.clubs().count(8)}};
}

std::uint64_t add_team(SaveBuilder& save, std::uint64_t club) {
  return save.add(Record(176).ptr(0x30, club));
}

struct Fm27Save {
  SaveBuilder save{*game_identity::recorded_build_named("FM27_STEAM")};
  std::uint64_t benfica = 0, porto = 0, benfica_b = 0;
  std::uint64_t rui = 0, pepe = 0, nameless = 0;
  std::uint64_t jorge = 0, manager_1900 = 0, manager_0 = 0, manager = 0, mister = 0, freed_role = 0;
  std::uint64_t benfica_finance = 0;
  std::array<std::uint8_t, 15> jorge_roles{};
  std::array<std::uint8_t, 15> manager_roles{};
};

Fm27Save build_fm27_save() {
  Fm27Save s;
  SaveBuilder& save = s.save;
  const fixture::ClubLayout clubs = fixture::fm27_club_layout();

  // Clubs: a named one, one whose c_name does not read (full name "X"), two without any name, and
  // a women's team that repeats the first one's UID with a reduced finance object.
  fixture::ClubSpec benfica;
  benfica.uid = 1001;
  benfica.name = "Benfica";
  benfica.full_name = "Sport Lisboa e Benfica";
  const fixture::ClubAddresses placed = fixture::add_club(save, clubs, benfica);
  s.benfica = placed.record;
  s.benfica_finance = placed.finance;

  fixture::ClubSpec porto;
  porto.uid = 1002;
  porto.full_name = "X";
  s.porto = fixture::add_club(save, clubs, porto).record;
  save.place_u64(s.porto + clubs.name, kFreed);

  fixture::ClubSpec nameless;
  nameless.uid = 1003;
  const std::uint64_t no_names = fixture::add_club(save, clubs, nameless).record;
  nameless.uid = 1004;
  const std::uint64_t empty_and_unreadable = fixture::add_club(save, clubs, nameless).record;
  save.place_u64(empty_and_unreadable + clubs.name, save.add_raw_game_string(0, {}));
  save.place_u64(empty_and_unreadable + clubs.full_name, kFreed);

  fixture::ClubSpec women;
  women.uid = 1001;
  women.name = "Benfica B";
  women.finance_class = fixture::FinanceClass::Reduced;
  women.record = Record(static_cast<std::size_t>(clubs.read_size)).u8(kClubGender, 1);
  s.benfica_b = fixture::add_club(save, clubs, women).record;
  save.set_clubs(std::vector<std::uint64_t>{s.benfica, s.porto, no_names, empty_and_unreadable,
                                            s.benfica_b});

  // Players: one plain with first and last names, linked to Benfica (current) and Porto (owning);
  // a player-coach with a common name whose team leads to no club row; one without any name.
  Record rui(kPlayerSize);
  rui.u32(kUid, 0x01020304).u16(kCa, 150).u16(kPa, 0xFFFF).u32(kDob, (1990u << 16) | 100u);
  rui.ptr(kFirstName, save.add_name_record("Rui")).ptr(kLastName, save.add_name_record("Costa"));
  rui.ptr(kFullName, save.add_game_string("Rui Manuel César Costa"));
  rui.ptr(kTeam, add_team(save, s.benfica));
  rui.ptr(kContract, save.add(Record(196).ptr(0x10, add_team(save, s.porto))));
  s.rui = save.add_player({rui, false, {}, std::nullopt});

  Record pepe(kPlayerSize);
  pepe.u32(kUid, 77).u16(kCa, 120).u16(kPa, 180).u32(kDob, (1983u << 16) | 40u);
  pepe.ptr(kCommonName, save.add_name_record("Pepe"));
  pepe.ptr(kFullName, save.add_game_string("Képler Laveran Lima Ferreira"));
  pepe.ptr(kTeam, add_team(save, save.add(Record(208))));
  s.pepe = save.add_player({pepe, true, Bytes(248, 0xEE), std::nullopt});

  Record nameless_player(kPlayerSize);
  nameless_player.u32(kUid, 5).u16(kCa, 1).u16(kPa, 2);
  s.nameless = save.add_player({nameless_player, false, {}, std::nullopt});
  save.set_humans(std::vector<std::uint64_t>{s.rui, 0xFFFF, s.pepe, 0x800000000000, 0x10000,
                                             kFreed, s.nameless});

  // Staff: an ordinary member born in 1900 (kept), human managers born in 1900 and in year 0
  // (left out) and in 1975 (kept), one at 0x10000, one whose role record is freed.
  const fixture::StaffLayout layout = fixture::fm27_staff_layout();
  const auto staff_record = [&](std::uint32_t id) {
    return Record(static_cast<std::size_t>(layout.record_size)).u32(kStaffId, id);
  };
  fixture::StaffSpec jorge;
  jorge.record = staff_record(11);
  jorge.first_name = "Jorge";
  jorge.last_name = "Jesus";
  jorge.ca = 140;
  jorge.pa = 160;
  jorge.dob = (1900u << 16) | 1u;
  s.jorge_roles = {20, 2, 0, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9};
  jorge.roles = s.jorge_roles;
  s.jorge = fixture::add_staff(save, layout, jorge).record;

  fixture::StaffSpec manager;
  manager.human_manager = true;
  manager.name = "José Mário dos Santos Mourinho Félix";
  manager.dob = (1900u << 16) | 1u;
  manager.record = staff_record(12);
  s.manager_1900 = fixture::add_staff(save, layout, manager).record;
  manager.dob = 30;
  manager.record = staff_record(13);
  s.manager_0 = fixture::add_staff(save, layout, manager).record;
  manager.dob = (1975u << 16) | 3u;
  manager.record = staff_record(14);
  s.manager_roles = {18, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
  manager.roles = s.manager_roles;
  s.manager = fixture::add_staff(save, layout, manager).record;

  fixture::StaffSpec mister;
  mister.record = staff_record(15);
  mister.common_name = "Mister";
  mister.address = 0x10000;
  s.mister = fixture::add_staff(save, layout, mister).record;

  fixture::StaffSpec freed_role;
  freed_role.record = staff_record(16).ptr(layout.role_ptr, kFreed);
  freed_role.last_name = "Sousa";
  s.freed_role = fixture::add_staff(save, layout, freed_role).record;
  save.set_staff(std::vector<std::uint64_t>{s.jorge, s.manager_1900, s.manager_0, s.manager,
                                            0xFFFF, s.mister, s.freed_role});
  return s;
}

TEST(SearchLists, BuildsEveryRowOfAnFm27Save) {
  const Fm27Save s = build_fm27_save();
  fixture::FakeProcessApi api;
  const game_identity::AttachedGame game = s.save.attach_fake(api);
  const auto built = build_search_lists(game, arrays_of(s.save), {});
  ASSERT_TRUE(built) << built.error();
  const SearchLists& lists = **built;

  ASSERT_EQ(lists.players.size(), 3u);
  const PlayerRow& rui = lists.players[0];
  EXPECT_EQ(rui.name, "Rui Costa");
  EXPECT_EQ(rui.address, s.rui);
  EXPECT_EQ(rui.index, 0u);
  EXPECT_EQ(rui.uid, 0x01020304u);
  EXPECT_EQ(rui.ca, 150);
  EXPECT_EQ(rui.pa, 255);  // a potential of -1
  EXPECT_EQ(rui.birth_year, 1990);
  EXPECT_EQ(rui.player_coach_extra, 0u);
  EXPECT_EQ(rui.club_uid, 1001u);
  EXPECT_EQ(rui.owning_club_uid, 1002u);
  EXPECT_EQ(rui.image, s.save.peek(s.rui, kPlayerSize));

  const PlayerRow& pepe = lists.players[1];
  EXPECT_EQ(pepe.name, "Pepe");
  EXPECT_EQ(pepe.index, 2u);
  EXPECT_EQ(pepe.player_coach_extra, 248u);
  EXPECT_EQ(pepe.uid, 77u);
  EXPECT_EQ(pepe.pa, 180);
  EXPECT_EQ(pepe.birth_year, 1983);
  // The image is the plain record: the block at 648 cut out, the bytes after it moved back.
  Bytes plain = s.save.peek(s.pepe, 648);
  const Bytes after = s.save.peek(s.pepe + 648 + 248, kPlayerSize - 648);
  plain.insert(plain.end(), after.begin(), after.end());
  EXPECT_EQ(pepe.image, plain);
  EXPECT_FALSE(pepe.club_uid);  // the team's club is no club row
  EXPECT_FALSE(pepe.owning_club_uid);

  EXPECT_EQ(lists.players[2].name, "");
  EXPECT_EQ(lists.players[2].index, 6u);

  ASSERT_EQ(lists.staff.size(), 4u);
  const StaffRow& jorge = lists.staff[0];
  EXPECT_EQ(jorge.name, "Jorge Jesus");
  EXPECT_EQ(jorge.uid, 11u);
  EXPECT_EQ(jorge.ca, 140);
  EXPECT_EQ(jorge.pa, 160);
  EXPECT_EQ(jorge.birth_year, 1900);
  EXPECT_EQ(jorge.human_manager_block, 0u);
  EXPECT_EQ(jorge.role_levels, s.jorge_roles);
  EXPECT_NE(jorge.role_ptr, 0u);
  EXPECT_FALSE(jorge.nation_uid);
  EXPECT_FALSE(jorge.club_uid);

  const StaffRow& manager = lists.staff[1];
  EXPECT_EQ(manager.address, s.manager);
  EXPECT_EQ(manager.index, 3u);
  EXPECT_EQ(manager.human_manager_block, 832u);
  EXPECT_EQ(manager.name, "José Félix");
  EXPECT_EQ(manager.uid, 14u);  // s_id is a moved field
  EXPECT_EQ(manager.birth_year, 1975);
  EXPECT_EQ(manager.role_levels, s.manager_roles);
  EXPECT_EQ(manager.image.size(), 576u);

  EXPECT_EQ(lists.staff[2].address, 0x10000u);
  EXPECT_EQ(lists.staff[2].name, "Mister");
  EXPECT_EQ(lists.staff[2].index, 5u);

  const StaffRow& freed_role = lists.staff[3];
  EXPECT_EQ(freed_role.name, "Sousa");
  EXPECT_EQ(freed_role.role_ptr, kFreed);
  EXPECT_EQ(freed_role.role_levels, (std::array<std::uint8_t, 15>{}));

  ASSERT_EQ(lists.clubs.size(), 3u);
  const ClubRow& benfica = lists.clubs[0];
  EXPECT_EQ(benfica.name, "Benfica");
  EXPECT_EQ(benfica.full_name, "Sport Lisboa e Benfica");
  EXPECT_EQ(benfica.uid, 1001u);
  EXPECT_EQ(benfica.gender, 0);
  EXPECT_EQ(benfica.index, 0u);
  EXPECT_EQ(benfica.transfer_budget,
            load_le<std::uint32_t>(s.save.peek(s.benfica_finance + kFinanceBudget, 4), 0));
  EXPECT_EQ(lists.clubs[1].name, "X");
  EXPECT_EQ(lists.clubs[1].full_name, "X");
  EXPECT_EQ(lists.clubs[1].uid, 1002u);
  const ClubRow& women = lists.clubs[2];
  EXPECT_EQ(women.name, "Benfica B");
  EXPECT_EQ(women.full_name, "");
  EXPECT_EQ(women.index, 4u);
  EXPECT_EQ(women.gender, 1);
  EXPECT_FALSE(women.transfer_budget);  // a reduced finance object

  // The later row wins a repeated UID.
  EXPECT_EQ(lists.club_names, (std::unordered_map<std::uint32_t, std::string>{
                                  {1001, "Benfica B"}, {1002, "X"}}));

  // Each list was allocated once for its array's count.
  EXPECT_EQ(lists.players.capacity(), 7u);
  EXPECT_EQ(lists.staff.capacity(), 7u);
  EXPECT_EQ(lists.clubs.capacity(), 5u);
}

// One player linked to a club through its team, and through its contract where the release has
// that chain (FM27), on each build.
struct LinkCase {
  const char* build;
  bool move_map;  // a map differing from the recorded one in one address
  std::optional<game_identity::Storefront> store;  // a store other than the recorded build's
  bool club;
  bool owning;
};

class ClubLinks : public ::testing::TestWithParam<LinkCase> {};

TEST_P(ClubLinks, FollowTheBuildsRules) {
  const LinkCase c = GetParam();
  const game_identity::RecordedBuild& recorded = *game_identity::recorded_build_named(c.build);
  game_identity::ModuleAddresses map = recorded.addresses;
  if (c.move_map) map.rva_stadium_base += 8;
  SaveBuilder save = c.move_map ? SaveBuilder(recorded, map) : SaveBuilder(recorded);
  fixture::ClubSpec spec;
  spec.uid = 42;
  spec.name = "Clube";
  const fixture::ClubLayout layout = recorded.game == game_identity::GameRelease::Fm24
                                         ? fixture::fm24_club_layout()
                                         : fixture::fm27_club_layout();
  const std::uint64_t club = fixture::add_club(save, layout, spec).record;
  save.set_clubs(std::vector<std::uint64_t>{club});
  Record player(static_cast<std::size_t>(save.schema().player_record_size));
  player.ptr(kTeam, add_team(save, club));
  if (recorded.game == game_identity::GameRelease::Fm27) {
    player.ptr(kContract, save.add(Record(196).ptr(0x10, add_team(save, club))));
  }
  save.set_humans(std::vector<std::uint64_t>{save.add_player({player, false, {}, std::nullopt})});

  fixture::FakeProcessApi api;
  game_identity::AttachedGame game = save.attach_fake(api);
  if (c.store) game.build.store = *c.store;
  const auto built = build_search_lists(game, arrays_of(save), {});
  ASSERT_TRUE(built) << built.error();
  ASSERT_EQ((*built)->players.size(), 1u);
  const PlayerRow& row = (*built)->players[0];
  EXPECT_EQ(row.club_uid, c.club ? std::optional<std::uint32_t>(42) : std::nullopt);
  EXPECT_EQ(row.owning_club_uid, c.owning ? std::optional<std::uint32_t>(42) : std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(
    Builds, ClubLinks,
    ::testing::Values(
        LinkCase{"FM24_STEAM", false, {}, true, false},
        LinkCase{"FM26_STEAM", false, {}, true, false},
        LinkCase{"FM27_STEAM", false, {}, true, true},
        LinkCase{"FM27_STEAM", true, {}, true, false},
        LinkCase{"FM27_STEAM", false, game_identity::Storefront::GamePass, false, false},
        LinkCase{"FM27_STEAM", false, game_identity::Storefront::Epic, true, false},
        LinkCase{"FM27_GAMEPASS", false, {}, false, false},
        LinkCase{"FM27_GAMEPASS", false, game_identity::Storefront::Steam, false, false}));

// The progress rule: after a row, when the elements looked at in all three arrays so far are a
// multiple of 5,000; never for a skipped element, never at the end.
struct ProgressCase {
  const char* what;
  std::uint64_t humans;
  std::uint64_t skipped_human;  // the index of a humans element that is no record, or none
  std::uint64_t staff;
  std::uint64_t clubs;
  ProgressCalls expected;
};

class Progress : public ::testing::TestWithParam<ProgressCase> {};

TEST_P(Progress, IsReportedAfterEvery5000thElementThatGaveARow) {
  const ProgressCase& c = GetParam();
  SaveBuilder save(*game_identity::recorded_build_named("FM27_STEAM"));
  const std::uint64_t player = save.add_player({Record(kPlayerSize), false, {}, std::nullopt});
  std::vector<std::uint64_t> humans(static_cast<std::size_t>(c.humans), player);
  if (c.skipped_human < humans.size()) humans[static_cast<std::size_t>(c.skipped_human)] = 0;
  save.set_humans(humans);
  fixture::StaffSpec staff_spec;
  const std::uint64_t staff = fixture::add_staff(save, fixture::fm27_staff_layout(), staff_spec).record;
  save.set_staff(std::vector<std::uint64_t>(static_cast<std::size_t>(c.staff), staff));
  fixture::ClubSpec club_spec;
  club_spec.name = "C";
  const std::uint64_t club = fixture::add_club(save, fixture::fm27_club_layout(), club_spec).record;
  save.set_clubs(std::vector<std::uint64_t>(static_cast<std::size_t>(c.clubs), club));

  fixture::FakeProcessApi api;
  const game_identity::AttachedGame game = save.attach_fake(api);
  ProgressCalls calls;
  const auto built = build_search_lists(game, arrays_of(save), record_progress(calls));
  ASSERT_TRUE(built) << built.error();
  EXPECT_EQ(calls, c.expected);
}

constexpr std::uint64_t kNone = ~std::uint64_t{0};

INSTANTIATE_TEST_SUITE_P(
    Cases, Progress,
    ::testing::Values(
        ProgressCase{"TwoStepsInTheHumans", 10'001, kNone, 3, 2, {{5000, 10'006}, {10'000, 10'006}}},
        ProgressCase{"The5000thElementSkipped", 5'000, 4'999, 5'000, 1, {{10'000, 10'001}}},
        ProgressCase{"StepsCountAcrossArrays", 4'000, kNone, 1'000, 4'500, {{5000, 9'500}}},
        ProgressCase{"NoStepReached", 4'998, kNone, 0, 1, {}}),
    [](const ::testing::TestParamInfo<ProgressCase>& param) { return param.param.what; });

}  // namespace
}  // namespace velquor::search_lists

namespace velquor::search_lists {
namespace {

// A build asked to stop ends at its next chunk with kStopped, however many elements are left: the
// stop is asked for in the first progress report, and no second one comes.
struct StopCase {
  const char* what;
  std::uint64_t humans;
  std::uint64_t staff;
  bool before_start;
  ProgressCalls expected;
};

class Stop : public ::testing::TestWithParam<StopCase> {};

TEST_P(Stop, EndsTheBuildAtTheNextChunk) {
  const StopCase& c = GetParam();
  SaveBuilder save(*game_identity::recorded_build_named("FM27_STEAM"));
  const std::uint64_t player = save.add_player({Record(kPlayerSize), false, {}, std::nullopt});
  save.set_humans(std::vector<std::uint64_t>(static_cast<std::size_t>(c.humans), player));
  const std::uint64_t staff =
      fixture::add_staff(save, fixture::fm27_staff_layout(), fixture::StaffSpec{}).record;
  save.set_staff(std::vector<std::uint64_t>(static_cast<std::size_t>(c.staff), staff));
  fixture::ClubSpec club_spec;
  club_spec.name = "C";
  const std::uint64_t club = fixture::add_club(save, fixture::fm27_club_layout(), club_spec).record;
  save.set_clubs(std::vector<std::uint64_t>(100, club));

  fixture::FakeProcessApi api;
  const game_identity::AttachedGame game = save.attach_fake(api);
  std::stop_source stop;
  if (c.before_start) stop.request_stop();
  ProgressCalls calls;
  const auto built = build_search_lists(
      game, arrays_of(save),
      [&](std::uint64_t done, std::uint64_t total) {
        calls.emplace_back(done, total);
        stop.request_stop();
      },
      stop.get_token());
  EXPECT_EQ(built, fail(std::string(kStopped)));
  EXPECT_EQ(calls, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Stop,
    ::testing::Values(StopCase{"InTheHumans", 40'000, 10, false, {{5000, 40'110}}},
                      StopCase{"InTheStaff", 1'000, 40'000, false, {{5000, 41'100}}},
                      StopCase{"BeforeTheStart", 40'000, 10, true, {}}),
    [](const ::testing::TestParamInfo<StopCase>& param) { return param.param.what; });

}  // namespace
}  // namespace velquor::search_lists
