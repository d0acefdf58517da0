// Finding the user's own manager in the staff array: the candidate test, the search order and its
// limits, and the choice between candidates with and without a club.

#include "staff/staff_loader.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "fixture/fake_process.hpp"
#include "fixture/save_builder.hpp"
#include "fixture/staff_club_builder.hpp"
#include "game_identity/builds.hpp"

namespace velquor::staff {
namespace {

using fixture::SaveBuilder;
using fixture::StaffAddresses;
using fixture::StaffSpec;

// Fifteen role bytes that satisfy the candidate test. Only the first one is probed here:
// HeadCoachLevelZero sets it to 0 and the manager is refused, so keep it above zero.
constexpr std::array<std::uint8_t, 15> kRoles = {18, 9, 9, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};

// A manager that passes every check of the candidate test.
StaffSpec manager(std::string name = "Abel Ferreira") {
  // The CandidateCase entries each change this baseline, so it must pass as it stands: ca 140 does
  // not exceed pa 150, and the birth date holds the year in the upper 16 bits, so 1978 and 120
  // pack to 0x07BA0078. The name argument sets only the full name; first and last name stay Abel
  // Ferreira, and those decide the displayed name.
  StaffSpec spec;
  spec.human_manager = true;
  spec.name = std::move(name);
  spec.first_name = "Abel";
  spec.last_name = "Ferreira";
  spec.ca = 140;
  spec.pa = 150;
  spec.dob = (1978u << 16) | 120u;
  spec.roles = kRoles;
  return spec;
}

// Has valid abilities and roles but leaves human_manager unset, so in the FM27 tests it is the
// class check that keeps this object out of the results.
StaffSpec plain_staff() {
  StaffSpec spec;
  spec.name = "Joaquim Silva";
  spec.ca = 90;
  spec.pa = 100;
  spec.roles = kRoles;
  return spec;
}

// Tests lay out records and the array first, then call attach(), then search. What is added to the
// save later reaches the process only through another attach().
class ManagerSearchTest : public ::testing::Test {
 protected:
  // The recorded build is dereferenced unchecked, so the name has to exist in the table of builds.
  explicit ManagerSearchTest(const char* build = "FM27_STEAM")
      : save(*game_identity::recorded_build_named(build)) {}

  // Releases other than FM26 get the FM27 layout, so a fixture for a further release needs its own
  // branch here.
  fixture::StaffLayout layout() const {
    return save.build().release() == game_identity::GameRelease::Fm26
               ? fixture::fm26_staff_layout()
               : fixture::fm27_staff_layout();
  }
  // Returns the record address alone. Tests that also need the role record's address call
  // add_staff themselves.
  std::uint64_t add(const StaffSpec& spec) { return add_staff(save, layout(), spec).record; }
  // Keeps the span so that a test can work out a slot's address, for instance array.begin + 8 for
  // the second pointer.
  void staff_array(const std::vector<std::uint64_t>& pointers) { array = save.set_staff(pointers); }
  // A second attach starts a new process from the builder's current save.
  void attach() {
    // The old process has to exit before the same id, 4242, is attached again.
    if (fake != nullptr) api.exit_process(4242);
    game = save.attach_fake(api);
    fake = &api.process(4242);
    // Attaching makes calls of its own; clearing the counters here makes reads() count only what
    // the test does afterwards.
    api.reset_calls();
  }
  std::uint64_t reads() const { return api.calls().reads; }

  SaveBuilder save;
  fixture::ArraySpan array;
  fixture::FakeProcessApi api;
  // Null until the first attach() and replaced by each later one, so hooks and read failures set
  // on it must be set after attaching.
  fixture::FakeProcess* fake = nullptr;
  game_identity::AttachedGame game;
};

// One deviation from the passing manager. The change also receives the builder because class words
// depend on where the module lies, and the label becomes the test name, so it may hold only
// letters, digits and underscores.
struct CandidateCase {
  const char* what;
  std::function<void(StaffSpec&, const SaveBuilder&)> change;
  bool passes;
};

class Candidate : public ManagerSearchTest, public ::testing::WithParamInterface<CandidateCase> {};

// The change is applied before the record is laid out, and the candidate test is then called on
// the address directly, so no staff array is needed.
TEST_P(Candidate, Fm27Test) {
  StaffSpec spec = manager();
  GetParam().change(spec, save);
  const std::uint64_t address = add(spec);
  attach();
  const auto values = manager_test_values(game);
  ASSERT_TRUE(values);
  EXPECT_EQ(is_human_manager_candidate(game, *values, address), GetParam().passes);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Candidate,
    ::testing::Values(
        CandidateCase{"Manager", [](StaffSpec&, const SaveBuilder&) {}, true},
        CandidateCase{"BornIn1900",
                      [](StaffSpec& s, const SaveBuilder&) { s.dob = 1900u << 16 | 5u; }, false},
        CandidateCase{"BornInYear0", [](StaffSpec& s, const SaveBuilder&) { s.dob = 5; }, false},
        CandidateCase{"CaAbovePa",
                      [](StaffSpec& s, const SaveBuilder&) {
                        // Both numbers are within range on their own; only their order is wrong.
                        s.ca = 150;
                        s.pa = 140;
                      },
                      false},
        CandidateCase{"CaZero", [](StaffSpec& s, const SaveBuilder&) { s.ca = 0; }, false},
        CandidateCase{"PaOver200", [](StaffSpec& s, const SaveBuilder&) { s.pa = 201; }, false},
        CandidateCase{"CaEqualsPa200",
                      [](StaffSpec& s, const SaveBuilder&) {
                        // Checks both limits at once: 200 is still allowed, where PaOver200 shows
                        // 201 refused, and ca may equal pa.
                        s.ca = 200;
                        s.pa = 200;
                      },
                      true},
        CandidateCase{"HeadCoachLevelZero",
                      [](StaffSpec& s, const SaveBuilder&) { (*s.roles)[0] = 0; }, false},
        CandidateCase{"NoRoleRecord", [](StaffSpec& s, const SaveBuilder&) { s.roles.reset(); },
                      false},
        CandidateCase{"PlainStaffClass",
                      [](StaffSpec& s, const SaveBuilder& b) {
                        // Only the class word changes. The object keeps the human-manager layout
                        // and valid values, so the refusal can come from nothing but the class.
                        s.class_word = fixture::plain_staff_class(b);
                      },
                      false},
        CandidateCase{
            "ClassOutsideTheModule",
            [](StaffSpec& s, const SaveBuilder& b) { s.class_word = b.module_base() - 8; }, false},
        CandidateCase{"FirstNameRecordOnly",
                      [](StaffSpec& s, const SaveBuilder&) { s.name.reset(); }, true},
        CandidateCase{"NoNamePointer",
                      [](StaffSpec& s, const SaveBuilder&) {
                        // The last name is still set, which shows that it does not count: the test
                        // wants a full name or a first name record.
                        s.name.reset();
                        s.first_name.reset();
                      },
                      false}),
    [](const auto& test) { return std::string(test.param.what); });

class Fm26ManagerSearch : public ManagerSearchTest {
 protected:
  Fm26ManagerSearch() : ManagerSearchTest("FM26_STEAM") {}
};

// Without a human-manager class in the map the class only has to lie in the module and the birth
// date is not looked at; the manager is still read in the human-manager layout.
TEST_F(Fm26ManagerSearch, NoClassMarkerNoBirthCheck) {
  StaffSpec spec = manager();
  // The same year gets a manager refused in the FM27 case BornIn1900.
  spec.dob = 1900u << 16 | 1u;
  spec.club_name = "Clube Atlético";
  const std::uint64_t own = add(spec);
  staff_array({add(plain_staff()), own});
  attach();

  const auto profile = load_human_manager(game);
  ASSERT_TRUE(profile) << profile.error();
  EXPECT_EQ(profile->address, own);
  // The block differs by release: 848 bytes here against 832 in FM27, so moved fields lie 16 bytes
  // further on.
  EXPECT_EQ(profile->human_manager_block, 848u);
  EXPECT_EQ(profile->name, "Abel Ferreira");
  EXPECT_EQ(profile->club_name, "Clube Atlético");
  // The same object by address is read as a plain record: no class says otherwise.
  EXPECT_EQ(load_staff_profile(game, own, 3).value().human_manager_block, 0u);
}

TEST_F(ManagerSearchTest, ArrayErrors) {
  staff_array({});
  attach();
  EXPECT_EQ(find_human_managers(game, ManagerSearch::FirstHit).error(), "empty staff array");
  EXPECT_EQ(reads(), 2u);  // the array's two words, no element
  EXPECT_EQ(load_human_manager(game).error(), "empty staff array");

  // Zero words are a different failure from an empty array: they suggest a wrong address, so the
  // message names the location and both values.
  save.set_array_words(0x5703818, 0x5703820, 0, 0);
  attach();
  EXPECT_EQ(find_human_managers(game, ManagerSearch::UpToSix).error(),
            "bad pointer array at gp+0x5703818: data=0x0 end=0x0 (RVA moved by a game patch? run "
            "Tools/scan-arrays.sh)");
}

TEST_F(ManagerSearchTest, NoCandidate) {
  // The second call checks that load_human_manager passes the search's error text on unchanged.
  staff_array({add(plain_staff()), add(plain_staff())});
  attach();
  EXPECT_EQ(find_human_managers(game, ManagerSearch::FirstHit).error(),
            "no valid human manager found in ptr_staff");
  EXPECT_EQ(load_human_manager(game).error(), "no valid human manager found in ptr_staff");
}

// The user's manager is normally the last staff object: FirstHit tests it before any walk.
TEST_F(ManagerSearchTest, FirstHitTestsTheLastElementFirst) {
  const std::uint64_t own = add(manager());
  // The first element would pass as well, so a result holding only the last one proves that the
  // search stopped at its first hit.
  staff_array({add(manager("Other Manager")), add(plain_staff()), own});
  attach();
  const auto found = find_human_managers(game, ManagerSearch::FirstHit);
  ASSERT_TRUE(found) << found.error();
  EXPECT_EQ(*found, std::vector<std::uint64_t>{own});
  // Array words (2), last element, candidate bytes, plain record (class word, image), role record.
  EXPECT_EQ(reads(), 7u);
}

TEST_F(ManagerSearchTest, WalksFromTheEndAndStopsAtSix) {
  std::vector<std::uint64_t> staff;
  // Managers land on even indices 0 to 14 and plain staff on odd ones, so the last element, 15, is
  // no candidate and even FirstHit has to walk on to 14.
  for (int i = 0; i < 8; ++i) {
    staff.push_back(add(manager("Manager " + std::to_string(i))));
    staff.push_back(add(plain_staff()));
  }
  staff_array(staff);
  attach();

  const auto six = find_human_managers(game, ManagerSearch::UpToSix);
  ASSERT_TRUE(six) << six.error();
  // Counting down from 14, the sixth hit is index 4; the managers at 2 and 0 also qualify but lie
  // past the limit.
  const std::vector<std::uint64_t> expected = {staff[14], staff[12], staff[10],
                                               staff[8],  staff[6],  staff[4]};
  EXPECT_EQ(*six, expected);
  EXPECT_EQ(find_human_managers(game, ManagerSearch::FirstHit).value(),
            std::vector<std::uint64_t>{staff[14]});
}

// A slot that cannot be read is skipped; the last slot is read first and must be readable.
TEST_F(ManagerSearchTest, UnreadableSlots) {
  const std::uint64_t a = add(manager());
  const std::uint64_t b = add(manager());
  staff_array({a, b, add(plain_staff())});
  attach();
  // Slots are 8 bytes wide, so this blocks the pointer to b. The walk goes on and still reaches a
  // in slot 0.
  fake->fail_reads_at(array.begin + 8);
  EXPECT_EQ(find_human_managers(game, ManagerSearch::UpToSix).value(),
            std::vector<std::uint64_t>{a});
  fake->fail_reads_at(array.begin + 16);
  EXPECT_EQ(find_human_managers(game, ManagerSearch::UpToSix).error(),
            fmt::format("ReadProcessMemory at 0x{:X}: Bad address (0x0000000E)", array.begin + 16));
}

// Pointers whose bytes would pass the top of user space are refused without a read.
TEST_F(ManagerSearchTest, SpansPastTheTopAreNotRead) {
  StaffSpec high_role = manager();
  const StaffAddresses at = add_staff(save, layout(), high_role);
  // The role pointer sits at 0x1D0 in the plain layout and 832 bytes later in this object. Fifteen
  // bytes from 0x7FFFFFFFFFF8 would run past 0x800000000000.
  save.place_u64(at.record + 0x1D0 + 832, 0x7FFFFFFFFFF8);
  // The third pointer is itself too high: only 256 bytes remain above it, fewer than a 576-byte
  // record needs. The ordinary manager in slot 0 is the one hit expected.
  staff_array({add(manager()), at.record, 0x7FFFFFFFFF00});
  attach();
  std::vector<std::uint64_t> addresses;
  fake->before_read = [&](fixture::FakeProcess&, std::uint64_t, std::uint64_t address,
                          std::size_t) { addresses.push_back(address); };
  const auto found = find_human_managers(game, ManagerSearch::UpToSix);
  ASSERT_TRUE(found) << found.error();
  EXPECT_EQ(found->size(), 1u);
  // The bound lies below both high pointers, so a read attempted at either would be caught.
  for (const std::uint64_t address : addresses) EXPECT_LT(address, 0x7FFFFFFF0000u);
}

TEST_F(ManagerSearchTest, PrefersACandidateWithAClub) {
  StaffSpec with_club = manager("Com Clube");
  with_club.club_name = "Clube Atlético";
  const std::uint64_t employed = add(with_club);
  const std::uint64_t jobless = add(manager("Sem Clube"));
  // The candidate without a club is last and so is found first; picking the other one shows that a
  // club outweighs search order.
  staff_array({employed, add(plain_staff()), jobless});
  attach();

  const auto profile = load_human_manager(game);
  ASSERT_TRUE(profile) << profile.error();
  EXPECT_EQ(profile->address, employed);
  EXPECT_EQ(profile->index, 0u);
  EXPECT_EQ(profile->human_manager_block, 832u);
  // The full name was "Com Clube", but first and last name take precedence over it.
  EXPECT_EQ(profile->name, "Abel Ferreira");
  EXPECT_EQ(profile->club_name, "Clube Atlético");
  EXPECT_TRUE(profile->club_address);
}

TEST_F(ManagerSearchTest, WithoutAnyClubTheFirstCandidateIsKept) {
  const std::uint64_t older = add(manager());
  const std::uint64_t last = add(manager());
  staff_array({older, last});
  attach();
  const auto profile = load_human_manager(game);
  ASSERT_TRUE(profile) << profile.error();
  // The walk starts at the end, so the first candidate found is the last array element.
  EXPECT_EQ(profile->address, last);
  EXPECT_FALSE(profile->club_address);
}

// The own manager's record is read with the full block whatever its class word says.
TEST_F(ManagerSearchTest, BuildStaffProfileAlwaysUsesTheBlock) {
  StaffSpec spec = manager();
  spec.class_word = fixture::plain_staff_class(save);
  const StaffAddresses at = add_staff(save, layout(), spec);
  attach();
  const auto built = build_staff_profile(game, at.record);
  ASSERT_TRUE(built) << built.error();
  EXPECT_EQ(built->index, 0u);
  EXPECT_EQ(built->human_manager_block, 832u);
  EXPECT_EQ(built->name, "Abel Ferreira");
  EXPECT_EQ(built->role_address, at.role);

  // The record and its block are one read of 576 + 832 = 1408 bytes. A hole at offset 1000 lies
  // beyond the plain size, yet it fails the whole build instead of giving a partial profile.
  fake->unmap(at.record + 1000, 8);
  EXPECT_EQ(build_staff_profile(game, at.record).error(),
            fmt::format("ReadProcessMemory at 0x{:X}: short read (1000/1408)", at.record));
}

}  // namespace
}  // namespace velquor::staff
