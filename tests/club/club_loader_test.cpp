// Loading one club: the record, its sub-records with their read lengths, the names, nickname,
// nation and home-stadium names per release, and how each part degrades on bad game memory.

#include "club/club_loader.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "fixture/fake_process.hpp"
#include "fixture/save_builder.hpp"
#include "fixture/staff_club_builder.hpp"
#include "game_identity/builds.hpp"

namespace velquor::club {
namespace {

using fixture::ClubAddresses;
using fixture::ClubLayout;
using fixture::ClubSpec;
using fixture::Record;
using fixture::SaveBuilder;

ClubSpec full_club() {
  ClubSpec spec;
  spec.uid = 0x00ABCDEF;  // more than the 16 bits the catalogue shows
  spec.full_name = "Sociedade Esportiva Palmeiras";
  spec.name = "Palmeiras";
  spec.nickname = "Verdão";
  spec.nation = "Brasil";
  spec.stadium_name = "Allianz Parque";
  spec.stadium_name2 = "Arena Palestra";
  return spec;
}

class ClubLoad : public ::testing::Test {
 protected:
  explicit ClubLoad(const char* build = "FM27_STEAM")
      : save(*game_identity::recorded_build_named(build)) {}

  ClubLayout layout() const {
    switch (save.build().release()) {
      case game_identity::GameRelease::Fm24:
        return fixture::fm24_club_layout();
      case game_identity::GameRelease::Fm26:
        return fixture::fm26_club_layout();
      case game_identity::GameRelease::Fm27:
        break;
    }
    return fixture::fm27_club_layout();
  }
  ClubAddresses add(const ClubSpec& spec) { return add_club(save, layout(), spec); }
  void attach() {
    if (fake != nullptr) api.exit_process(4242);
    game = save.attach_fake(api);
    fake = &api.process(4242);
    api.reset_calls();
  }
  Result<ClubProfile> load(std::uint64_t address) { return load_club_profile(game, address, 11); }

  SaveBuilder save;
  fixture::FakeProcessApi api;
  fixture::FakeProcess* fake = nullptr;
  game_identity::AttachedGame game;
};

TEST_F(ClubLoad, Fm27ClubFieldByField) {
  const ClubAddresses at = add(full_club());
  attach();
  const auto club = load(at.record);
  ASSERT_TRUE(club) << club.error();
  EXPECT_EQ(club->address, at.record);
  EXPECT_EQ(club->index, 11u);
  EXPECT_EQ(club->uid, 0x00ABCDEFu);
  EXPECT_EQ(club->record, save.peek(at.record, 8192));
  EXPECT_EQ(club->full_name, "Sociedade Esportiva Palmeiras");
  EXPECT_EQ(club->name, "Palmeiras");
  EXPECT_EQ(club->nickname, "Verdão");
  EXPECT_EQ(club->nation, "Brasil");
  EXPECT_EQ(club->info_address, at.info);
  EXPECT_EQ(club->info, save.peek(at.info, 304));
  EXPECT_EQ(club->finance_address, at.finance);
  EXPECT_EQ(club->finance, save.peek(at.finance, 2224));
  EXPECT_FALSE(club->budget_address);  // FM27 has no budget sub-record
  EXPECT_FALSE(club->budget);
  EXPECT_EQ(club->stadium_address, at.stadium);
  EXPECT_EQ(club->stadium, save.peek(at.stadium, 152));
  EXPECT_EQ(club->senior_team_address, at.senior_team);
  EXPECT_EQ(club->senior_team, save.peek(at.senior_team, 176));
  EXPECT_EQ(club->home_stadium_address, at.home_stadium);
  EXPECT_EQ(club->home_stadium, save.peek(at.home_stadium, 192));
  EXPECT_EQ(club->stadium_name, "Allianz Parque");
  EXPECT_EQ(club->stadium_name2, "Arena Palestra");
}

TEST_F(ClubLoad, ReducedFinanceClassIsNoFinance) {
  ClubSpec spec = full_club();
  spec.finance_class = fixture::FinanceClass::Reduced;
  const ClubAddresses at = add(spec);
  attach();
  const auto club = load(at.record);
  ASSERT_TRUE(club);
  EXPECT_FALSE(club->finance_address);
  EXPECT_FALSE(club->finance);
  EXPECT_EQ(club->info_address, at.info);
  EXPECT_EQ(club->stadium_address, at.stadium);
  EXPECT_EQ(club->senior_team_address, at.senior_team);
}

struct ReleaseCase {
  const char* build;
  std::uint64_t record, info, finance, senior_team, home_stadium;
};

class ClubRelease : public ::testing::TestWithParam<ReleaseCase> {};

// FM24 and FM26 read a budget through the finance object and know no nation; FM24 has no
// nickname. Sizes are the releases' own.
TEST_P(ClubRelease, SubRecordsAndNames) {
  const ReleaseCase& c = GetParam();
  SaveBuilder save(*game_identity::recorded_build_named(c.build));
  const bool fm24 = save.build().release() == game_identity::GameRelease::Fm24;
  ClubSpec spec = full_club();
  spec.nation.reset();
  if (fm24) spec.nickname.reset();
  const ClubAddresses at =
      add_club(save, fm24 ? fixture::fm24_club_layout() : fixture::fm26_club_layout(), spec);
  fixture::FakeProcessApi api;
  const game_identity::AttachedGame game = save.attach_fake(api);

  const auto club = load_club_profile(game, at.record, 0);
  ASSERT_TRUE(club) << club.error();
  EXPECT_EQ(club->record, save.peek(at.record, c.record));
  EXPECT_EQ(club->full_name, "Sociedade Esportiva Palmeiras");
  EXPECT_EQ(club->name, "Palmeiras");
  EXPECT_EQ(club->info, save.peek(at.info, c.info));
  EXPECT_EQ(club->finance, save.peek(at.finance, c.finance));
  EXPECT_EQ(club->budget_address, at.budget);
  EXPECT_EQ(club->budget, save.peek(at.budget, 32));
  EXPECT_EQ(club->stadium, save.peek(at.stadium, 152));
  EXPECT_EQ(club->senior_team, save.peek(at.senior_team, c.senior_team));
  EXPECT_EQ(club->home_stadium, save.peek(at.home_stadium, c.home_stadium));
  EXPECT_EQ(club->stadium_name, "Allianz Parque");
  EXPECT_EQ(club->stadium_name2, "Arena Palestra");
  EXPECT_FALSE(club->nation);
  EXPECT_EQ(club->nickname, fm24 ? std::nullopt : std::optional<std::string>("Verdão"));
}

INSTANTIATE_TEST_SUITE_P(Releases, ClubRelease,
                         ::testing::Values(ReleaseCase{"FM24_STEAM", 512, 312, 2080, 128, 176},
                                           ReleaseCase{"FM26_STEAM", 8192, 304, 80, 128, 192}),
                         [](const auto& test) { return std::string(test.param.build); });

struct NationCase {
  const char* what;
  std::string stored;
  std::optional<std::string> shown;
};

class ClubNation : public ClubLoad, public ::testing::WithParamInterface<NationCase> {};

TEST_P(ClubNation, NeedsAVisibleCharacter) {
  ClubSpec spec = full_club();
  spec.nation = GetParam().stored;
  const ClubAddresses at = add(spec);
  attach();
  EXPECT_EQ(load(at.record).value().nation, GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Cases, ClubNation,
                         ::testing::Values(NationCase{"ThreeBlanks", "   ", std::nullopt},
                                           NationCase{"UnicodeSpacesOnly", "\u3000\u00A0\t",
                                                      std::nullopt},
                                           NationCase{"LeadingBlankKept", " Brasil", " Brasil"},
                                           NationCase{"OneLetter", "X", "X"}),
                         [](const auto& test) { return std::string(test.param.what); });

// Texts that break the game string's rules are absent, the rest of the club is still read.
TEST_F(ClubLoad, BrokenTextsAreAbsent) {
  const ClubAddresses at = add(full_club());
  const std::uint8_t bad_utf8[] = {'P', 0xC3, 0x28, 'x'};
  save.place_u64(at.record + 0xC0, save.add_raw_game_string(4, bad_utf8));
  save.place_u64(at.record + 0xC8, save.add_raw_game_string(257, Bytes(257, 'a')));
  save.place_u64(at.stadium + 0x90, 0x7FFF00000000);  // dangling
  save.place_u64(at.home_stadium + 0x40, save.add_raw_game_string(0, {}));
  attach();
  const auto club = load(at.record);
  ASSERT_TRUE(club);
  EXPECT_FALSE(club->full_name);
  EXPECT_FALSE(club->name);
  EXPECT_FALSE(club->nickname);
  EXPECT_FALSE(club->stadium_name);
  EXPECT_EQ(club->stadium_name2, "Arena Palestra");
  EXPECT_EQ(club->stadium_address, at.stadium);
}

TEST_F(ClubLoad, UnreadableSubRecordsAreAbsent) {
  const ClubAddresses at = add(full_club());
  save.place_u64(at.record + 0x100, 0x10000);  // info pointer not plausible
  attach();
  fake->stop_reads_at(at.stadium + 100);        // stadium cut short
  fake->fail_reads_at(at.home_stadium + 0xB0);  // home stadium unreadable
  const auto club = load(at.record);
  ASSERT_TRUE(club);
  EXPECT_FALSE(club->info_address);
  EXPECT_FALSE(club->info);
  EXPECT_FALSE(club->stadium_address);
  EXPECT_FALSE(club->stadium);
  EXPECT_FALSE(club->nickname);
  EXPECT_FALSE(club->home_stadium_address);
  EXPECT_FALSE(club->home_stadium);
  EXPECT_FALSE(club->stadium_name);
  EXPECT_FALSE(club->stadium_name2);
  EXPECT_EQ(club->finance_address, at.finance);
  EXPECT_EQ(club->senior_team_address, at.senior_team);
  EXPECT_EQ(club->nation, "Brasil");
}

TEST_F(ClubLoad, UnreadableRecordFailsWithTheReadText) {
  const ClubAddresses at = add(full_club());
  attach();
  EXPECT_EQ(load(0x300000000).error(),
            "ReadProcessMemory at 0x300000000: Bad address (0x0000000E)");
  fake->unmap(at.record + 4096, 0x100000);
  EXPECT_EQ(load(at.record).error(),
            fmt::format("ReadProcessMemory at 0x{:X}: short read (4096/8192)", at.record));
}

// Every read the loader makes for one fully linked FM27 club. A change that adds reads shows here.
TEST_F(ClubLoad, ReadsOnlyWhatItNeeds) {
  const ClubAddresses at = add(full_club());
  attach();
  ASSERT_TRUE(load(at.record));
  constexpr std::uint64_t kRecord = 1;
  constexpr std::uint64_t kNames = 2;       // full name, name
  constexpr std::uint64_t kInfo = 2;        // slot, image
  constexpr std::uint64_t kFinance = 3;     // slot, class word, image
  constexpr std::uint64_t kStadium = 2;     // slot, image
  constexpr std::uint64_t kSeniorTeam = 3;  // teams slot, senior team slot, image
  constexpr std::uint64_t kNickname = 1;
  constexpr std::uint64_t kHomeStadium = 4;  // three slots, image
  constexpr std::uint64_t kStadiumNames = 2;
  constexpr std::uint64_t kNation = 3;  // slot, image, name
  EXPECT_EQ(api.calls().reads, kRecord + kNames + kInfo + kFinance + kStadium + kSeniorTeam +
                                   kNickname + kHomeStadium + kStadiumNames + kNation);
}

// Every single read failing in turn: only the record read fails the load. The third read (the
// short name's block) failing once is made good by reading the length and then the exact string.
TEST_F(ClubLoad, AnyFailedReadDegradesOrFailsCleanly) {
  const ClubAddresses at = add(full_club());
  attach();
  ASSERT_TRUE(load(at.record));
  const std::uint64_t total = api.calls().reads;
  for (std::uint64_t k = 1; k <= total; ++k) {
    SCOPED_TRACE(k);
    const std::uint64_t base = fake->reads_served();
    fake->before_read = [&](fixture::FakeProcess& p, std::uint64_t nth, std::uint64_t address,
                            std::size_t) {
      if (nth == base + k) p.fail_reads_at(address, fixture::bad_address(), 1);
    };
    const auto club = load(at.record);
    if (k == 1) {
      EXPECT_FALSE(club);
    } else {
      ASSERT_TRUE(club) << club.error();
      EXPECT_EQ(club->record.size(), 8192u);
      if (k == 3) {
        EXPECT_EQ(club->name, "Palmeiras");
        EXPECT_EQ(club->full_name, "Sociedade Esportiva Palmeiras");
        EXPECT_EQ(club->nation, "Brasil");
      }
    }
  }
}

// The home stadium goes away while the club is read: the senior team's image still shows it,
// the home stadium resolved afterwards does not.
TEST_F(ClubLoad, HomeStadiumGoneBetweenReads) {
  const ClubAddresses at = add(full_club());
  attach();
  // Reads: record, two names, info, finance slot and class, stadium slot, three images, teams
  // and senior-team slots, senior-team image, nickname; then the home stadium's chain.
  fake->change_before_read(fake->reads_served() + 15, at.senior_team + 0x78, Bytes(8, 0));
  const auto club = load(at.record);
  ASSERT_TRUE(club);
  EXPECT_EQ(load_le<std::uint64_t>(*club->senior_team, 0x78), at.home_stadium);
  EXPECT_FALSE(club->home_stadium_address);
  EXPECT_FALSE(club->stadium_name);
}

}  // namespace
}  // namespace velquor::club
