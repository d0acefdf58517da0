// The read-only policy preview against the in-memory fake: the witnesses it keeps and every
// refusal of its steps.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "club_policy/policy_preview.hpp"
#include "club_policy/policy_save.hpp"
#include "fields/schema.hpp"

namespace velquor::club_policy {
namespace {

using namespace policy_fixture;

// Several witnesses share this label, so in a message the address tells them apart.
const std::string kSaveRecord = "retained save record";
// The search passes over a staff object that fails any of its checks. An unreadable contract, a
// missing UID and a link to another club therefore all end in this one text.
const std::string kNotLinked =
    "Selected club is not linked to a validated human manager in this save";

// An unexpected success becomes "<ok>" and shows up as a plain text mismatch, with no call to
// error() on a result that has none.
std::string error_of(const auto& result) { return result ? std::string("<ok>") : result.error(); }

// Holds a length and no bytes; the test fetches the expected bytes from the fake's memory.
struct ExpectedWitness {
  std::uint64_t address;
  std::size_t length;
  std::string label;
};

TEST(PolicyPreview, WitnessesEveryInputInOrderAndWritesNothing) {
  FakePolicyGame game;
  const PolicySave& save = game.save();
  const ClubIdentity club = save.identity(1);
  const auto preview = prepare_policy_preview(game.session(), 77, club);
  ASSERT_TRUE(preview) << preview.error();

  // The order is part of what is tested: a stale check reports the first mismatch in this order,
  // and other tests here pick witnesses by index. The module addresses come in pairs, the begin
  // and end pointers of the clubs array and later of the staff array. The 24 bytes at
  // clubs_begin() are the slots of three clubs, 8 bytes each.
  const ExpectedWitness expected[] = {
      {kModuleBase + 0x5703988, 8, kSaveRecord},
      {kModuleBase + 0x5703990, 8, kSaveRecord},
      {save.club_slot(1), 8, kSaveRecord},
      {save.clubs_begin(), 24, kSaveRecord},
      {save.club_record(1), kClubRecordRead, kSaveRecord},
      {save.club_info(1), kClubInfoSize, "club info"},
      {kModuleBase + 0x56AD378, 4, "game date"},
      {kModuleBase + 0x5703818, 8, kSaveRecord},
      {kModuleBase + 0x5703820, 8, kSaveRecord},
      {save.staff_slot(2), 8, kSaveRecord},
      {save.manager_object(0), 8, "human manager class"},
      {save.manager_object(0) + kManagerUidOffset, 4, "human manager UID"},
      {save.manager_object(0) + kManagerContractOffset, 8, "human manager contract pointer"},
      {save.manager_contract(0), kContractSize, kSaveRecord},
      {save.manager_team(0), kTeamRead, kSaveRecord},
  };
  const PolicyGuard& guard = preview->guard;
  // The loop indexes the guard's list by the length of the expected one, so a different count must
  // stop the test.
  ASSERT_EQ(guard.witnesses.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(i);
    const PolicyWitness& w = guard.witnesses[i];
    EXPECT_EQ(w.address, expected[i].address);
    EXPECT_EQ(w.label, expected[i].label);
    // Memory can be compared after the fact because neither the preview nor this test changes it.
    EXPECT_EQ(w.bytes, game.process().peek(expected[i].address, expected[i].length));
  }
  // The session value is taken from the call as it is, and Apply later compares it with its own.
  EXPECT_EQ(guard.session, 77u);
  EXPECT_EQ(guard.club, club);
  // The sixth entry, the club info. The address of the policy byte is that witness's address plus
  // policy_offset.
  EXPECT_EQ(guard.info_witness, 5u);
  EXPECT_EQ(guard.policy_offset, kPolicyOffset);
  EXPECT_EQ(guard.pid, kFakePid);
  EXPECT_EQ(guard.original, 4);
  EXPECT_EQ(guard.proposed, 0);
  EXPECT_EQ(preview->observed, Bytes(7, 4));
  EXPECT_EQ(preview->club, club);
  EXPECT_EQ(preview->original, 4);
  EXPECT_EQ(preview->proposed, 0);

  EXPECT_EQ(game.api().calls().writes, 0u);
}

TEST(PolicyPreview, ClubSampleCoversUpToEightSlots) {
  // One count below the limit of eight slots and one above it.
  for (const std::size_t clubs : {std::size_t{1}, std::size_t{12}}) {
    SCOPED_TRACE(clubs);
    PolicySaveOptions options;
    options.clubs = clubs;
    // The previewed club is number 0, so the manager must belong to that club, or the preview
    // would end as not linked.
    options.managers = {HumanManager{0, 7001}};
    FakePolicyGame game(options);
    const auto preview = prepare_policy_preview(game.session(), 1, game.save().identity(0));
    ASSERT_TRUE(preview) << preview.error();
    // One club gives 8 bytes. Twelve clubs give 64, since the sample stops at eight slots.
    EXPECT_EQ(preview->guard.witnesses[3].bytes.size(), 8 * std::min<std::size_t>(clubs, 8));
  }
}

TEST(PolicyPreview, Refusals) {
  using Change = std::function<void(FakePolicyGame&, ClubIdentity&)>;
  struct Case {
    const char* label;
    Change change;
    std::string error;
  };
  // Builds a change that stores one 64-bit value. The address is worked out from the row's own
  // game when the change runs, and the copies in the closure keep it usable after this helper has
  // returned.
  const auto put_u64 = [](auto address_of, std::uint64_t value) -> Change {
    return
        [=](FakePolicyGame& g, ClubIdentity&) { g.process().put_u64(address_of(g.save()), value); };
  };
  // The rows follow the preview's steps roughly in order: the gate, the clubs array, the club's
  // identity, its info and policy bytes, the date, the staff array and the manager. Each row
  // breaks one input and leaves the earlier ones intact, so the expected text shows which check
  // stopped it.
  const Case cases[] = {
      {"another build",
       [](FakePolicyGame& g, ClubIdentity&) {
         g.session().build.store = game_identity::Storefront::Epic;
       },
       "Policy trial unsupported for this platform/build/fingerprint"},
      {"another module file",
       [](FakePolicyGame& g, ClubIdentity&) { g.write_module_file(policy_module_file(0x5EED)); },
       "Policy trial unsupported for this platform/build/fingerprint"},
      {"reversed clubs array",
       put_u64([](const PolicySave&) { return kModuleBase + 0x5703990; }, kHeap - 8),
       "Reversed policy identity array"},
      {"uid 0", [](FakePolicyGame&, ClubIdentity& c) { c.uid = 0; }, "Stale club index/UID"},
      {"index equal to the count", [](FakePolicyGame&, ClubIdentity& c) { c.index = 3; },
       "Stale club index/UID"},
      {"slot holds another record",
       [](FakePolicyGame& g, ClubIdentity&) {
         // The slot holds a valid pointer, but to club 2. That differs from the address in the
         // identity, while the next row's 0 is already refused as a pointer.
         g.process().put_u64(g.save().club_slot(1), g.save().club_record(2));
       },
       "Stale club address/index"},
      {"slot holds no pointer", put_u64([](const PolicySave& s) { return s.club_slot(1); }, 0),
       "Invalid policy pointer"},
      {"record has another UID",
       [](FakePolicyGame& g, ClubIdentity&) {
         // The slot and the address still match the identity. Only the UID in the record shows
         // that it is not the chosen club any more.
         g.process().put_u32(g.save().club_record(1) + kClubUidOffset, 999);
       },
       "Stale club UID"},
      {"record of another class",
       put_u64([](const PolicySave& s) { return s.club_record(1); }, PolicySave::club_class() + 8),
       "Unverified club class"},
      {"info pointer not a pointer",
       put_u64([](const PolicySave& s) { return s.club_record(1) + kClubInfoPointer; }, 0x10000),
       "Invalid policy pointer"},
      {"info record unreadable",
       put_u64([](const PolicySave& s) { return s.club_record(1) + kClubInfoPointer; },
               0x7E3000000000),
       "ReadProcessMemory at 0x7E3000000000: Bad address (0x0000000E)"},
      {"a policy byte not Non-Contract",
       [](FakePolicyGame& g, ClubIdentity&) { g.process().put_u8(g.save().policy_byte(1) + 2, 0); },
       "Trial requires all witnessed policy inputs to be Non-Contract (4); observed [4, 4, 0, 4, "
       "4, 4, 4]. No default or coercion applied."},
      {"the last policy byte not Non-Contract",
       [](FakePolicyGame& g, ClubIdentity&) { g.process().put_u8(g.save().policy_byte(1) + 6, 1); },
       "Trial requires all witnessed policy inputs to be Non-Contract (4); observed [4, 4, 4, 4, "
       "4, 4, 1]. No default or coercion applied."},
      {"no date map",
       [](FakePolicyGame& g, ClubIdentity&) { g.session().build.addresses.rva_current_date = 0; },
       // The gate sees the map first.
       "Policy trial unsupported for this platform/build/fingerprint"},
      {"date word empty",
       [](FakePolicyGame& g, ClubIdentity&) { g.process().put_u32(PolicySave::date_address(), 0); },
       "Invalid current game date"},
      {"day 366 of a common year",
       [](FakePolicyGame& g, ClubIdentity&) {
         // The low 16 bits hold the day. 2027 is not a leap year, so 366 lies past its end; the
         // day has to be checked against the year and not against a fixed 366.
         g.process().put_u32(PolicySave::date_address(), (2027u << 16) | 366);
       },
       "Invalid current game date"},
      {"staff array of half entries",
       put_u64([](const PolicySave&) { return kModuleBase + 0x5703820; }, kHeap + 0x1000 + 20),
       "Invalid policy identity array"},
      {"the manager manages another club",
       put_u64([](const PolicySave& s) { return s.manager_team(0) + kTeamClubOffset; },
               kHeap + 0x10000),
       kNotLinked},
      {"the contract names another holder",
       [](FakePolicyGame& g, ClubIdentity&) {
         // The holder is set to the start of the manager object, and even that is not accepted as
         // the holder the contract should name.
         g.process().put_u64(g.save().manager_contract(0) + kContractHolderOffset,
                             g.save().manager_object(0));
       },
       kNotLinked},
      {"the manager has no UID",
       [](FakePolicyGame& g, ClubIdentity&) {
         // A UID of 0 counts as none, as it does for the club.
         g.process().put_u32(g.save().manager_object(0) + kManagerUidOffset, 0);
       },
       kNotLinked},
      {"the manager's contract is unreadable",
       put_u64([](const PolicySave& s) { return s.manager_object(0) + kManagerContractOffset; },
               0x7E3000000000),
       kNotLinked},
      {"no staff object of the manager class",
       put_u64([](const PolicySave& s) { return s.manager_object(0); }, PolicySave::club_class()),
       kNotLinked},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    FakePolicyGame game;
    // A copy, because some rows alter the identity that is passed in and not the game.
    ClubIdentity club = game.save().identity(1);
    c.change(game, club);
    EXPECT_EQ(error_of(prepare_policy_preview(game.session(), 1, club)), c.error);
    EXPECT_EQ(game.api().calls().writes, 0u);
  }
}

TEST(PolicyPreview, NoManagerAtAll) {
  PolicySaveOptions options;
  // Removes the default managers, so the staff search runs to its end without a match and gives
  // the same text as a manager who fails a check.
  options.managers.clear();
  FakePolicyGame game(options);
  EXPECT_EQ(error_of(prepare_policy_preview(game.session(), 1, game.save().identity(1))),
            kNotLinked);
}

TEST(PolicyPreview, AChangeWhileReadingIsCaughtByTheFinalReread) {
  FakePolicyGame game;
  const PolicySave& save = game.save();
  // The game rewrites a policy byte after the preview has read the club info.
  game.process().before_read = [&](fixture::FakeProcess& p, std::uint64_t, std::uint64_t address,
                                   std::size_t) {
    // The date is read after the club info, so the preview has already stored the byte as 4 when
    // this sets it to 0. Only the comparison at the end can notice it. Later reads of the date
    // store the same 0 again, which changes nothing.
    if (address == PolicySave::date_address()) p.put_u8(save.policy_byte(1), 0);
  };
  EXPECT_EQ(error_of(prepare_policy_preview(game.session(), 1, save.identity(1))),
            "Save changed during policy preview; prepare again");
}

TEST(PolicyPreview, AWitnessUnreadableAtTheFinalRereadGivesItsReadError) {
  FakePolicyGame game;
  const PolicySave& save = game.save();
  int date_reads = 0;
  game.process().before_read = [&](fixture::FakeProcess& p, std::uint64_t, std::uint64_t address,
                                   std::size_t) {
    // The first read of the date belongs to the preview's own steps and must succeed. The second
    // is the final reread, and the failure is set just before it. The count rises only for this
    // address, since the left side of && is tested first.
    if (address == PolicySave::date_address() && ++date_reads == 2) {
      p.fail_reads_at(PolicySave::date_address());
    }
  };
  // The failed reread gives its read error as it is, not the text about a changed save.
  EXPECT_EQ(error_of(prepare_policy_preview(game.session(), 1, save.identity(1))),
            fmt::format("ReadProcessMemory at 0x{:X}: Bad address (0x0000000E)",
                        PolicySave::date_address()));
}

TEST(PolicyPreview, TheFirstManagerOfTheClubInSlotOrderIsTaken) {
  struct Case {
    const char* label;
    std::vector<HumanManager> managers;
    std::size_t chosen;  // manager index
  };
  // Each manager is given as club and UID. In the first row manager 0 belongs to club 0 and is
  // passed over; in the second both fit club 1 and the lower slot wins.
  const Case cases[] = {
      {"only the second manages the club", {{0, 7001}, {1, 7002}}, 1},
      {"both manage the club", {{1, 7001}, {1, 7002}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    PolicySaveOptions options;
    options.managers = c.managers;
    FakePolicyGame game(options);
    const PolicySave& save = game.save();
    const auto preview = prepare_policy_preview(game.session(), 1, save.identity(1));
    ASSERT_TRUE(preview) << preview.error();
    const auto& w = preview->guard.witnesses;
    ASSERT_EQ(w.size(), 15u);
    // Witness 9 is the staff slot, 11 the UID and 14 the team record. Checking all three shows
    // that they belong to the same manager and are not mixed from two.
    EXPECT_EQ(w[9].address, save.staff_slot(save.manager_slot(c.chosen)));
    EXPECT_EQ(w[11].address, save.manager_object(c.chosen) + kManagerUidOffset);
    EXPECT_EQ(load_le<std::uint32_t>(w[11].bytes, 0), c.managers[c.chosen].uid);
    EXPECT_EQ(w[14].address, save.manager_team(c.chosen));
  }
}

TEST(PolicyPreview, UnusableStaffSlotsAreSkipped) {
  PolicySaveOptions options;
  // Four ordinary staff fill slots 0 to 3, which puts the manager in slot 4.
  options.ordinary_staff = 4;
  FakePolicyGame game(options);
  const PolicySave& save = game.save();
  // Four ways for a slot to be unusable: it cannot be read, it holds a value too low for a
  // pointer, it points to unmapped memory, or it points 8 bytes below 0x800000000000, the end of
  // the 47-bit range. None of them may end the search.
  game.process()
      .fail_reads_at(save.staff_slot(0))
      .put_u64(save.staff_slot(1), 0x10000)
      .put_u64(save.staff_slot(2), 0x7E3000000000)  // nothing there
      .put_u64(save.staff_slot(3), 0x7FFFFFFFFFF8);
  const auto preview = prepare_policy_preview(game.session(), 1, save.identity(1));
  ASSERT_TRUE(preview) << preview.error();
  EXPECT_EQ(preview->guard.witnesses[9].address, save.staff_slot(4));
}

TEST(PolicyPreview, TheManagerIsFoundPastTheFirstChunkOfSlots) {
  // The search reads a few thousand slots at a time: a manager further on, behind a slot that
  // cannot be read, is the same one a slot-by-slot search finds.
  PolicySaveOptions options;
  // Puts the manager in slot 4,200, since ordinary staff take slots 0 to 4,199.
  options.ordinary_staff = 4'200;
  FakePolicyGame game(options);
  const PolicySave& save = game.save();
  // Slot 4,095 is the last of the first 4,096, and slot 4,100 lies between it and the manager. A
  // failed read there may cost the search that one slot, but not the slots that are read together
  // with it.
  game.process().fail_reads_at(save.staff_slot(4'095)).fail_reads_at(save.staff_slot(4'100));
  const auto preview = prepare_policy_preview(game.session(), 1, save.identity(1));
  ASSERT_TRUE(preview) << preview.error();
  EXPECT_EQ(preview->guard.witnesses[9].address, save.staff_slot(4'200));
  EXPECT_EQ(preview->guard.witnesses[10].address, save.manager_object(0));
}

// The fake save is laid out with the fixture's constants, while the preview takes its offsets from
// the schema. If the two drifted apart, the other tests would place values where the preview does
// not look.
TEST(PolicyPreviewLayout, Fm27) {
  const auto club = club_record_layout(fields::fm27_schema());
  ASSERT_TRUE(club) << club.error();
  EXPECT_EQ(club->uid_offset, kClubUidOffset);
  EXPECT_EQ(club->info.pointer_offset, kClubInfoPointer);
  EXPECT_EQ(club->info.size, kClubInfoSize);

  const auto manager = manager_layout(fields::fm27_schema());
  ASSERT_TRUE(manager) << manager.error();
  EXPECT_EQ(manager->uid_offset, kManagerUidOffset);
  EXPECT_EQ(manager->contract_offset, kManagerContractOffset);
  EXPECT_EQ(manager->person_offset, kManagerPersonOffset);
  EXPECT_EQ(manager->contract.size, kContractSize);
  EXPECT_EQ(manager->team.pointer_offset, kContractTeamOffset);
  EXPECT_EQ(manager->club.pointer_offset, kTeamClubOffset);
}

TEST(PolicyPreviewLayout, SchemasTheTrialCannotFollow) {
  // The second string of an entry names the relation it hangs from, and an empty one means the
  // record itself. Here info is reached through teams, while the trial needs it directly on the
  // club record. The tables are static so that lambdas without captures can name them.
  static constexpr fields::RelationDef kInfoBehindTeams[] = {{"teams", "", 0x18, 8},
                                                             {"info", "teams", 0x100, 304}};
  // Club hangs from the contract here too, yet the expected error is the missing team: the lookup
  // by name fails before the shape of the chain is judged.
  static constexpr fields::RelationDef kNoTeam[] = {{"contract", "", 0x1A8, 96},
                                                    {"club", "contract", 0x30, 208}};
  static constexpr fields::RelationDef kClubUnderContract[] = {{"contract", "", 0x1A8, 96},
                                                               {"team", "contract", 0x10, 176},
                                                               {"club", "contract", 0x30, 208}};
  // Contract and team name each other as parent, so the chain has no start at the staff object.
  static constexpr fields::RelationDef kContractUnderTeam[] = {{"contract", "team", 0x1A8, 96},
                                                               {"team", "contract", 0x10, 176},
                                                               {"club", "team", 0x30, 208}};

  struct Case {
    const char* label;
    // A plain function pointer, so the lambdas in the rows cannot capture anything.
    void (*change)(fields::ReleaseSchema&);
    bool club;  // club_record_layout, else manager_layout
    const char* error;
  };
  const Case cases[] = {
      {"info behind another relation",
       [](fields::ReleaseSchema& s) { s.club_relations = kInfoBehindTeams; }, true,
       "Unsupported club info chain"},
      {"no club relations", [](fields::ReleaseSchema& s) { s.club_relations = {}; }, true,
       "Unmapped policy relationship: info"},
      {"no team relation", [](fields::ReleaseSchema& s) { s.staff_relations = kNoTeam; }, false,
       "Unmapped policy relationship: team"},
      {"club under the contract",
       [](fields::ReleaseSchema& s) { s.staff_relations = kClubUnderContract; }, false,
       "Unsupported manager ownership chain"},
      {"contract not held by the staff object",
       [](fields::ReleaseSchema& s) { s.staff_relations = kContractUnderTeam; }, false,
       "Unsupported manager ownership chain"},
      {"prefix overflows",
       [](fields::ReleaseSchema& s) {
         // Leaves room for only 100 more, so adding a larger offset would wrap round to a small
         // and plausible one. The sum has to be refused instead.
         s.human_manager_block_size = std::numeric_limits<std::uint64_t>::max() - 100;
       },
       false, "Manager overflow"},
      {"player-coach block past the UID",
       [](fields::ReleaseSchema& s) { s.player_coach_insert_offset = 700; }, false,
       "Person schema mismatch"},
      {"manager UID before the person part",
       [](fields::ReleaseSchema& s) {
         s.human_manager_block_size = 0;
         s.player_coach_insert_offset = 0;
       },
       false, "Manager schema mismatch"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Each row changes its own copy of the FM27 schema, so what it does not set remains valid.
    fields::ReleaseSchema schema = fields::fm27_schema();
    c.change(schema);
    // Each row breaks the input of one of the two layout functions, and the flag says which one
    // must refuse it.
    if (c.club) {
      EXPECT_EQ(error_of(club_record_layout(schema)), c.error);
    } else {
      EXPECT_EQ(error_of(manager_layout(schema)), c.error);
    }
  }
}

}  // namespace
}  // namespace velquor::club_policy
