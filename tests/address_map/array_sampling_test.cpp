// The sampling tests of candidate arrays: players, staff and clubs, the per-location cache and
// the derived pointer pairs.

#include "address_map/array_sampling.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/sample.hpp"
#include "fixture/fake_process.hpp"
#include "address_map/scan_save.hpp"
#include "club/club_loader.hpp"
#include "staff/staff_loader.hpp"

namespace velquor::address_map {
namespace {

using fixture::FakeProcessApi;
using fixture::scan::ScanSave;
using game_identity::GameRelease;
using Strings = std::vector<std::string>;

constexpr std::uint64_t kBase = fixture::kDefaultModuleBase;

// Builds a generated save on which the tests work in a fixed order: they add arrays and change
// records through `save.builder`, call `attach()`, and from then on change the fake game only
// through `process()`.
class SamplingTest : public ::testing::Test {
 protected:
  SamplingTest() {
    fixture::scan::ScanSaveSpec spec = fixture::scan::patched_spec(GameRelease::Fm27);
    spec.player_coach_every = 0;
    spec.human_manager = false;
    // Enough for the three separate batches of 64 clubs, 192 in total, that
    // `NinetyPerCentOfTheSamplesMustPass` uses up.
    spec.clubs = 200;
    save = fixture::scan::build_scan_save(spec);
  }

  // A heap array of these elements, as a candidate at a made-up location.
  ArrayCandidate candidate_of(const std::vector<std::uint64_t>& elements,
                              std::uint64_t location = 0x1C0000) {
    // The location is where the pointer pair is said to lie and is not written to memory here; the
    // array itself is real and starts at `array.begin`.
    const fixture::ArraySpan array = save.builder->add_pointer_array(elements);
    return ArrayCandidate{location, array.begin, elements.size()};
  }

  std::vector<std::uint64_t> first(const std::vector<std::uint64_t>& objects, std::size_t n) {
    // `n` must not exceed the number of objects, as the range is not checked.
    return std::vector<std::uint64_t>(objects.begin(), objects.begin() + static_cast<long>(n));
  }

  void attach() { game = fixture::scan::attach_fake_scan(api, save); }
  fixture::FakeProcess& process() { return api.process(4242); }

  ScanSave save;
  FakeProcessApi api;
  game_identity::AttachedGame game;
  Notes notes;
};

// Checks which elements are read as well as the verdict, by watching the reads of the fake
// process.
TEST_F(SamplingTest, PlayersCandidateSamplesSixtyFourSpreadElements) {
  attach();
  const ArrayCandidate humans{0x200000, save.humans.begin, 1000};
  std::set<std::uint64_t> slots;
  process().before_read = [&](fixture::FakeProcess&, std::uint64_t, std::uint64_t address,
                              std::size_t length) {
    // Only 8-byte reads inside the 1000 * 8 = 8000 bytes of the array count, so reads of the
    // player objects themselves are left out. An address 120 bytes in is slot 15.
    if (length == 8 && address >= humans.begin && address < humans.begin + 8000) {
      slots.insert((address - humans.begin) / 8);
    }
  };
  EXPECT_TRUE(check_players_candidate(game, humans, notes));
  EXPECT_EQ(notes, (Strings{"players gp+0x200000: 64/64 valid, 1000 entries (pass)"}));
  const std::vector<std::uint64_t> expected = sample_positions(1000, 64);
  // Comparing sets shows that no expected slot is missed and no other one is touched; the order of
  // the reads is not tested.
  EXPECT_EQ(slots, std::set<std::uint64_t>(expected.begin(), expected.end()));
  // An even spread over both ends, rounded down: 1 * 999 / 63 = 15, 2 * 999 / 63 = 31 and 63 * 999
  // / 63 = 999. This pins the positions without relying on `sample_positions`, which the line
  // above uses.
  EXPECT_TRUE(slots.contains(15) && slots.contains(31) && slots.contains(999));
}

// Ninety per cent of 64 is 57.6, so 58 valid samples pass and 57 fail. The three kinds of array
// must agree on that limit. Each array has exactly 64 elements, so each broken one is certain to
// be sampled.
TEST_F(SamplingTest, NinetyPerCentOfTheSamplesMustPass) {
  struct Case {
    std::size_t broken;
    std::string note;
    bool passes;
  };
  const Case cases[] = {
      {6, "58/64 valid, 64 entries (pass)", true},
      {7, "57/64 valid, 64 entries (fail)", false},
      {64, "0/64 valid, 64 entries (fail)", false},
  };
  std::vector<ArrayCandidate> players;
  std::vector<ArrayCandidate> staff;
  std::vector<ArrayCandidate> clubs;
  for (const Case& c : cases) {
    // Broken elements: null pointers for players and staff, unnamed clubs for clubs.
    std::vector<std::uint64_t> p = first(save.human_objects, 64);
    std::vector<std::uint64_t> s = first(save.staff_objects, 64);
    std::vector<std::uint64_t> k = first(save.club_objects, 64);
    for (std::size_t i = 0; i < c.broken; ++i) {
      // Spreads the broken slots over the array: for 6 they are 0, 10, 21, 32, 42 and 53, and for
      // 64 each slot is hit once. The slots stay distinct as long as `broken` is at most 64.
      p[i * 64 / c.broken] = 0;
      s[i * 64 / c.broken] = 0;
      // A club is broken in its own record, where one name pointer leads to blanks and the other
      // is null. The change shows in any array that holds the club, so a batch cannot be shared
      // between cases.
      save.builder->place_u64(k[i] + 0xC0, save.builder->add_game_string(" \t "))
          .place_u64(k[i] + 0xC8, 0);
    }
    // The locations differ per case, 0x1C0000, 0x1C0100 and 0x1C0200 for players. The samplers
    // cache by location, so a repeated one would return the first case's verdict.
    players.push_back(candidate_of(p, 0x1C0000 + 0x100 * players.size()));
    staff.push_back(candidate_of(s, 0x1D0000 + 0x100 * staff.size()));
    clubs.push_back(candidate_of(std::vector<std::uint64_t>(k.begin(), k.end()),
                                 0x1E0000 + 0x100 * clubs.size()));
    // The next case takes other clubs.
    save.club_objects.erase(save.club_objects.begin(), save.club_objects.begin() + 64);
  }
  attach();
  // One sampler per kind serves the three cases, which works only because their locations differ.
  ArraySampler staff_sampler(SampledKind::Staff);
  ArraySampler clubs_sampler(SampledKind::Clubs);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].broken);
    notes.clear();
    EXPECT_EQ(check_players_candidate(game, players[i], notes), cases[i].passes);
    EXPECT_EQ(check_array_candidate(staff_sampler, game, staff[i], notes).passed, cases[i].passes);
    EXPECT_EQ(check_array_candidate(clubs_sampler, game, clubs[i], notes).passed, cases[i].passes);
    // The one list also fixes the order of the notes: players, staff, clubs, with one note for
    // each check.
    EXPECT_EQ(notes, (Strings{
                         fmt::format("players gp+0x{:X}: {}", players[i].location, cases[i].note),
                         fmt::format("staff gp+0x{:X}: {}", staff[i].location, cases[i].note),
                         fmt::format("clubs gp+0x{:X}: {}", clubs[i].location, cases[i].note),
                     }));
  }
}

// An array shorter than 64 is sampled whole, hence 40/40, while 200 elements still give 64
// samples.
TEST_F(SamplingTest, StaffSampleCountsAndSharedUids) {
  std::vector<std::uint64_t> twins = first(save.staff_objects, 64);
  // Both copies are refused, not just the second, which leaves 62 of 64. That is still above the
  // limit of 57.6, so the array passes.
  twins[10] = twins[20];  // the same staff member twice: both fail
  const ArrayCandidate forty = candidate_of(first(save.staff_objects, 40), 0x1C0000);
  const ArrayCandidate two_hundred = candidate_of(first(save.staff_objects, 200), 0x1C0100);
  const ArrayCandidate same_uid = candidate_of(twins, 0x1C0200);
  attach();
  ArraySampler sampler(SampledKind::Staff);
  EXPECT_TRUE(check_array_candidate(sampler, game, forty, notes).passed);
  EXPECT_TRUE(check_array_candidate(sampler, game, two_hundred, notes).passed);
  EXPECT_TRUE(check_array_candidate(sampler, game, same_uid, notes).passed);
  EXPECT_EQ(notes, (Strings{
                       "staff gp+0x1C0000: 40/40 valid, 40 entries (pass)",
                       "staff gp+0x1C0100: 64/64 valid, 200 entries (pass)",
                       "staff gp+0x1C0200: 62/64 valid, 64 entries (pass)",
                   }));
}

// The first verdict for a location is final for that sampler, whichever of the two check functions
// asks later.
TEST_F(SamplingTest, AVerdictIsSampledOncePerLocation) {
  const ArrayCandidate staff = candidate_of(first(save.staff_objects, 100));
  attach();
  ArraySampler sampler(SampledKind::Staff);
  const ArrayVerdict verdict = check_array_candidate(sampler, game, staff, notes);
  EXPECT_EQ(verdict, (ArrayVerdict{true, staff.location, staff.begin, 100}));
  // Taken after the first check; an equal count at the end proves that the later calls touched no
  // game memory.
  const std::uint64_t reads = process().reads_served();
  // Asked again, even with other words: the cached verdict, no note, no read.
  EXPECT_EQ(check_array_candidate(sampler, game, ArrayCandidate{staff.location, 0x10, 5}, notes),
            verdict);
  // The derived-pair check looks in the same cache, so it returns the stored verdict without
  // reading the pair at this location.
  EXPECT_EQ(check_derived_pair(sampler, game, true, staff.location, notes), verdict);
  EXPECT_EQ(process().reads_served(), reads);
  EXPECT_EQ(notes.size(), 1u);
}

// Separates two ways of not passing: a pair that cannot be derived leaves no trace, while one that
// was tried and found bad is noted and cached as a failure.
TEST_F(SamplingTest, DerivedPairs) {
  // Words of 99 elements at a derived location inside the module's data.
  save.builder->set_array_words(0x1C0000, 0x1C0008, save.staff.begin, save.staff.begin + 99 * 8);
  attach();
  ArraySampler sampler(SampledKind::Staff);
  // Not derivable: nothing noted, nothing cached.
  EXPECT_EQ(check_derived_pair(sampler, game, false, 0x200048, notes), ArrayVerdict{});
  EXPECT_TRUE(notes.empty());
  // The empty cache matters at the end of the test, where the same location 0x200048 is derivable
  // and must be sampled afresh.
  EXPECT_TRUE(sampler.cache.empty());

  // Three bad pairs: one spans only 99 elements; one starts 4 bytes before the good pair at
  // 0x200048, so its words straddle the real ones; and one has its second word at 0x80000000, far
  // from the arrays.
  for (std::uint64_t location : {0x1C0000ull, 0x200044ull, 0x7FFFFFF8ull}) {
    SCOPED_TRACE(location);
    notes.clear();
    const ArrayVerdict failed = check_derived_pair(sampler, game, true, location, notes);
    EXPECT_FALSE(failed.passed);
    EXPECT_EQ(notes,
              (Strings{fmt::format("staff gp+0x{:X}: invalid or unreadable derived pointer pair",
                                   location)}));
    // A standalone test of the same location later returns the cached failure.
    notes.clear();
    // The candidate's own words are good, the staff array with its 1000 elements, so only the
    // cached failure can make this false.
    EXPECT_FALSE(check_array_candidate(sampler, game,
                                       ArrayCandidate{location, save.staff.begin, 1000}, notes)
                     .passed);
    EXPECT_TRUE(notes.empty());
  }

  notes.clear();
  // The location refused as not derivable above now passes, which shows that the refusal was not
  // remembered.
  const ArrayVerdict staff = check_derived_pair(sampler, game, true, 0x200048, notes);
  EXPECT_EQ(staff, (ArrayVerdict{true, 0x200048, save.staff.begin, 1000}));
  EXPECT_EQ(notes, (Strings{"staff gp+0x200048: 64/64 valid, 1000 entries (pass)"}));
}

// `sample_staff` asks for more room than `read_staff_record`: 576 + 832 = 1408 bytes after the
// address, of which only 1000 are left at `top`.
TEST_F(SamplingTest, StaffSampleNeedsRoomForAHumanManagerBlock) {
  attach();
  const Bytes record = save.builder->peek(save.staff_objects[0], 576);
  // The record alone fits below the top of user space; with the 832-byte block it would not.
  const std::uint64_t top = 0x7FFFFFFFFFFF - 1000;
  // 65,535 bytes below the top, so the longer span fits easily.
  const std::uint64_t roomy = 0x7FFFFFFF0000;
  // The same bytes go to both places, so the address is the only thing that can make the results
  // differ.
  process().put(top, record).put(roomy, record);
  // Proves that the record itself is readable at `top`; without this the refusal below could come
  // from a bad record.
  ASSERT_TRUE(staff::read_staff_record(game, top, 0).has_value());
  EXPECT_FALSE(sample_staff(game, top, 0).has_value());
  const auto sample = sample_staff(game, roomy, 0);
  ASSERT_TRUE(sample.has_value());
  EXPECT_EQ(sample->name, "Rui Costa");
  EXPECT_EQ(sample->uid, 100'000u);
  EXPECT_EQ(sample->birth_year, 1975u);
}

TEST_F(SamplingTest, AClubWhoseRecordRunsPastUserSpaceFailsItsSample) {
  // One element is a copy of a good club placed so that the last byte the club reader reads is
  // the first past the top of user space: the club loader alone takes it, the element's span not.
  // (The player and staff readers check their own spans.)
  const fields::ReleaseSchema& schema = save.builder->build().schema();
  // The read ends exactly at 0x800000000000, so its last byte is 0x7FFFFFFFFFFF.
  const std::uint64_t club_at = 0x800000000000 - schema.club_read_size;
  // 63 good clubs and the misplaced one make 64, so the whole array is sampled and the misplaced
  // one costs exactly one sample.
  std::vector<std::uint64_t> clubs = first(save.club_objects, 63);
  clubs.push_back(club_at);
  const ArrayCandidate club_array = candidate_of(clubs, 0x1C0100);
  attach();
  // Placed after `attach()`, straight into the fake process, because this address lies outside
  // what the builder hands out. The copied club is the 64th, which the array does not otherwise
  // hold.
  process().put(club_at, save.builder->peek(save.club_objects[63], schema.club_read_size));
  // The loader accepts the club at this address, so the one miss in the note below must come from
  // the span check.
  ASSERT_TRUE(club::load_club_profile(game, club_at, 63).has_value());

  ArraySampler clubs_sampler(SampledKind::Clubs);
  EXPECT_TRUE(check_array_candidate(clubs_sampler, game, club_array, notes).passed);
  EXPECT_EQ(notes, (Strings{"clubs gp+0x1C0100: 63/64 valid, 64 entries (pass)"}));
}

// Checks the values a sample carries, not only that there is one, and that an address without a
// player gives none.
TEST_F(SamplingTest, PlayerSample) {
  attach();
  const auto sample = sample_player(game, save.human_objects[4], 4);
  ASSERT_TRUE(sample.has_value());
  EXPECT_EQ(sample->identity, (IdentitySample{"Ana Silva", 5u, 1994u}));
  EXPECT_EQ(sample->ca, 120u);
  EXPECT_EQ(sample->pa, 150u);
  EXPECT_FALSE(sample_player(game, 0x10000, 0).has_value());
}

}  // namespace
}  // namespace velquor::address_map
