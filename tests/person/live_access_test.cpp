/*
 * Checks how pointer chains, linked texts and 32-bit values are read from a running game, with a
 * fake process standing in for it. The fixture lays out one club and one player, attaches a game
 * to the fake and clears its call counters; the tests then change single words through the fake
 * and repeat the lookup on the same attached game. A failed step gives nullopt, and the read
 * counter tells a refusal made before memory was touched from one made after a read. Changes
 * inside a test add up, so its steps depend on their order.
 */
#include "person/live_access.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>
#include <optional>

#include "fixture/fake_process.hpp"
#include "game_identity/builds.hpp"

namespace velquor::person {
namespace {

constexpr std::uint32_t kPid = 4242;
constexpr std::uint64_t kModuleBase = 0x140000000;
// Registered as the build's finance class address and, added to kModuleBase, stored in the finance
// object's first word; the two uses have to agree for the finance relation to resolve.
constexpr std::uint64_t kFinanceClassRva = 0x2A3B40;

// An FM27 club and player laid out in the fake's memory: the club's info, finance and stadium
// sub-records, its teams array, senior team and home stadium; the player's nation and current
// club, the player being a player-coach object whose pointers past offset 648 lie 248 further on.
constexpr std::uint64_t kClub = 0x200000;
constexpr std::uint64_t kTeams = 0x210000;
constexpr std::uint64_t kSeniorTeam = 0x220000;
constexpr std::uint64_t kHomeStadium = 0x230000;
constexpr std::uint64_t kInfo = 0x240000;
constexpr std::uint64_t kFinance = 0x250000;
constexpr std::uint64_t kPlayer = 0x300000;
constexpr std::uint64_t kNation = 0x310000;
constexpr std::uint64_t kNationName = 0x320000;
constexpr std::uint64_t kTeam = 0x330000;
constexpr std::uint64_t kTeamClub = 0x340000;
constexpr std::uint64_t kTeamClubName = 0x350000;

// Example: the nation pointer at 0x2F0 (752) moves to 1000, while the team pointer at 0x130 (304)
// stays where it is.
std::uint64_t player_coach(std::uint64_t offset) { return offset >= 648 ? offset + 248 : offset; }

class LiveAccess : public ::testing::Test {
 protected:
  LiveAccess() {
    fake = &api.add_process(kPid);
    // A local copy, because the finance class address has to be replaced before the game is
    // attached with it. The lookup result is dereferenced unchecked, so the name must be one of
    // the recorded builds.
    game_identity::GameBuild build =
        game_identity::game_build_of(*game_identity::recorded_build_named("FM27_STEAM"));
    build.addresses.full_finance_vtable_rva = kFinanceClassRva;
    game = fixture::attach_fake_game(api, kPid, kModuleBase, 0x1000000, build);

    fake->map(kClub, 8192);
    fake->put_u32(kClub + 0xC, 0x00ABCDEF);  // c_uid
    fake->put_u64(kClub + 0x18, kTeams);
    fake->put_u64(kTeams, kSeniorTeam);
    fake->map(kSeniorTeam, 176);
    // End of the three-step chain to the stadium: club + 0x18 gives the teams array, its first
    // slot the senior team, and that team + 0x78 the stadium.
    fake->put_u64(kSeniorTeam + 0x78, kHomeStadium);
    fake->put_u32(kSeniorTeam + 0xA8, 0x00071234);  // c_reputation, U16 in the catalogue
    fake->map(kHomeStadium, 192);
    fake->put_u64(kClub + 0x100, kInfo);
    fake->map(kInfo, 304);
    fake->put_u64(kClub + 0x150, kFinance);
    fake->map(kFinance, 2224);
    fake->put_u64(kFinance, kModuleBase + kFinanceClassRva);
    fake->put_u32(kFinance + 0x7C4, 0x12345678);  // c_transfer_budget, U16 in the catalogue

    fake->map(kPlayer, 992 + 248);
    // The word at the plain offset 0x2F0 is left unset, so only a lookup that applies the 248-byte
    // shift finds the nation.
    fake->put_u64(kPlayer + 0x2F0 + 248, kNation);
    fake->map(kNation, 32);
    fake->put_u64(kNation + 0x18, kNationName);
    fake->map(kNationName, 260);  // a game string is read as one 260-byte block
    fake->put_game_string(kNationName, "Brasil");
    fake->put_u64(kPlayer + 0x130, kTeam);
    fake->map(kTeam, 176);
    fake->put_u64(kTeam + 0x30, kTeamClub);
    fake->map(kTeamClub, 208);
    fake->put_u64(kTeamClub + 0xC0, kTeamClubName);
    fake->map(kTeamClubName, 260);
    fake->put_game_string(kTeamClubName, "Clube Atlético");
    // Must stay last: reads() should count only what the test body causes, not calls made while
    // attaching.
    api.reset_calls();
  }

  const fields::ReleaseSchema& schema() const { return fields::fm27_schema(); }
  std::uint64_t reads() const { return api.calls().reads; }

  fixture::FakeProcessApi api;
  fixture::FakeProcess* fake = nullptr;
  game_identity::AttachedGame game;
};

TEST_F(LiveAccess, ChainsAreFollowedToTheirRoot) {
  EXPECT_EQ(resolve_field_address(game, kClub, "home_stadium", schema().club_relations,
                                  identity_offset),
            kHomeStadium);
  // One read per link. The stadium's address is returned without reading the stadium itself.
  EXPECT_EQ(reads(), 3u);  // teams, senior_team, home_stadium
  EXPECT_EQ(resolve_field_address(game, kClub, "info", schema().club_relations, identity_offset),
            kInfo);
  // An empty mapping leaves offsets as they are, like identity_offset.
  EXPECT_EQ(resolve_field_address(game, kClub, "info", schema().club_relations, {}), kInfo);
  EXPECT_EQ(resolve_field_address(game, kClub, "no_such", schema().club_relations,
                                  identity_offset),
            std::nullopt);
  EXPECT_EQ(resolve_field_address(game, kClub, "info", {}, identity_offset), std::nullopt);
}

// The mapping moves the root pointer only; a parent's pointer lies in a sub-record.
TEST_F(LiveAccess, MappingAppliesToTheRecordsOwnPointers) {
  EXPECT_EQ(resolve_field_address(game, kPlayer, "nation", schema().player_relations,
                                  player_coach),
            kNation);
  EXPECT_EQ(resolve_field_address(game, kPlayer, "club", schema().player_relations, player_coach),
            kTeamClub);
  EXPECT_EQ(resolve_field_address(game, kPlayer, "nation", schema().player_relations,
                                  identity_offset),
            std::nullopt);
  // Added to kPlayer this wraps round to 0x2FFFFF, one byte below the record; the lookup has to
  // end without an address.
  const auto overflowing = [](std::uint64_t) { return std::numeric_limits<std::uint64_t>::max(); };
  EXPECT_EQ(resolve_field_address(game, kPlayer, "nation", schema().player_relations,
                                  overflowing),
            std::nullopt);
}

// Both limits are exclusive: 0x10000 and 0x7FFFFFFFFFFF are refused before a read, while 0x10001
// is accepted although it is not aligned.
TEST_F(LiveAccess, RecordAddressBounds) {
  EXPECT_EQ(resolve_field_address(game, 0x10000, "info", schema().club_relations, identity_offset),
            std::nullopt);
  EXPECT_EQ(resolve_field_address(game, 0x7FFFFFFFFFFF, "info", schema().club_relations,
                                  identity_offset),
            std::nullopt);
  EXPECT_EQ(reads(), 0u);
  fake->put_u64(0x10001 + 0x100, kInfo);
  EXPECT_EQ(resolve_field_address(game, 0x10001, "info", schema().club_relations, identity_offset),
            kInfo);
}

// A slot whose 8 bytes would pass the top of user space is not read.
TEST_F(LiveAccess, PointerSlotBounds) {
  // The slot ends at 0x7FFFFFFFFFF6 + 8 = 0x7FFFFFFFFFFE, still below the limit. One byte further
  // it would end at 0x7FFFFFFFFFFF, which is refused.
  fake->put_u64(0x7FFFFFFFFFF6, kInfo);
  EXPECT_EQ(resolve_field_address(game, 0x7FFFFFFFFFF6 - 0x100, "info", schema().club_relations,
                                  identity_offset),
            kInfo);
  api.reset_calls();
  EXPECT_EQ(resolve_field_address(game, 0x7FFFFFFFFFF7 - 0x100, "info", schema().club_relations,
                                  identity_offset),
            std::nullopt);
  EXPECT_EQ(reads(), 0u);
}

TEST_F(LiveAccess, PointerValueMustBePlausible) {
  struct Case {
    std::uint64_t stored;
    bool accepted;
  };
  // The same exclusive limits as for record addresses. The accepted values needn't be mapped,
  // since a plain relation returns the pointer without following it.
  const std::array<Case, 5> cases{{
      {0, false},
      {0x10000, false},
      {0x10001, true},
      {0x7FFFFFFFFFFE, true},
      {0x7FFFFFFFFFFF, false},
  }};
  for (const Case& c : cases) {
    fake->put_u64(kClub + 0x100, c.stored);
    const auto got =
        resolve_field_address(game, kClub, "info", schema().club_relations, identity_offset);
    EXPECT_EQ(got, c.accepted ? std::optional<std::uint64_t>(c.stored) : std::nullopt)
        << std::hex << c.stored;
  }
  fake->unmap(kClub + 0x100, 8);
  EXPECT_EQ(resolve_field_address(game, kClub, "info", schema().club_relations, identity_offset),
            std::nullopt);
}

TEST_F(LiveAccess, OnlyTheFirstRelationOfANameIsTried) {
  // An entry names the relation, its parent and the pointer's offset; an empty parent means that
  // the pointer lies in the record itself.
  const std::array<fields::RelationDef, 2> twice{{
      {"x", "", 0x1F0, 8},  // reads 0
      {"x", "", 0x100, 8},  // would give kInfo
  }};
  EXPECT_EQ(resolve_field_address(game, kClub, "x", twice, identity_offset), std::nullopt);
}

// Relation lists are program data without cycles; one with a cycle must still end.
TEST_F(LiveAccess, CyclicParentsEnd) {
  const std::array<fields::RelationDef, 2> cyclic{{
      {"a", "b", 0x0, 8},
      {"b", "a", 0x0, 8},
  }};
  EXPECT_EQ(resolve_field_address(game, kClub, "a", cyclic, identity_offset), std::nullopt);
  const std::array<fields::RelationDef, 1> own_parent{{{"a", "a", 0x0, 8}}};
  EXPECT_EQ(resolve_field_address(game, kClub, "a", own_parent, identity_offset), std::nullopt);
}

TEST_F(LiveAccess, LinkedTexts) {
  EXPECT_EQ(read_text_by_key(game, kPlayer, "p_nationality", schema().player_relations,
                             player_coach),
            "Brasil");
  EXPECT_EQ(read_text_by_key(game, kPlayer, "p_current_club", schema().player_relations,
                             player_coach),
            "Clube Atlético");
  // Own text fields, fields of another kind and unknown keys are not read here.
  fake->put_u64(kPlayer + 0x2C8, kNationName);
  EXPECT_EQ(read_text_by_key(game, kPlayer, "p_name", schema().player_relations, player_coach),
            std::nullopt);
  EXPECT_EQ(read_text_by_key(game, kPlayer, "p_contract_wage", schema().player_relations,
                             player_coach),
            std::nullopt);
  EXPECT_EQ(read_text_by_key(game, kPlayer, "p_weight", schema().player_relations, player_coach),
            std::nullopt);
}

TEST_F(LiveAccess, LinkedTextFailures) {
  const auto nationality = [&] {
    return read_text_by_key(game, kPlayer, "p_nationality", schema().player_relations,
                            player_coach);
  };
  ASSERT_EQ(nationality(), "Brasil");
  fake->put_u32(kNationName, 0);  // bad length
  EXPECT_EQ(nationality(), std::nullopt);
  // Below the lower limit, so the lookup now stops here and no longer reaches the string damaged
  // above.
  fake->put_u64(kNation + 0x18, 0xFFFF);  // invalid name pointer
  EXPECT_EQ(nationality(), std::nullopt);
  fake->unmap(kNation + 0x18, 8);  // unreadable pointer
  EXPECT_EQ(nationality(), std::nullopt);
}

TEST_F(LiveAccess, FinanceOnlyOfTheFullClass) {
  EXPECT_EQ(resolve_relation(game, kClub, "finance"), kFinance);
  // Eight bytes off the registered class address, so the object counts as another class and the
  // relation gives nothing.
  fake->put_u64(kFinance, kModuleBase + kFinanceClassRva + 8);
  EXPECT_EQ(resolve_relation(game, kClub, "finance"), std::nullopt);
  EXPECT_EQ(resolve_relation(game, kClub, "info"), kInfo);
  EXPECT_EQ(resolve_relation(game, kClub, "home_stadium"), kHomeStadium);
  // A map that knows no finance class takes any finance object.
  game.build.addresses.full_finance_vtable_rva = 0;
  // The mismatched word from above is still in place, so it is the zero class address that
  // switches the check off.
  EXPECT_EQ(resolve_relation(game, kClub, "finance"), kFinance);
}

TEST_F(LiveAccess, FinanceClassUnreadable) {
  // Another relation would return such a pointer unread; finance needs the object's first word for
  // the class check, and that read fails.
  fake->put_u64(kClub + 0x150, 0x7FFF0000);  // plausible but unmapped
  EXPECT_EQ(resolve_relation(game, kClub, "finance"), std::nullopt);
}

TEST_F(LiveAccess, ClubValuesAreReadAtTheirOwnWidth) {
  // The transfer budget is a 32-bit money word although the catalogue says U16.
  EXPECT_EQ(read_game_u32_by_key(game, kClub, "c_transfer_budget"), 0x12345678u);
  // Other U16 fields take two bytes, not their neighbours.
  EXPECT_EQ(read_game_u32_by_key(game, kClub, "c_uid"), 0xCDEFu);
  // The stored word is 0x00071234; little-endian order puts 0x1234 in the first two bytes.
  EXPECT_EQ(read_game_u32_by_key(game, kClub, "c_reputation"), 0x1234u);
  EXPECT_EQ(read_game_u32_by_key(game, kClub, "c_wage_budget"), std::nullopt);  // Absent in FM27
  EXPECT_EQ(read_game_u32_by_key(game, kClub, "c_next_transfer_min"), std::nullopt);  // FM24 only
  // Clearing the class word makes the finance relation fail, so the budget is refused although its
  // own bytes are unchanged.
  fake->put_u64(kFinance, 0);
  EXPECT_EQ(read_game_u32_by_key(game, kClub, "c_transfer_budget"), std::nullopt);
  EXPECT_EQ(read_game_u32_by_key(game, 0x7FFF0000, "c_uid"), std::nullopt);  // unreadable
}

TEST_F(LiveAccess, GameWithoutABuildReadsNothing) {
  game.build = {};
  EXPECT_EQ(read_game_u32_by_key(game, kClub, "c_uid"), std::nullopt);
  EXPECT_EQ(resolve_relation(game, kClub, "info"), std::nullopt);
  // The relation list is passed in here, yet the text lookup still depends on the game having a
  // build.
  EXPECT_EQ(read_text_by_key(game, kPlayer, "p_nationality", fields::fm27_schema().player_relations,
                             player_coach),
            std::nullopt);
}

}  // namespace
}  // namespace velquor::person
