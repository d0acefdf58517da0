// The trial's support gate, its bounded and witnessed reads and its decoders, against the
// in-memory fake.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "club_policy/policy_reads.hpp"
#include "club_policy/policy_save.hpp"
#include "fields/schema.hpp"
#include "game_identity/builds.hpp"

namespace velquor::club_policy {
namespace {

using policy_fixture::FakePolicyGame;
using policy_fixture::kModuleBase;

// The largest 64-bit value. The tables below add to it to make address and offset sums wrap, as in
// kMax - 3 + 8, which comes to 4.
constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
const std::string kUnsupported = "Policy trial unsupported for this platform/build/fingerprint";

// The reader the trial uses, counting its calls.
struct CountingReader {
  // A refused call must leave this at 0, which shows that the check came before the memory read
  // and not after it.
  int calls = 0;
  // The returned callable captures this object by pointer, so the CountingReader has to outlive
  // it. The tests keep it in a local next to the call.
  PolicyReader reader() {
    return [this](const game_identity::AttachedGame& s, std::uint64_t a, std::uint64_t n) {
      ++calls;
      return policy_read_callback(s, a, n);
    };
  }
};

// Success becomes "<ok>", so a test that expects an error text fails with a readable comparison
// instead of asking a successful result for its error.
std::string error_of(const auto& result) { return result ? std::string("<ok>") : result.error(); }

TEST(PolicyGate, AcceptsOnlyTheRecordedSteamBuildWithTheTrialsFingerprint) {
  FakePolicyGame game;
  const auto definition = policy_support_gate(game.session());
  ASSERT_TRUE(definition) << definition.error();
  // The fixture steers its module file to the fingerprint held in kFm27SteamPolicy, so a mistyped
  // constant there would move the file along with it. Only this literal would catch that.
  EXPECT_EQ(definition->module_fingerprint, 0x74A331ED3E28B06CULL);
  EXPECT_EQ(definition->club_class_rva, 0x4CDA1F8u);
  EXPECT_EQ(definition->club_class_offset, 0u);
  EXPECT_EQ(definition->policy_offset, 224u);
  EXPECT_EQ(definition->policy_len, 7u);
  EXPECT_EQ(definition->contract_holder_offset, 8u);
  // The fixture fills the 7 bytes at offset 224 of each club's info record with 4, the same value
  // and length as pinned here.
  EXPECT_EQ(definition->original, 4);
  EXPECT_EQ(definition->proposed, 0);
  // The trial's map is the one recorded for the build.
  EXPECT_EQ(kFm27SteamPolicyAddresses,
            game_identity::recorded_build_named("FM27_STEAM")->addresses);
}

TEST(PolicyGate, EveryMismatchGivesTheOneUnsupportedText) {
  using Addresses = game_identity::ModuleAddresses;
  // Pointers to members let one loop shift a single address at a time, so a gate that left one of
  // them out of its comparison fails on that index alone.
  std::uint64_t Addresses::*const fields[] = {
      &Addresses::rva_humans_data,          &Addresses::rva_humans_end,
      &Addresses::rva_staff_data,           &Addresses::rva_staff_end,
      &Addresses::rva_clubs_data,           &Addresses::rva_clubs_end,
      &Addresses::rva_stadium_base,         &Addresses::rva_current_date,
      &Addresses::full_finance_vtable_rva,  &Addresses::player_coach_vtable_rva,
      &Addresses::human_manager_vtable_rva,
  };
  for (std::size_t i = 0; i < std::size(fields); ++i) {
    SCOPED_TRACE(i);
    FakePolicyGame game;
    // The game is built anew in each pass, so exactly one address differs from the recorded map
    // when the gate is called.
    game.session().build.addresses.*fields[i] += 8;
    EXPECT_EQ(error_of(policy_support_gate(game.session())), kUnsupported);
  }

  // A row of the same name and map that is not the table's own row.
  static const game_identity::RecordedBuild copy =
      *game_identity::recorded_build_named("FM27_STEAM");
  struct Case {
    const char* label;
    // A plain function pointer is enough because the lambdas capture nothing. The copied row is
    // static, so its address can be used without a capture.
    void (*change)(game_identity::GameBuild&);
  };
  const Case cases[] = {
      {"store Epic",
       [](game_identity::GameBuild& b) { b.store = game_identity::Storefront::Epic; }},
      {"store Game Pass",
       [](game_identity::GameBuild& b) { b.store = game_identity::Storefront::GamePass; }},
      {"a copy of the row", [](game_identity::GameBuild& b) { b.recorded = &copy; }},
      {"another recorded build",
       [](game_identity::GameBuild& b) {
         // Only the row pointer changes here. The store and the addresses keep their Steam values,
         // so the refusal has to come from the row itself.
         b.recorded = game_identity::recorded_build_named("FM27_GAMEPASS");
       }},
      {"no recorded build", [](game_identity::GameBuild& b) { b.recorded = nullptr; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    FakePolicyGame game;
    c.change(game.session().build);
    EXPECT_EQ(error_of(policy_support_gate(game.session())), kUnsupported);
  }
}

// One session is checked three times while the file under it changes: accepted, refused, accepted
// again. A gate that kept its first answer would fail the second check, and one that remembered a
// refusal would fail the third.
TEST(PolicyGate, HashesTheModuleFileAtEveryCall) {
  FakePolicyGame game;
  ASSERT_TRUE(policy_support_gate(game.session()));
  // The build record in the session stays as it was, so the file's fingerprint is the only thing
  // that can cause this refusal.
  game.write_module_file(policy_fixture::policy_module_file(0x1234));
  EXPECT_EQ(error_of(policy_support_gate(game.session())), kUnsupported);
  game.write_module_file(policy_fixture::policy_module_file());
  EXPECT_TRUE(policy_support_gate(game.session()));
}

// A file that can't be read is reported with its path and the system's reason, not folded into the
// unsupported text, so the two causes stay distinguishable.
TEST(PolicyGate, AnUnreadableModuleFileGivesTheFingerprintsOwnText) {
  FakePolicyGame game;
  game.session().module_path = (game.module_path().parent_path() / "missing.dll").string();
  const std::string expected =
      "cannot read " + game.session().module_path + ": No such file or directory";
  EXPECT_EQ(error_of(policy_support_gate(game.session())), expected);
  // Also on a build the gate would refuse anyway: the file is hashed first.
  game.session().build.store = game_identity::Storefront::Epic;
  // Two things are wrong now, the missing file and the store. Getting the file's text pins the
  // order: checking the build first would give the unsupported text.
  EXPECT_EQ(error_of(policy_support_gate(game.session())), expected);
}

TEST(PolicyReads, ReadBoundedChecksLengthThenRangeBeforeReading) {
  FakePolicyGame game;
  // The second region runs through 0x7FFFFFFFFFFF, one byte beyond the last address the reads
  // accept. The refusal of a read ending there therefore comes from the range check and not from
  // missing memory.
  game.process().map(0x10001, 0x2000).map(0x7FFFFFFFE000, 0x2000);
  struct Case {
    std::uint64_t address;
    std::uint64_t length;
    std::optional<std::string> error;  // none: read
  };
  // Lengths 1 to 4096 are allowed, and both the first and the last byte must lie in 0x10001 to
  // 0x7FFFFFFFFFFE. For the wrapping case, kMax - 3 + 8 is 4, so a check of the end alone, without
  // looking for overflow, would see a small number.
  const Case cases[] = {
      {0x10001, 0, "Policy reads must be bounded"},
      {0, 4097, "Policy reads must be bounded"},  // before the range is looked at
      {0x10001, 4096, std::nullopt},
      {0x7FFFFFFFFFFE - 7, 8, std::nullopt},  // last byte 0x7FFFFFFFFFFE
      {0x10000, 8, "Invalid policy memory range"},
      {0x7FFFFFFFFFFF - 7, 8, "Invalid policy memory range"},  // last byte 0x7FFFFFFFFFFF
      {kMax - 3, 8, "Invalid policy memory range"},            // wraps around
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    CountingReader counting;
    const auto bytes = read_bounded(game.session(), counting.reader(), c.address, c.length);
    if (c.error) {
      EXPECT_EQ(error_of(bytes), *c.error);
      // The error text alone would not show whether memory was touched first, so the call count is
      // checked too.
      EXPECT_EQ(counting.calls, 0);
    } else {
      ASSERT_TRUE(bytes) << bytes.error();
      EXPECT_EQ(bytes->size(), c.length);
    }
  }
}

TEST(PolicyReads, ReaderFailuresAndShortReads) {
  FakePolicyGame game;
  // Nothing is mapped at this address. The reader's error must come through unchanged, with the
  // address and the system error number 14 written as 0x0000000E.
  const auto unmapped = read_bounded(game.session(), policy_read_callback, 0x20000000, 8);
  EXPECT_EQ(error_of(unmapped), "ReadProcessMemory at 0x20000000: Bad address (0x0000000E)");

  // This reader reports success but hands back 7 bytes for a request of 8, so read_bounded must
  // compare the size itself instead of relying on the reader's result.
  const PolicyReader short_reader = [](const game_identity::AttachedGame&, std::uint64_t,
                                       std::uint64_t n) -> Result<Bytes> { return Bytes(n - 1); };
  EXPECT_EQ(error_of(read_bounded(game.session(), short_reader, 0x20000000, 8)),
            "Truncated policy record");
}

TEST(PolicyReads, ReadWitnessKeepsOnlySuccessfulReads) {
  FakePolicyGame game;
  game.process().put_u32(0x30000, 0xA1B2C3D4);
  std::vector<PolicyWitness> witnesses;
  const auto bytes =
      read_witness(game.session(), policy_read_callback, witnesses, 0x30000, 4, "game date");
  ASSERT_TRUE(bytes) << bytes.error();
  // The witness holds the raw bytes in memory order, so the little-endian word 0xA1B2C3D4 appears
  // as D4 C3 B2 A1, together with its label and address.
  EXPECT_EQ(witnesses,
            (std::vector<PolicyWitness>{{{0xD4, 0xC3, 0xB2, 0xA1}, "game date", 0x30000}}));

  // The two calls fail at different stages, this one in the reader and the next at the length
  // check. Neither may leave an entry, or the list would hold bytes that were never read.
  EXPECT_FALSE(
      read_witness(game.session(), policy_read_callback, witnesses, 0x40000000, 4, "game date"));
  EXPECT_FALSE(
      read_witness(game.session(), policy_read_callback, witnesses, 0x30000, 0, "game date"));
  EXPECT_EQ(witnesses.size(), 1u);
}

// A guard field is a slice of a record already in hand, so no reader is passed. Its witness
// address is the record address plus the offset: 0x50000 + 4 gives 0x50004 for the bytes 5 to 8.
TEST(PolicyReads, GuardFieldsAreCutFromTheRecord) {
  const Bytes record = {1, 2, 3, 4, 5, 6, 7, 8};
  std::vector<PolicyWitness> witnesses;
  ASSERT_TRUE(add_guard_field(witnesses, 0x50000, record, 0, 8, "human manager class"));
  ASSERT_TRUE(add_guard_field(witnesses, 0x50000, record, 4, 4, "human manager UID"));
  EXPECT_EQ(witnesses, (std::vector<PolicyWitness>{{record, "human manager class", 0x50000},
                                                   {{5, 6, 7, 8}, "human manager UID", 0x50004}}));

  struct Case {
    std::uint64_t record_address;
    std::uint64_t offset;
    std::uint64_t length;
    const char* error;
  };
  // The slice must fit the 8-byte record: 1 + 8 = 9 is too long, and kMax + 2 overflows before it
  // can be compared. The last row ends at 0x7FFFFFFFFFFF exclusive, so its final byte is
  // 0x7FFFFFFFFFFE and it passes.
  const Case cases[] = {
      {0x50000, 1, 8, "Truncated guard field"},
      {0x50000, kMax, 2, "Guard field overflow"},
      {0x10000, 0, 8, "Invalid policy memory range"},         // record not in user space
      {0x7FFFFFFFFFFA, 0, 8, "Invalid policy memory range"},  // field ends past user space
      {0x7FFFFFFFFFF7, 0, 8, nullptr},                        // ends at 0x7FFFFFFFFFFF
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.record_address);
    // A new list for each case, so that a refused field can be shown to have added nothing.
    std::vector<PolicyWitness> none;
    const auto result = add_guard_field(none, c.record_address, record, c.offset, c.length, "x");
    if (c.error == nullptr) {
      EXPECT_TRUE(result) << result.error();
      EXPECT_EQ(none.size(), 1u);
    } else {
      EXPECT_EQ(error_of(result), c.error);
      EXPECT_TRUE(none.empty());
    }
  }
}

TEST(PolicyReads, Decoders) {
  const auto word = [](std::uint64_t v) {
    Bytes b(8);
    store_le(b.data(), v);
    return b;
  };
  struct PointerCase {
    std::uint64_t value;
    bool accepted;
  };
  // Both bounds are exclusive: 0x10000 and 0x7FFFFFFFFFFF are refused, while their inner
  // neighbours pass. Null falls below the lower bound and needs no case of its own.
  const PointerCase pointers[] = {
      {0x10000, false}, {0x7FFFFFFFFFFF, false}, {0, false},
      {0x10001, true},  {0x7FFFFFFFFFFE, true},
  };
  for (const PointerCase& c : pointers) {
    SCOPED_TRACE(c.value);
    const auto p = read_policy_pointer(word(c.value), 0);
    if (c.accepted) {
      EXPECT_EQ(p, c.value);
    } else {
      EXPECT_EQ(error_of(p), "Invalid policy pointer");
    }
  }
  const Bytes eight = word(0x0102030405060708);
  // The end of the field is offset + 8. With kMax - 7 that sum wraps to 0 and counts as overflow;
  // with kMax - 8 it is exactly kMax, which is representable but far past the 8 bytes, so the
  // field is truncated.
  EXPECT_EQ(error_of(read_policy_pointer(eight, kMax - 7)), "Offset overflow");
  EXPECT_EQ(error_of(read_policy_pointer(eight, kMax - 8)), "Truncated policy field");
  EXPECT_EQ(error_of(read_policy_pointer(eight, 1)), "Truncated policy field");

  // The word is stored as 08 07 06 05 04 03 02 01, so the four bytes from offset 4 are 04 03 02 01
  // and decode to 0x01020304.
  EXPECT_EQ(read_policy_u32(eight, 4), 0x01020304u);
  EXPECT_EQ(error_of(read_policy_u32(eight, kMax - 3)), "Offset overflow");
  EXPECT_EQ(error_of(read_policy_u32(eight, 8)), "Truncated policy field");
  EXPECT_EQ(error_of(read_policy_u32(eight, 5)), "Truncated policy field");

  EXPECT_EQ(read_policy_u64(word(0)), 0u);  // no pointer check
  EXPECT_EQ(error_of(read_policy_u64(Bytes(7))), "Truncated policy field");
}

TEST(PolicyReads, PolicyAddress) {
  struct Case {
    std::uint64_t base, offset, span;
    std::optional<std::uint64_t> address;
  };
  // The base is checked on its own as well as the sum: 0x10000 + 8 would land in range, yet it is
  // refused for its base. The span counts bytes, so the last one, at base + offset + span - 1,
  // must not pass 0x7FFFFFFFFFFE.
  const Case cases[] = {
      {0x10001, 0, 1, 0x10001},
      {0x7FFFFFFFFFF0, 0xE, 1, 0x7FFFFFFFFFFE},  // last user-space byte
      {0x7FFFFFFFFFF0, 0xE, 2, std::nullopt},    // one past it
      {0x7FFFFFFFFFF0, 0x7, 8, 0x7FFFFFFFFFF7},
      {0x10000, 8, 1, std::nullopt},  // base not a user-space pointer
      {0x10001, 0x7FFFFFFFFFFE, 1, std::nullopt},
      {0x10001, kMax, 1, std::nullopt},  // sum overflows
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.base + c.offset);
    const auto address = policy_address(c.base, c.offset, c.span);
    if (c.address) {
      EXPECT_EQ(address, *c.address);
    } else {
      EXPECT_EQ(error_of(address), "Invalid policy memory range");
    }
  }
}

TEST(PolicyReads, IdentityArrays) {
  constexpr std::uint64_t kData = 0x100;
  constexpr std::uint64_t kEnd = 0x108;
  // A valid user-space address at which this test writes nothing. Only the two slots holding begin
  // and end are set up, since the array's entries are not needed to count them.
  constexpr std::uint64_t kBegin = 0x7E2000000000;
  struct Case {
    const char* label;
    std::uint64_t begin;
    std::uint64_t end;
    std::optional<std::uint64_t> count;
    const char* error;
  };
  // The count is (end - begin) / 8, at most 1,000,000: 8,000,000 bytes fit, and 8,000,008 would be
  // one entry too many. Equal pointers mean an empty array, not an error. The last row also has an
  // oversized span, so its text shows that the pointer check precedes the size check.
  const Case cases[] = {
      {"empty", kBegin, kBegin, 0, nullptr},
      {"a million entries", kBegin, kBegin + 8'000'000, 1'000'000, nullptr},
      {"too many entries", kBegin, kBegin + 8'000'008, std::nullopt,
       "Invalid policy identity array"},
      {"not whole entries", kBegin, kBegin + 12, std::nullopt, "Invalid policy identity array"},
      {"reversed", kBegin, kBegin - 8, std::nullopt, "Reversed policy identity array"},
      {"begin not a pointer", 0, kBegin, std::nullopt, "Invalid policy pointer"},
      {"end not a pointer", kBegin, 0x7FFFFFFFFFFF, std::nullopt, "Invalid policy pointer"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    FakePolicyGame game;
    game.process().put_u64(kModuleBase + kData, c.begin).put_u64(kModuleBase + kEnd, c.end);
    std::vector<PolicyWitness> witnesses;
    const auto array = read_identity_array(game.session(), policy_read_callback, witnesses,
                                           kModuleBase, kData, kEnd);
    if (c.error == nullptr) {
      ASSERT_TRUE(array) << array.error();
      EXPECT_EQ(*array, (IdentityArray{c.begin, *c.count}));
      // Both slots are witnessed, begin first and then end, even though the caller gets back only
      // an address and a count.
      ASSERT_EQ(witnesses.size(), 2u);
      EXPECT_EQ(witnesses[0].address, kModuleBase + kData);
      EXPECT_EQ(witnesses[1].address, kModuleBase + kEnd);
      EXPECT_EQ(witnesses[1].label, "retained save record");
    } else {
      EXPECT_EQ(error_of(array), c.error);
    }
  }
}

TEST(PolicyReads, IdentityArraySlotsAreCheckedBeforeAnyRead) {
  FakePolicyGame game;
  struct Case {
    std::uint64_t base, data_rva, end_rva;
  };
  // The data slot of the second row starts at 0x7FFFFFFFFFF8, so its eighth byte is
  // 0x7FFFFFFFFFFF. The third row has a valid data slot and a bad end slot; zero reader calls
  // there prove that both are checked before the first is read.
  const Case cases[] = {
      {0x10000, 0x100, 0x108},         // base not a user-space pointer
      {0x7FFFFFFFF000, 0xFF8, 0xFF0},  // data slot's 8 bytes past user space
      {0x7FFFFFFFF000, 0xFF0, kMax},   // end slot overflows
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data_rva);
    CountingReader counting;
    std::vector<PolicyWitness> witnesses;
    EXPECT_EQ(error_of(read_identity_array(game.session(), counting.reader(), witnesses, c.base,
                                           c.data_rva, c.end_rva)),
              "Invalid policy memory range");
    EXPECT_EQ(counting.calls, 0);
  }
}

TEST(PolicyReads, SchemaLookups) {
  const fields::ReleaseSchema& schema = fields::fm27_schema();
  const auto info = find_policy_relation(schema.club_relations, "info");
  ASSERT_TRUE(info) << info.error();
  EXPECT_EQ(info->pointer_offset, 256u);
  EXPECT_EQ(info->size, 304u);
  // Lookup is by exact, case-sensitive name, and a miss names the key that was asked for.
  EXPECT_EQ(error_of(find_policy_relation(schema.club_relations, "Info")),
            "Unmapped policy relationship: Info");

  EXPECT_EQ(own_field_offset(schema, "c_uid"), 12u);
  EXPECT_EQ(own_field_offset(schema, "s_id"), 268u);
  EXPECT_EQ(own_field_offset(schema, "p_uid"), 660u);
  EXPECT_EQ(error_of(own_field_offset(schema, "no_such_key")),
            "Unmapped direct policy identity field: no_such_key");
  // A field of a sub-record is not in the record itself.
  const fields::FieldDef* in_relation = nullptr;
  // Takes the first staff field that lives in a relation, so the test does not depend on a
  // particular key.
  for (const fields::FieldDef& def : schema.staff_fields) {
    if (def.location == fields::FieldLocation::Relation) {
      in_relation = &def;
      break;
    }
  }
  // Stops the test here if the schema has no such field, because the next lines dereference the
  // pointer.
  ASSERT_NE(in_relation, nullptr);
  EXPECT_EQ(error_of(own_field_offset(schema, in_relation->key)),
            "Unmapped direct policy identity field: " + std::string(in_relation->key));
}

}  // namespace
}  // namespace velquor::club_policy
