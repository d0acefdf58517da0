// Loading one staff member by address: the record in its plain layout (also for a human-manager
// object), the display name, the role ratings, the contract and linked texts, and how each of
// them degrades when game memory is not what it should be.

#include "staff/staff_loader.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fixture/fake_process.hpp"
#include "fixture/save_builder.hpp"
#include "fixture/staff_club_builder.hpp"
#include "game_identity/builds.hpp"

namespace velquor::staff {
namespace {

using fixture::Record;
using fixture::SaveBuilder;
using fixture::StaffAddresses;
using fixture::StaffLayout;
using fixture::StaffSpec;
using person::LanguageEntry;

constexpr std::array<std::uint8_t, 15> kRoles = {17, 3, 12, 1,  2,  5,  6, 7,
                                                 8,  9, 10, 11, 13, 14, 15};

const game_identity::RecordedBuild& build_named(const char* name) {
  return *game_identity::recorded_build_named(name);
}

// A staff member with everything the loader reads.
StaffSpec full_staff() {
  StaffSpec spec;
  spec.record = Record(576);
  spec.record->u8(0x2B, 77).u16(0x10C, 4321);  // s_goalkeeping, s_id (a moved field)
  spec.name = "Abel Ferreira";
  spec.first_name = "Abel";
  spec.last_name = "Ferreira";
  spec.common_name = "Abel";
  spec.ca = 140;
  spec.pa = 160;
  spec.roles = kRoles;
  spec.club_name = "Clube Atlético";
  spec.contract = Record(96);
  spec.contract->u32(0x20, 25000);  // s_weekly_wage
  spec.nationality = "Portugal";
  spec.birthplace = "Penafiel";
  spec.languages = {{"English", 9}, {"French", 3}, {"Italian", 5}};
  spec.native_language = "Portuguese";
  return spec;
}

class StaffLoad : public ::testing::Test {
 protected:
  explicit StaffLoad(const char* build = "FM27_STEAM") : save(build_named(build)) {}

  void attach() {
    if (fake != nullptr) api.exit_process(4242);
    game = save.attach_fake(api);
    fake = &api.process(4242);
    api.reset_calls();
  }

  Result<StaffProfile> load(std::uint64_t address, std::uint64_t index = 7) {
    return load_staff_profile(game, address, index);
  }

  SaveBuilder save;
  fixture::FakeProcessApi api;
  fixture::FakeProcess* fake = nullptr;
  game_identity::AttachedGame game;
};

TEST_F(StaffLoad, PlainStaffMemberFieldByField) {
  const StaffAddresses at = add_staff(save, fixture::fm27_staff_layout(), full_staff());
  attach();

  const auto profile = load(at.record);
  ASSERT_TRUE(profile) << profile.error();
  EXPECT_EQ(profile->address, at.record);
  EXPECT_EQ(profile->index, 7u);
  EXPECT_EQ(profile->human_manager_block, 0u);
  EXPECT_TRUE(profile->build == save.build());
  EXPECT_EQ(profile->record, save.peek(at.record, 576));
  EXPECT_EQ(profile->record[0x2B], 77);
  EXPECT_EQ(load_le<std::uint16_t>(profile->record, 0xDA), 140);  // s_ca
  EXPECT_EQ(profile->name, "Abel");
  EXPECT_EQ(profile->role_address, at.role);
  EXPECT_EQ(profile->role_ratings, kRoles);
  EXPECT_EQ(profile->contract_address, at.contract);
  EXPECT_EQ(profile->contract, save.peek(at.contract, 96));
  EXPECT_EQ(load_le<std::uint32_t>(*profile->contract, 0x20), 25000u);
  EXPECT_EQ(profile->club_address, at.club);
  EXPECT_EQ(profile->club_name, "Clube Atlético");
  EXPECT_EQ(profile->nationality, "Portugal");
  EXPECT_EQ(profile->birthplace, "Penafiel");
  const std::vector<LanguageEntry> languages = {
      {"Portuguese", "Fluent"}, {"English", "Fluent"}, {"Italian", "Good"}, {"French", "Basic"}};
  EXPECT_EQ(profile->languages, languages);
}

// The game holds the user's own manager as a bigger object: the moved fields (the names, s_id,
// s_dob, s_role_ptr...) lie the block further on, and so do its relation words. The record read
// must be one read of the record plus the block, and the image must be in the plain layout.
TEST_F(StaffLoad, HumanManagerObjectIsReadInItsOwnLayout) {
  StaffSpec spec = full_staff();
  spec.human_manager = true;
  const StaffAddresses at = add_staff(save, fixture::fm27_staff_layout(), spec);
  attach();
  std::vector<std::uint64_t> lengths_at_record;
  fake->before_read = [&](fixture::FakeProcess&, std::uint64_t, std::uint64_t address,
                          std::size_t length) {
    if (address == at.record) lengths_at_record.push_back(length);
  };

  const auto profile = load(at.record);
  ASSERT_TRUE(profile) << profile.error();
  EXPECT_EQ(lengths_at_record, (std::vector<std::uint64_t>{8, 576 + 832}));
  EXPECT_EQ(profile->human_manager_block, 832u);
  ASSERT_EQ(profile->record.size(), 576u);
  // Moved back: s_name from 0x140 + 832, s_id from 0x10C + 832; s_ca kept at its plain offset.
  EXPECT_EQ(load_le<std::uint64_t>(profile->record, 0x140), at.name_string);
  EXPECT_EQ(load_le<std::uint16_t>(profile->record, 0x10C), 4321);
  EXPECT_EQ(load_le<std::uint16_t>(profile->record, 0xDA), 140);
  EXPECT_EQ(profile->name, "Abel");
  EXPECT_EQ(profile->role_address, at.role);
  EXPECT_EQ(profile->role_ratings, kRoles);
  EXPECT_EQ(profile->contract_address, at.contract);
  EXPECT_EQ(profile->club_name, "Clube Atlético");
  EXPECT_EQ(profile->nationality, "Portugal");
  EXPECT_EQ(profile->birthplace, "Penafiel");
  ASSERT_TRUE(profile->languages);
  EXPECT_EQ(profile->languages->size(), 4u);
}

struct NameCase {
  const char* what;
  std::optional<std::string> common, first, last, full;
  bool first_unreadable;
  std::optional<std::string> expected;
};

class StaffName : public StaffLoad, public ::testing::WithParamInterface<NameCase> {};

TEST_P(StaffName, FollowsTheNameRule) {
  const NameCase& c = GetParam();
  StaffSpec spec;
  spec.common_name = c.common;
  spec.first_name = c.first;
  spec.last_name = c.last;
  spec.name = c.full;
  const StaffAddresses at = add_staff(save, fixture::fm27_staff_layout(), spec);
  // An unreadable first-name record: its string pointer leads nowhere.
  if (c.first_unreadable) save.place_u64(at.first_name, 0x7FFF00000000);
  attach();

  const auto profile = load(at.record);
  ASSERT_TRUE(profile) << profile.error();
  EXPECT_EQ(profile->name, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StaffName,
    ::testing::Values(
        NameCase{"CommonNameWins", "Abelzinho", "Abel", "Ferreira", "Abel Ferreira", false,
                 "Abelzinho"},
        NameCase{"FirstAndLast", {}, "Abel", "Ferreira", "Ignored Name", false, "Abel Ferreira"},
        NameCase{"OneWordFullName", {}, "Abel", "Ferreira", "Abelão", true, "Abelão"},
        NameCase{"FirstAndLastWordOfFullName",
                 {},
                 {},
                 {},
                 "José Mário dos Santos Mourinho",
                 false,
                 "José Mourinho"},
        NameCase{"UnicodeSpacesSplitWords",
                 {},
                 {},
                 {},
                 "\u3000Ana\u00A0Maria\u2003Souza ",
                 false,
                 "Ana Souza"},
        NameCase{"WhiteSpaceOnlyFullNameUnchanged", {}, {}, {}, " \t ", false, " \t "},
        NameCase{"FirstAlone", {}, "Abel", {}, {}, false, "Abel"},
        NameCase{"LastAlone", {}, {}, "Ferreira", {}, false, "Ferreira"},
        NameCase{"NoName", {}, {}, {}, {}, false, std::nullopt}),
    [](const auto& test) { return std::string(test.param.what); });

// A name record allows 64 bytes; a longer common name is no name, and the rule goes on.
TEST_F(StaffLoad, CommonNameOver64BytesFallsThrough) {
  StaffSpec spec;
  spec.common_name = std::string(65, 'x');
  spec.first_name = "Abel";
  spec.last_name = "Ferreira";
  const StaffAddresses at = add_staff(save, fixture::fm27_staff_layout(), spec);
  attach();
  EXPECT_EQ(load(at.record).value().name, "Abel Ferreira");
}

class Fm24StaffLoad : public StaffLoad {
 protected:
  Fm24StaffLoad() : StaffLoad("FM24_STEAM") {}
};

// FM24 has an employment instead of a contract: no contract image, but the club still comes
// through employment -> team -> club. No nation, birth city or languages in that release.
TEST_F(Fm24StaffLoad, ClubThroughEmploymentAndNoContract) {
  StaffSpec spec;
  spec.record = Record(616);
  spec.first_name = "Abel";
  spec.last_name = "Ferreira";
  spec.club_name = "Clube Atlético";
  spec.contract = Record(88);
  spec.roles = kRoles;
  const StaffAddresses at = add_staff(save, fixture::fm24_staff_layout(), spec);
  attach();

  const auto profile = load(at.record);
  ASSERT_TRUE(profile) << profile.error();
  EXPECT_EQ(profile->record.size(), 616u);
  EXPECT_EQ(profile->name, "Abel Ferreira");
  EXPECT_FALSE(profile->contract_address);
  EXPECT_FALSE(profile->contract);
  EXPECT_EQ(profile->club_name, "Clube Atlético");
  EXPECT_EQ(profile->club_address, at.club);
  EXPECT_FALSE(profile->nationality);
  EXPECT_FALSE(profile->birthplace);
  EXPECT_FALSE(profile->languages);
  EXPECT_EQ(profile->role_address, at.role);  // s_role_ptr at 0x1F8
  EXPECT_EQ(profile->role_ratings, kRoles);
}

TEST_F(StaffLoad, UnreadableRecordFailsWithTheReadText) {
  const StaffAddresses at = add_staff(save, fixture::fm27_staff_layout(), full_staff());
  attach();
  EXPECT_EQ(load(0x300000000).error(),
            "ReadProcessMemory at 0x300000000: Bad address (0x0000000E)");
  // A record cut short by unmapped memory.
  fake->unmap(at.record + 500, 0x100000);
  EXPECT_EQ(load(at.record).error(),
            fmt::format("ReadProcessMemory at 0x{:X}: short read (500/576)", at.record));
}

// The role record's address is kept whatever it holds; the ratings only when all 15 bytes read.
TEST_F(StaffLoad, RoleRecordDegrades) {
  StaffSpec spec = full_staff();
  const StaffAddresses at = add_staff(save, fixture::fm27_staff_layout(), spec);
  StaffSpec implausible = full_staff();
  const StaffAddresses other = add_staff(save, fixture::fm27_staff_layout(), implausible);
  save.place_u64(other.record + 0x1D0, 0x10000);
  const StaffAddresses top = add_staff(save, fixture::fm27_staff_layout(), full_staff());
  save.place_u64(top.record + 0x1D0, 0x7FFFFFFFFFF8);  // plausible, but 15 bytes pass the top
  attach();
  fake->unmap(at.role + 14, 1);
  std::vector<std::uint64_t> addresses;
  fake->before_read = [&](fixture::FakeProcess&, std::uint64_t, std::uint64_t address,
                          std::size_t) { addresses.push_back(address); };

  const auto cut = load(at.record);
  EXPECT_EQ(cut->role_address, at.role);
  EXPECT_FALSE(cut->role_ratings);
  const auto bad = load(other.record);
  EXPECT_EQ(bad->role_address, 0x10000u);
  EXPECT_FALSE(bad->role_ratings);
  EXPECT_EQ(bad->name, "Abel");  // the rest is unaffected
  addresses.clear();
  const auto high = load(top.record);
  EXPECT_EQ(high->role_address, 0x7FFFFFFFFFF8u);
  EXPECT_FALSE(high->role_ratings);
  EXPECT_EQ(std::count(addresses.begin(), addresses.end(), 0x7FFFFFFFFFF8u), 0);
}

// A contract that cannot be read whole leaves both its address and image absent; the club chain
// runs through its first bytes and still resolves.
TEST_F(StaffLoad, UnreadableContractLeavesTheRestStanding) {
  const StaffAddresses at = add_staff(save, fixture::fm27_staff_layout(), full_staff());
  attach();
  fake->stop_reads_at(at.contract + 0x40);

  const auto profile = load(at.record);
  ASSERT_TRUE(profile);
  EXPECT_FALSE(profile->contract_address);
  EXPECT_FALSE(profile->contract);
  EXPECT_EQ(profile->club_address, at.club);
  EXPECT_EQ(profile->club_name, "Clube Atlético");
}

// Every read the loader makes, in order, for one fully linked staff member. A change that adds
// reads shows here.
TEST_F(StaffLoad, ReadsOnlyWhatItNeeds) {
  const StaffAddresses at = add_staff(save, fixture::fm27_staff_layout(), full_staff());
  attach();
  ASSERT_TRUE(load(at.record));
  constexpr std::uint64_t kClassWord = 1;
  constexpr std::uint64_t kRecord = 1;
  constexpr std::uint64_t kCommonName = 2;  // name record word, 68-byte string block
  constexpr std::uint64_t kRoleRecord = 1;
  constexpr std::uint64_t kContract = 2;     // slot, image
  constexpr std::uint64_t kNationality = 3;  // slot, name pointer, string
  constexpr std::uint64_t kClubName = 5;     // contract, team and club slots, name pointer, string
  constexpr std::uint64_t kClubAddress = 3;
  constexpr std::uint64_t kBirthplace = 3;
  constexpr std::uint64_t kSkillList = 1;
  constexpr std::uint64_t kPerSkill = 5;  // slot, language, level, name pointer, string
  constexpr std::uint64_t kNative = 5;    // nation, its list, language, name pointer, string
  EXPECT_EQ(api.calls().reads, kClassWord + kRecord + kCommonName + kRoleRecord + kContract +
                                   kNationality + kClubName + kClubAddress + kBirthplace +
                                   kSkillList + 3 * kPerSkill + kNative);
}

// Every single read failing in turn, and bytes changing under the loader: only the record read
// fails the load, with its text; everything else leaves a part absent, never a crash.
TEST_F(StaffLoad, AnyFailedReadDegradesOrFailsCleanly) {
  StaffSpec spec = full_staff();
  spec.human_manager = true;
  const StaffAddresses at = add_staff(save, fixture::fm27_staff_layout(), spec);
  attach();
  ASSERT_TRUE(load(at.record));
  const std::uint64_t total = api.calls().reads;

  int load_errors = 0;
  for (std::uint64_t k = 1; k <= total; ++k) {
    SCOPED_TRACE(k);
    std::uint64_t failed_at = 0;
    std::size_t failed_length = 0;
    const std::uint64_t base = fake->reads_served();
    fake->before_read = [&](fixture::FakeProcess& p, std::uint64_t nth, std::uint64_t address,
                            std::size_t length) {
      if (nth != base + k) return;
      failed_at = address;
      failed_length = length;
      p.fail_reads_at(address, fixture::bad_address(), 1);
    };
    const auto profile = load(at.record);
    if (failed_at == at.record && failed_length == 576 + 832) {
      ++load_errors;
      EXPECT_EQ(profile.error(),
                fmt::format("ReadProcessMemory at 0x{:X}: Bad address (0x0000000E)", at.record));
    } else {
      ASSERT_TRUE(profile) << profile.error();
      EXPECT_EQ(profile->record.size(), 576u);
    }
  }
  EXPECT_EQ(load_errors, 1);
  fake->before_read = nullptr;

  // The third read is the common-name record's word: the name falls back to first and last.
  const std::uint64_t base = fake->reads_served();
  fake->before_read = [&](fixture::FakeProcess& p, std::uint64_t nth, std::uint64_t address,
                          std::size_t) {
    if (nth == base + 3) p.fail_reads_at(address, fixture::bad_address(), 1);
  };
  EXPECT_EQ(load(at.record).value().name, "Abel Ferreira");
}

// A record being freed while it is read: the class word first says human manager, then the object
// is gone (zeroed) before its image is read; later the contract's team word vanishes between the
// contract read and the club chain.
TEST_F(StaffLoad, BytesChangingBetweenReads) {
  StaffSpec spec = full_staff();
  spec.human_manager = true;
  const StaffAddresses at = add_staff(save, fixture::fm27_staff_layout(), spec);
  attach();

  fake->change_before_read(fake->reads_served() + 2, at.record, Bytes(576 + 832, 0));
  const auto freed = load(at.record);
  ASSERT_TRUE(freed) << freed.error();
  EXPECT_EQ(freed->record, Bytes(576, 0));
  EXPECT_FALSE(freed->name);
  EXPECT_FALSE(freed->role_ratings);
  EXPECT_EQ(freed->role_address, 0u);
  EXPECT_FALSE(freed->contract);
  EXPECT_FALSE(freed->club_address);
  EXPECT_EQ(freed->languages, std::vector<LanguageEntry>{});  // an empty list reads as empty

  fake->load(save.memory_image());  // the object back
  // Reads: class word, record, common name (2), role record, contract slot, contract image; the
  // next one starts the nationality chain, before which the team word goes.
  fake->change_before_read(fake->reads_served() + 8, at.contract + 0x10, Bytes(8, 0));
  const auto unlinked = load(at.record);
  ASSERT_TRUE(unlinked);
  EXPECT_EQ(unlinked->contract_address, at.contract);
  EXPECT_EQ(unlinked->nationality, "Portugal");
  EXPECT_FALSE(unlinked->club_name);
  EXPECT_FALSE(unlinked->club_address);
}

}  // namespace
}  // namespace velquor::staff
