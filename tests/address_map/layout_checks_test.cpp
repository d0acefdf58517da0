// The six validation checks on saves laid out by the save builder, read through the editor's own
// loaders on the in-memory fake.

#include "address_map/layout_checks.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/sample.hpp"
#include "fixture/fake_process.hpp"
#include "game_identity/builds.hpp"
#include "address_map/good_save.hpp"

namespace velquor::address_map {
namespace {

using game_identity::LayoutCheck;
using testing::date_word;
using testing::GoodSave;
using testing::SaveCounts;

// The lookup's result is dereferenced at once, so the name must be that of a recorded build.
const game_identity::RecordedBuild& build_named(std::string_view name) {
  return *game_identity::recorded_build_named(name);
}

// Attaches a new fake on each call, so changes to the save belong before the call. Tests that
// inject read errors or alter the attached game do the attaching themselves, because the fake and
// the game are local here.
std::vector<LayoutCheck> checks_of(const GoodSave& s) {
  fixture::FakeProcessApi api;
  const game_identity::AttachedGame game = s.save.attach_fake(api);
  return run_layout_checks(game);
}

// A missing name is recorded as a test failure and gives back a default check, so the caller's
// later expectations still run.
LayoutCheck named(const std::vector<LayoutCheck>& checks, std::string_view name) {
  for (const LayoutCheck& c : checks) {
    if (c.name == name) return c;
  }
  ADD_FAILURE() << "no check " << name;
  return {};
}

std::string summary_of(const std::vector<LayoutCheck>& checks) {
  return validation_summary(checks);
}

TEST(LayoutChecks, AGoodSaveOfEachReleasePassesEveryCheck) {
  struct Case {
    const char* build;
    std::string summary;
  };
  // A check that does not apply shows 0/0 with a threshold of 0. The finance line of the last
  // build is 1/1 rather than 100/100 because that check stops at its first passing club.
  const Case cases[] = {
      {"FM24_STEAM",
       "players 256/256 (100%, need 95%)\n"
       "staff 128/128 (100%, need 95%)\n"
       "clubs 100/100 (100%, need 95%)\n"
       "club finance 0/0 (0%, need at least one) \u2014 not applicable: no finance class for "
       "this build\n"
       "contracts 256/256 (100%, need 90%)\n"
       "stadium 0/0 (0%, need at least one) \u2014 not applicable: no stadium array root for "
       "this build"},
      {"FM26_STEAM",
       "players 256/256 (100%, need 95%)\n"
       "staff 128/128 (100%, need 95%)\n"
       "clubs 100/100 (100%, need 95%)\n"
       "club finance 0/0 (0%, need at least one) \u2014 not applicable: no finance class for "
       "this build\n"
       "contracts 256/256 (100%, need 90%)\n"
       "stadium 0/0 (0%, need at least one) \u2014 not applicable: stadium root chain offsets are "
       "not mapped in the layout"},
      {"FM27_GAMEPASS",
       "players 256/256 (100%, need 95%)\n"
       "staff 128/128 (100%, need 95%)\n"
       "clubs 100/100 (100%, need 95%)\n"
       "club finance 1/1 (100%, need at least one)\n"
       "contracts 256/256 (100%, need 90%)\n"
       "stadium 0/0 (0%, need at least one) \u2014 not applicable: stadium root chain offsets are "
       "not mapped in the layout"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.build);
    const std::vector<LayoutCheck> checks = checks_of(GoodSave(build_named(c.build)));
    ASSERT_EQ(checks.size(), 6u);
    EXPECT_EQ(summary_of(checks), c.summary);
    // Checks that do not apply must be ok too, although meets_share rejects 0 of 0, so their ok
    // cannot come from the share.
    for (const LayoutCheck& check : checks) EXPECT_TRUE(check.ok) << check.name;
  }
}

TEST(LayoutChecks, SamplesEvenlySpreadPositions) {
  // 300 players: positions floor(i * 299 / 255); position 6 is skipped. A broken player at 6
  // is never seen, one at 7 is.
  const std::vector<std::uint64_t> expected_start{0, 1, 2, 3, 4, 5, 7};
  // Index 5 gives 5 * 299 / 255 = 5.86, cut to 5, and index 6 gives 1,794 / 255 = 7.03, cut to 7,
  // which is how position 6 drops out. The last index, 255, lands exactly on 299.
  const auto positions = sample_positions(300, kPlayerSampleCap);
  ASSERT_EQ(positions.size(), 256u);
  EXPECT_EQ(std::vector<std::uint64_t>(positions.begin(), positions.begin() + 7), expected_start);
  EXPECT_EQ(positions.back(), 299u);
  for (const std::uint64_t broken : {6u, 7u, 299u}) {
    SCOPED_TRACE(broken);
    GoodSave s(build_named("FM27_STEAM"), SaveCounts{300, 20, 20});
    // A CA of 0 is just under the allowed range and spoils this one player without touching the
    // others.
    s.put(s.players[broken], s.player_offsets.ca, std::uint16_t{0});
    const LayoutCheck players = named(checks_of(s), "players");
    EXPECT_EQ(players.sampled, 256u);
    // Breaking player 6 leaves all 256 samples passing, while 7 and 299 each cost one.
    EXPECT_EQ(players.passed, broken == 6 ? 256u : 255u);
  }
}

TEST(LayoutChecks, PlayersAtTheThresholdAndOnePast) {
  for (const std::uint64_t failing : {1u, 2u}) {
    SCOPED_TRACE(failing);
    GoodSave s(build_named("FM26_STEAM"), SaveCounts{20, 20, 20});
    // 201 is one above the highest PA. The second failure, a birth year of 1899, breaks an
    // identity rule instead, and both count against the same 95%: 19 of 20 is enough, 18 is not.
    s.put(s.players[3], s.player_offsets.pa, std::uint16_t{201});
    if (failing == 2) s.put(s.players[11], s.player_offsets.dob, date_word(1899, 12));
    const LayoutCheck players = named(checks_of(s), "players");
    EXPECT_EQ(players.passed, 20 - failing);
    EXPECT_EQ(players.ok, failing == 1);
  }
}

TEST(LayoutChecks, PlayerIdentityFailures) {
  struct Case {
    const char* what;
    std::uint64_t offset_kind;  // 0 uid, 1 dob
    std::uint32_t value;
    std::uint64_t failing;
  };
  // A shared uid costs two passes because both carriers fail, whereas a uid of 0 costs only the
  // player who has it.
  const Case cases[] = {
      {"uid shared with player 0", 0, 100'000, 2},
      {"uid 0", 0, 0, 1},
      {"born in the base year + 1", 1, date_word(2027, 1), 0},
      {"born in the base year + 2", 1, date_word(2029, 1), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GoodSave s(build_named("FM27_STEAM"), SaveCounts{20, 20, 20});
    // The uid and the birth date are both written as 32-bit words, so the kind of case only has to
    // choose the offset.
    const std::uint64_t offset = c.offset_kind == 0 ? s.player_offsets.uid : s.player_offsets.dob;
    s.put(s.players[5], offset, c.value);
    EXPECT_EQ(named(checks_of(s), "players").passed, 20 - c.failing);
  }
}

TEST(LayoutChecks, UnreadablePlayersAreFailingSamplesWithTheFirstErrorAsDetail) {
  GoodSave s(build_named("FM27_STEAM"), SaveCounts{20, 20, 20});
  // The changes go into a copy of the pointer list, so the good list is still there for the second
  // half of the test.
  std::vector<std::uint64_t> humans = s.players;
  humans[2] = 0x10000;                         // not a plausible pointer
  humans[4] = 0x7FFFFFFFF000;                  // the record would run past user space
  s.save.set_humans(humans);
  const LayoutCheck players = named(checks_of(s), "players");
  // A player that cannot be read stays in the sample. Dropping the two bad ones would give 18 of
  // 18 and hide the trouble.
  EXPECT_EQ(players.sampled, 20u);
  EXPECT_EQ(players.passed, 18u);
  EXPECT_EQ(players.detail, "invalid memory range");

  // A loader error: the record's pointer is fine, its memory is not there.
  humans = s.players;
  humans[9] = 0x500000000;
  s.save.set_humans(humans);
  // The detail tells the two kinds of failure apart: a pointer refused for its range above, and a
  // plausible pointer whose read fails here.
  EXPECT_EQ(named(checks_of(s), "players").detail, "unreadable player record");
}

TEST(LayoutChecks, StaffAtTheThresholdAndOnePast) {
  for (const std::uint64_t failing : {1u, 2u}) {
    SCOPED_TRACE(failing);
    // With only 20 records, under the sampling cap, every one is sampled, so the first and last
    // staff members can serve as the broken ones.
    GoodSave s(build_named("FM24_STEAM"), SaveCounts{20, 20, 20});
    const std::uint64_t id = testing::staff_id_offset(game_identity::GameRelease::Fm24);
    // An id of 0 fails staff just as a uid of 0 fails players.
    s.put(s.staff[0], id, std::uint32_t{0});
    // Base year 2023: born in 2025 is too late.
    if (failing == 2) s.put(s.staff[19], s.staff_offsets.dob, date_word(2025, 10));
    const LayoutCheck staff = named(checks_of(s), "staff");
    EXPECT_EQ(staff.sampled, 20u);
    EXPECT_EQ(staff.passed, 20 - failing);
    EXPECT_EQ(staff.ok, failing == 1);
    EXPECT_EQ(staff.threshold_percent, 95);
  }
}

TEST(LayoutChecks, ClubsAtTheThresholdAndOnePast) {
  for (const std::uint64_t failing : {1u, 2u}) {
    SCOPED_TRACE(failing);
    GoodSave s(build_named("FM27_STEAM"), SaveCounts{20, 20, 20});
    const fixture::ClubLayout& l = s.club_offsets;
    // One club without names, one named only by blanks.
    s.put(s.clubs[0], l.full_name, std::uint64_t{0});
    // Both name pointers have to be cleared, because either name alone lets a club pass, as club
    // 12 shows below.
    s.put(s.clubs[0], l.name, std::uint64_t{0});
    if (failing == 2) {
      // This pointer is good and the string is not empty, but it holds only white space, so the
      // club still counts as having no name.
      s.put(s.clubs[7], l.full_name, s.save.add_game_string(" \u3000 "));
      s.put(s.clubs[7], l.name, std::uint64_t{0});
    }
    // A club with only its short name still passes.
    s.put(s.clubs[12], l.full_name, std::uint64_t{0});
    const LayoutCheck clubs = named(checks_of(s), "clubs");
    // Club 12 is not among the failing ones, so the count drops only for clubs 0 and 7.
    EXPECT_EQ(clubs.passed, 20 - failing);
    EXPECT_EQ(clubs.ok, failing == 1);
  }
}

TEST(LayoutChecks, UnreadableArraysFailTheirChecksWithTheReadError) {
  struct Case {
    const char* array;
    std::vector<std::string> failing;
  };
  // The clubs array feeds two checks, so both fail with it. An unreadable humans array fails only
  // players; contracts must stay ok although it judges the same people.
  const Case cases[] = {
      {"humans", {"players"}},
      {"staff", {"staff"}},
      {"clubs", {"clubs", "club finance"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.array);
    GoodSave s(build_named("FM27_GAMEPASS"), SaveCounts{20, 20, 20});
    const game_identity::ModuleAddresses& a = s.save.addresses();
    const std::string_view which = c.array;
    // Picks the module offset of the array's begin word. The end word is then placed in the 8
    // bytes after it and holds an address one pointer below the begin address.
    const std::uint64_t data = which == "humans" ? a.rva_humans_data
                               : which == "staff" ? a.rva_staff_data
                                                  : a.rva_clubs_data;
    // An end word below the begin word.
    s.save.set_array_words(data, data + 8, 0x300000000, 0x2FFFFFFF8);
    const std::vector<LayoutCheck> checks = checks_of(s);
    // The message names the offset of the begin word and both values read, so the expected text is
    // built from the same offset that was spoiled.
    const std::string error = fmt::format(
        "bad pointer array at gp+0x{:X}: data=0x300000000 end=0x2FFFFFFF8 (RVA moved by a game "
        "patch? run Tools/scan-arrays.sh)",
        data);
    for (const LayoutCheck& check : checks) {
      SCOPED_TRACE(check.name);
      const bool hit = std::find(c.failing.begin(), c.failing.end(), check.name) != c.failing.end();
      // Checked in both directions: the listed checks fail and all the others stay ok, so one bad
      // array does not spread.
      EXPECT_EQ(check.ok, !hit);
      if (hit) {
        // Nothing could be sampled, but unlike a check that does not apply, this one fails and
        // carries the read error.
        EXPECT_EQ(check.sampled, 0u);
        EXPECT_EQ(check.detail, error);
      }
    }
  }
}

TEST(LayoutChecks, ContractsAtTheThresholdAndOnePast) {
  for (const std::uint64_t failing : {1u, 2u}) {
    SCOPED_TRACE(failing);
    GoodSave s(build_named("FM27_STEAM"), SaveCounts{20, 20, 20});
    const testing::PlayerLayout& l = s.player_offsets;
    // Ten players without a contract are not judged.
    for (std::uint64_t i = 10; i < 20; ++i) s.put(s.players[i], l.contract_slot, std::uint64_t{0});
    // Day 0 of a year.
    const auto contract = [&](std::uint64_t i) {
      // Reads the contract's address out of the player's record, since the expiry date lies in the
      // contract object and not in the player.
      return load_le<std::uint64_t>(s.save.peek(s.players[i] + l.contract_slot, 8), 0).value();
    };
    // Day 0 is no day of the year, so this contract fails despite its good year. The second
    // failing one has a valid day but a year past 2200.
    s.save.place_le(contract(1) + l.expiry, date_word(2030, 0));
    if (failing == 2) s.save.place_le(contract(8) + l.expiry, date_word(2201, 5));
    const LayoutCheck contracts = named(checks_of(s), "contracts");
    // Only the ten players with a contract count. 9 of 10 is exactly the 90% needed, and 8 of 10
    // falls short.
    EXPECT_EQ(contracts.sampled, 10u);
    EXPECT_EQ(contracts.passed, 10 - failing);
    EXPECT_EQ(contracts.ok, failing == 1);
    EXPECT_EQ(contracts.threshold_percent, 90);
    // A bad date is a failed sample but not an error, so no detail is set.
    EXPECT_EQ(contracts.detail, std::nullopt);
  }
}

TEST(ContractVerdict, ExpiryAndMissingPieces) {
  const fields::ReleaseSchema& schema = fields::fm27_schema();
  // Builds a view with the contract pointer at 0x330 of the record and the expiry at 0x48 of the
  // contract. Without an expiry the address is set but the contract bytes are absent, as after a
  // failed read.
  const auto player_with = [](std::optional<std::uint32_t> expiry) {
    PlayerView p;
    p.record.assign(992, 0);
    store_le(p.record.data() + 0x330, std::uint64_t{0x300000000});
    p.contract_address = 0x300000000;
    if (expiry) {
      p.contract = Bytes(196, 0);
      store_le(p.contract->data() + 0x48, *expiry);
    }
    return p;
  };
  struct Case {
    std::optional<std::uint32_t> expiry;
    // An empty verdict means the player is not judged at all, which is different from false, a
    // judged contract that fails.
    std::optional<bool> verdict;
  };
  // Years 1900 to 2200 and days 1 to 366 pass. Day 366 is accepted without regard to the year:
  // 2200 is not a leap year, yet its row passes.
  const Case cases[] = {
      {date_word(1900, 1), true},
      {date_word(2200, 366), true},
      {date_word(2200, 366) | 0xFE00, true},  // bits 9 to 15 are ignored
      {date_word(1899, 365), false},
      {date_word(2201, 1), false},
      {date_word(2030, 0), false},
      {date_word(2030, 367), false},
      {std::nullopt, false},  // the contract could not be read
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expiry.value_or(0));
    EXPECT_EQ(contract_verdict(player_with(c.expiry), schema), c.verdict);
  }
  PlayerView no_contract = player_with(date_word(2030, 5));
  // The pointer in the record decides whether there is a contract: once it is 0 there is no
  // verdict, even though the view still holds an address and readable bytes.
  store_le(no_contract.record.data() + 0x330, std::uint64_t{0});
  EXPECT_EQ(contract_verdict(no_contract, schema), std::nullopt);
  PlayerView implausible = player_with(date_word(2030, 5));
  // The contract bytes still hold a good date, so it is the address alone that makes this fail.
  implausible.contract_address = 0x10000;
  EXPECT_EQ(contract_verdict(implausible, schema), false);
  PlayerView short_record = player_with(date_word(2030, 5));
  // The pointer takes 8 bytes from 0x330 to 0x338, and a record cut at 0x334 holds only half of
  // it, so there is nothing to judge.
  short_record.record.resize(0x334);
  EXPECT_EQ(contract_verdict(short_record, schema), std::nullopt);
}

TEST(LayoutChecks, ContractsNotApplicable) {
  GoodSave s(build_named("FM26_STEAM"), SaveCounts{20, 20, 20});
  for (const std::uint64_t p : s.players) {
    s.put(p, s.player_offsets.contract_slot, std::uint64_t{0});
  }
  const LayoutCheck contracts = named(checks_of(s), "contracts");
  EXPECT_TRUE(contracts.ok);
  EXPECT_EQ(contracts.sampled, 0u);
  // The usual 90 gives way to 0 when nobody has a contract, and ok is true with 0 samples.
  EXPECT_EQ(contracts.threshold_percent, 0);
  EXPECT_EQ(contracts.detail, "not applicable: no sampled player has a contract");
}

TEST(LayoutChecks, ClubFinanceStopsAtTheFirstFullFinanceWithABudget) {
  GoodSave s(build_named("FM27_STEAM"), SaveCounts{20, 20, 20});
  // Club 0: a negative budget, passed over without an error. Club 1: a finance object of another
  // class. Club 2: no finance object. Club 3: the budget cannot be read. Club 4 passes.
  s.save.place_le(s.finances[0] + testing::kTransferBudget, std::uint32_t{0x80000000});
  // The first word of a finance object tells its class, so any other value there makes it
  // something else than a full finance object.
  s.save.place_le(s.finances[1], s.save.full_finance_class() + 0x100);
  s.put(s.clubs[2], s.club_offsets.finance_slot, std::uint64_t{0});
  fixture::FakeProcessApi api;
  const game_identity::AttachedGame game = s.save.attach_fake(api);
  // The read error is set on the attached fake, which is why this test does not go through
  // checks_of.
  api.process(4242).fail_reads_at(s.finances[3] + testing::kTransferBudget);
  const LayoutCheck finance = named(run_layout_checks(game), "club finance");
  // Clubs 0 to 4 are visited and the walk ends at club 4, the first that passes, leaving the other
  // 15 unread.
  EXPECT_EQ(finance.sampled, 5u);
  EXPECT_EQ(finance.passed, 1u);
  EXPECT_TRUE(finance.ok);
  EXPECT_EQ(finance.threshold_percent, 0);
  // The first error stays even though a club passed.
  EXPECT_EQ(finance.detail, "unresolved full finance object");

  // With clubs 1 and 2 mended, the budget's error comes first.
  s.save.place_le(s.finances[1], s.save.full_finance_class());
  s.put(s.clubs[2], s.club_offsets.finance_slot, s.finances[2]);
  // A second fake leaves behind the read error set for club 3 on the first one.
  fixture::FakeProcessApi api2;
  const game_identity::AttachedGame game2 = s.save.attach_fake(api2);
  api2.process(4242).fail_reads_at(s.finances[1] + testing::kTransferBudget);
  const LayoutCheck again = named(run_layout_checks(game2), "club finance");
  // Club 0 is still negative, club 1 cannot be read and club 2 passes, so the walk ends after
  // three.
  EXPECT_EQ(again.sampled, 3u);
  EXPECT_EQ(again.detail, "unreadable transfer budget");
}

TEST(LayoutChecks, ClubFinanceWithNoPassingClub) {
  GoodSave s(build_named("FM27_STEAM"), SaveCounts{20, 20, 20});
  for (std::uint64_t i = 0; i < 20; ++i) {
    // Read as a signed 32-bit number this is -1, the negative value closest to 0.
    s.save.place_le(s.finances[i] + testing::kTransferBudget, std::uint32_t{0xFFFFFFFF});
  }
  std::vector<std::uint64_t> clubs = s.clubs;
  clubs[19] = 0x10000;
  s.save.set_clubs(clubs);
  const LayoutCheck finance = named(checks_of(s), "club finance");
  // With no passing club to stop at, the walk reaches the end, where the implausible last pointer
  // supplies the only error.
  EXPECT_EQ(finance.sampled, 20u);
  EXPECT_EQ(finance.passed, 0u);
  EXPECT_FALSE(finance.ok);
  EXPECT_EQ(finance.detail, "invalid memory range");
}

TEST(LayoutChecks, ClubFinanceVisitsUpToItsCap) {
  // 5,000 clubs that all fail: 4,096 visits, spread over the whole array.
  GoodSave s(build_named("FM27_STEAM"), SaveCounts{20, 20, 20});
  // All 5,000 entries point to the same club, so one negative budget makes every visit fail.
  std::vector<std::uint64_t> clubs(5'000, s.clubs[0]);
  s.save.place_le(s.finances[0] + testing::kTransferBudget, std::uint32_t{0xFFFFFFFF});
  s.save.set_clubs(clubs);
  const LayoutCheck finance = named(checks_of(s), "club finance");
  EXPECT_EQ(finance.sampled, 4'096u);
  EXPECT_FALSE(finance.ok);
  EXPECT_EQ(finance.detail, std::nullopt);
}

TEST(LayoutChecks, AMapOffByOneArrayFailsTheMovedCheck) {
  // The staff words of the map point at the clubs array's words: the staff check reads clubs.
  GoodSave s(build_named("FM26_STEAM"), SaveCounts{20, 20, 20});
  fixture::FakeProcessApi api;
  game_identity::AttachedGame game = s.save.attach_fake(api);
  // Begin and end have to move together, so that the pair still describes a readable array and the
  // staff check fails on its contents.
  game.build.addresses.rva_staff_data = game.build.addresses.rva_clubs_data;
  game.build.addresses.rva_staff_end = game.build.addresses.rva_clubs_end;
  const std::vector<LayoutCheck> checks = run_layout_checks(game);
  // Exactly one check may change. The clubs checks read the same array through their own, correct
  // words and stay ok.
  for (const LayoutCheck& check : checks) EXPECT_EQ(check.ok, check.name != "staff") << check.name;
  EXPECT_EQ(named(checks, "staff").passed, 0u);
}

}  // namespace
}  // namespace velquor::address_map
