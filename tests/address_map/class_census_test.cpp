// The class census: the full finance class of the clubs and the player-coach and human-manager
// classes of the persons.

#include "address_map/class_census.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <bit>

#include <set>
#include <string>
#include <vector>

#include "core/sample.hpp"
#include "fixture/fake_process.hpp"
#include "fixture/staff_club_builder.hpp"
#include "address_map/scan_save.hpp"

namespace velquor::address_map {
namespace {

using fields::ValueKind;
using fixture::FakeProcessApi;
using fixture::scan::ScanSave;
using game_identity::GameRelease;
using Strings = std::vector<std::string>;

// FM27 offsets stated for these tests.
constexpr std::uint64_t kClubFinance = 0x150;  // finance pointer in a club record
constexpr std::uint64_t kBalance = 0xC;        // c_balance in a finance object
constexpr std::uint64_t kCoachInsert = 648;    // where a player-coach's block starts
constexpr std::uint64_t kStaffBlock = 832;     // a human manager's block
constexpr std::uint64_t kStaffId = 0x10C;
constexpr std::uint64_t kStaffFirst = 0x150;
constexpr std::uint64_t kStaffLast = 0x158;
constexpr std::uint64_t kStaffDob = 0x188;
constexpr std::uint64_t kPlayerCoachRva = 0x210008;
constexpr std::uint64_t kHumanManagerRva = 0x210010;
constexpr std::uint64_t kFullFinanceRva = 0x14F0;

// The bit pattern of a float as it would stand in a money field, not its value converted to an
// integer.
std::uint32_t bits_of(float f) { return std::bit_cast<std::uint32_t>(f); }

// A money word has to survive several tests, and the cases sit on both sides of each limit.
// Integers must lie within plus or minus 2,000,000,000 and must not look like a game date or a
// float; ticket prices are read as floats from 0 to 10,000, both included.
TEST(MoneyWord, Plausibility) {
  struct Case {
    std::uint32_t word;
    ValueKind kind;
    bool plausible;
  };
  // Some words are refused though their integer value is in range: the date of 2024 is 132,644,880
  // as a number, 1.0f is 1,065,353,216 and -256.0f is -1,015,021,568. In the opposite direction,
  // 0x80000000 is -2,147,483,648 and fails by range alone. A raw byte is not a money field, so
  // even 5 is refused.
  const Case cases[] = {
      {0, ValueKind::U32, true},
      {(2024u << 16) | 16u, ValueKind::U32, false},  // a game date
      {(2024u << 16) | 366u, ValueKind::U16, true},  // day bits past a year
      {(1989u << 16) | 16u, ValueKind::U32, true},
      {2'000'000'000u, ValueKind::U32, true},
      {2'000'000'001u, ValueKind::U32, false},
      {static_cast<std::uint32_t>(-2'000'000'000), ValueKind::U32, true},
      {0x80000000u, ValueKind::U32, false},
      {bits_of(1.0f), ValueKind::U32, false},          // 0x3F800000: a float
      {bits_of(1.0f) | 0x100u, ValueKind::U32, true},  // the same with bit 8 set
      {bits_of(0.005f) & ~0xFF0u, ValueKind::U32, true},
      {bits_of(-256.0f), ValueKind::U16, false},
      {bits_of(10'000.0f), ValueKind::TicketPrice, true},
      {bits_of(0.0f), ValueKind::TicketPrice, true},
      {bits_of(-0.5f), ValueKind::TicketPrice, false},
      {bits_of(10'000.5f), ValueKind::TicketPrice, false},
      {0x7FC00000u, ValueKind::TicketPrice, false},  // NaN
      {5, ValueKind::RawByte, false},
  };
  for (const Case& c : cases) {
    // Names the word and kind on a failure, since the cases have no names of their own.
    SCOPED_TRACE(fmt::format("0x{:08X} kind {}", c.word, static_cast<int>(c.kind)));
    EXPECT_EQ(money_word_plausible(c.word, c.kind), c.plausible);
  }
}

// A small save whose counts appear in the expected notes: 200 players, 40 staff and 40 clubs, of
// which the first 10 have the reduced finance class and the other 30 the full one. Tests add to
// the builder first, then call `attach()`, then `scan_map()`.
class CensusTest : public ::testing::Test {
 protected:
  CensusTest() {
    fixture::scan::ScanSaveSpec spec = fixture::scan::patched_spec(GameRelease::Fm27);
    spec.humans = 200;
    spec.player_coach_every = 0;
    spec.staff = 40;
    spec.human_manager = false;
    spec.clubs = 40;
    spec.reduced_clubs = 10;
    save = fixture::scan::build_scan_save(spec);
  }

  fixture::SaveBuilder& b() { return *save.builder; }
  // Follows the club's finance pointer in the builder's memory, not in the fake process, so it
  // works before `attach()`.
  std::uint64_t finance_of(std::uint64_t club) {
    return load_le_unchecked<std::uint64_t>(b().peek(club + kClubFinance, 8).data());
  }
  // Clubs [from, from + n) of the save; the first ten hold a reduced finance object.
  fixture::ArraySpan clubs(std::size_t from, std::size_t n) {
    return b().add_pointer_array(
        std::vector<std::uint64_t>(save.club_objects.begin() + static_cast<long>(from),
                                   save.club_objects.begin() + static_cast<long>(from + n)));
  }
  // Puts the word of a game date into the balance. One such field is enough to make the whole club
  // count as implausible, as the 9 of 10 in the tests shows.
  void make_implausible(std::uint64_t club) {
    b().place_le<std::uint32_t>(finance_of(club) + kBalance, (2026u << 16) | 16u);
  }
  void attach() { game = fixture::scan::attach_fake_scan(api, save); }

  // The census runs with the scan's map: arrays installed, classes at 0.
  void scan_map() {
    // Must follow `attach()`, which assigns `game` anew. With the known classes cleared, a search
    // can succeed only by what it finds in memory.
    game.build.addresses.full_finance_vtable_rva = 0;
    game.build.addresses.player_coach_vtable_rva = 0;
    game.build.addresses.human_manager_vtable_rva = 0;
  }

  ScanSave save;
  FakeProcessApi api;
  game_identity::AttachedGame game;
  Notes notes;
};

// Nine of ten clubs is exactly 90 per cent and passes; eight of nine is 88.9 per cent and fails.
TEST_F(CensusTest, FinanceClassNeedsNinetyPerCent) {
  // Ten full clubs with one implausible, nine with one implausible.
  const fixture::ArraySpan ten = clubs(10, 10);
  // Clubs 20 to 28, apart from clubs 10 to 19 above, so that each array holds just the one club
  // spoiled for it. Both lie past the ten reduced clubs, which is why the census counts one class.
  const fixture::ArraySpan nine = clubs(20, 9);
  make_implausible(save.club_objects[10]);
  make_implausible(save.club_objects[20]);
  attach();
  scan_map();
  EXPECT_EQ(find_finance_class(game, ten.begin, 10, notes), kFullFinanceRva);
  // The last note looks for a class at 0x14F0 - 0x4D0 = 0x1020, which is that of the reduced
  // clubs. None is in this array, so it says false.
  EXPECT_EQ(notes, (Strings{
                       "finance census: 1 classes, 6 mapped money fields",
                       "finance gp+0x14F0: 9/10 clubs with plausible money fields",
                       "finance: another sampled class 0x4D0 below full class: false",
                   }));
  // Cleared so that the second list shows what the failing search wrote: it stops after the
  // counts, without the line about the class below.
  notes.clear();
  EXPECT_EQ(find_finance_class(game, nine.begin, 9, notes).error(), "no qualifying candidate");
  EXPECT_EQ(notes, (Strings{
                       "finance census: 1 classes, 6 mapped money fields",
                       "finance gp+0x14F0: 8/9 clubs with plausible money fields",
                   }));
}

// The verdict depends on the sample: the same reduced object is harmless among 40 clubs and makes
// the result ambiguous between two.
TEST_F(CensusTest, TwoQualifyingFinanceClassesFail) {
  // One reduced object with plain amounts: its class has 1 plausible club of 10 among all clubs,
  // but qualifies as much as the full class among these two.
  const std::uint64_t reduced = finance_of(save.club_objects[0]);
  // Zeroes the 2,216 bytes after the first 8, which stay because they hold the class pointer. Zero
  // is a plausible amount, so this one reduced club now passes the money test.
  b().place(reduced + 8, Bytes(2224 - 8, 0));
  const fixture::ArraySpan all = clubs(0, 40);
  // One club of each class, the changed reduced one and a full one. Each class reaches 1 of 1, so
  // both qualify and neither may be chosen.
  const fixture::ArraySpan pair = b().add_pointer_array(
      std::vector<std::uint64_t>{save.club_objects[0], save.club_objects[30]});
  attach();
  scan_map();
  // Over the whole array the reduced class has 1 plausible club of 10, far below 90 per cent, so
  // only the full class with 30 of 30 is left.
  EXPECT_EQ(find_finance_class(game, all.begin, 40, notes), kFullFinanceRva);
  EXPECT_EQ(notes, (Strings{
                       "finance census: 2 classes, 6 mapped money fields",
                       "finance gp+0x1020: 1/10 clubs with plausible money fields",
                       "finance gp+0x14F0: 30/30 clubs with plausible money fields",
                       "finance: another sampled class 0x4D0 below full class: true",
                   }));
  notes.clear();
  EXPECT_EQ(find_finance_class(game, pair.begin, 2, notes).error(), "multiple qualifying RVAs");
  EXPECT_EQ(notes, (Strings{
                       "finance census: 2 classes, 6 mapped money fields",
                       "finance gp+0x1020: 1/1 clubs with plausible money fields",
                       "finance gp+0x14F0: 1/1 clubs with plausible money fields",
                   }));
}

// The search looks for another class 0x4D0 below the one it found. Here the class is at 0x4C0, so
// that place would lie below zero and an unsigned subtraction would wrap; the note must simply say
// false.
TEST_F(CensusTest, FinanceClassBelowTheDistanceIsNeverLookedUp) {
  fixture::scan::ScanSaveSpec spec = fixture::scan::patched_spec(GameRelease::Fm27);
  spec.humans = 10;
  spec.staff = 10;
  spec.clubs = 12;
  spec.reduced_clubs = 0;
  spec.map.full_finance_vtable_rva = 0x4C0;
  // Replaces the fixture's save, so it has to be done before `attach()`.
  save = fixture::scan::build_scan_save(spec);
  attach();
  scan_map();
  EXPECT_EQ(find_finance_class(game, save.clubs.begin, 12, notes), 0x4C0u);
  EXPECT_EQ(notes.back(), "finance: another sampled class 0x4D0 below full class: false");
}

// Without money fields there is nothing to judge a class by, so the search ends before it samples
// a club.
TEST_F(CensusTest, NoMoneyFieldsFailsAtOnce) {
  attach();
  scan_map();
  fields::ReleaseSchema schema = fields::fm27_schema();
  // Empties the club fields in a copy of the schema, leaving the shared FM27 one as it was for the
  // other tests.
  schema.club_fields = {};
  const game_identity::RecordedBuild custom{
      "CUSTOM", {}, 0, &schema, GameRelease::Fm27, game_identity::Storefront::Steam};
  // The build only points to `custom`, which in turn points to `schema`, so both locals must stay
  // alive during the search.
  game.build.recorded = &custom;
  // Compared after the search: an equal count proves that the error came before any read of game
  // memory.
  const std::uint64_t reads = api.process(4242).reads_served();
  EXPECT_EQ(find_finance_class(game, save.clubs.begin, 40, notes).error(),
            "no mapped finance money fields");
  EXPECT_TRUE(notes.empty());
  EXPECT_EQ(api.process(4242).reads_served(), reads);
}

// A player-coach object; with `plain_identity` its block holds, at the plain offsets of the
// identity fields, a valid identity too, so it also reads as a player unshifted.
std::uint64_t add_coach(fixture::SaveBuilder& b, std::uint32_t uid, bool plain_identity) {
  // Offsets in a plain player record. In a player-coach the fields from 648 on move back by the
  // size of the inserted block, so the same offsets then fall inside the block.
  const auto p = fixture::scan::player_offsets(GameRelease::Fm27);
  const std::uint64_t name = b.add_name_record("Zeca");
  fixture::Record record(p.record_size);
  record.u32(p.uid, uid)
      .u32(p.dob, (1980u << 16) | 3u)
      .u16(p.ca, 100)
      .u16(p.pa, 120)
      .ptr(p.first_name, name)
      .ptr(p.last_name, name);
  // The 248 bytes inserted at `kCoachInsert`. Left at zero, they hold no identity at the plain
  // offsets, so the object reads as a player only when the shift is applied.
  Bytes block(248, 0);
  if (plain_identity) {
    // A field at plain offset x lies at x - 648 in the block, which requires x to be at least 648
    // and the field to end within the 248 bytes. The identifier and the birth year differ from the
    // real ones, so the two identities cannot be confused.
    store_le<std::uint32_t>(&block[p.uid - kCoachInsert], uid + 90'000);
    store_le<std::uint32_t>(&block[p.dob - kCoachInsert], (1981u << 16) | 3u);
    store_le<std::uint64_t>(&block[p.first_name - kCoachInsert], name);
    store_le<std::uint64_t>(&block[p.last_name - kCoachInsert], name);
  }
  return b.add_player(fixture::PlayerObject{record, true, block, std::nullopt});
}

// A player-coach class must read as players with the shift, and hardly ever without it: at most a
// tenth of its samples, rounded down. Of 20 that allows 2, so the first case passes and the
// second, with 3, fails.
TEST_F(CensusTest, PlayerCoachClass) {
  struct Case {
    std::uint32_t coaches;
    std::size_t readable_unshifted;
    Strings notes;
    std::string expected;  // the RVA or the error
  };
  const Case cases[] = {
      {20, 2,
       {"player-coach census: 3 classes across 221 sampled objects with module vtables",
        "player-coach gp+0x1040: 200 samples, dominant or fewer than two",
        "player-coach gp+0x1060: 1 samples, dominant or fewer than two",
        "player-coach gp+0x210008: 20/20 valid shifted, 2/20 unshifted"},
       "0x210008"},
      {20, 3,
       {"player-coach census: 3 classes across 221 sampled objects with module vtables",
        "player-coach gp+0x1040: 200 samples, dominant or fewer than two",
        "player-coach gp+0x1060: 1 samples, dominant or fewer than two",
        "player-coach gp+0x210008: 3/20 valid unshifted, exceeds limit"},
       "no qualifying candidate"},
      // A tenth of 29, rounded down, is 2: a limit of 29 / 9 or one rounded up would be 3.
      {29, 3,
       {"player-coach census: 3 classes across 230 sampled objects with module vtables",
        "player-coach gp+0x1040: 200 samples, dominant or fewer than two",
        "player-coach gp+0x1060: 1 samples, dominant or fewer than two",
        "player-coach gp+0x210008: 3/29 valid unshifted, exceeds limit"},
       "no qualifying candidate"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(fmt::format("{} of {}", c.readable_unshifted, c.coaches));
    // A fresh copy for each case, so the coaches of one case do not count in the next. The totals
    // follow: 200 players, the coaches and one odd object make 221 or 230.
    std::vector<std::uint64_t> humans = save.human_objects;
    for (std::uint32_t i = 0; i < c.coaches; ++i) {
      // The first `readable_unshifted` coaches get the second identity. Identifiers run from 9,000
      // and those in the blocks from 99,000, so none repeats within an array.
      humans.push_back(add_coach(b(), 9'000 + i, i < c.readable_unshifted));
    }
    // One object of a class of its own.
    Bytes odd = b().peek(save.human_objects[0], 992);
    // The first 8 bytes of an object point to its class. A copy of a player with another class
    // pointer forms a class with a single sample, which the search passes over as fewer than two.
    store_le<std::uint64_t>(odd.data(), fixture::kDefaultModuleBase + 0x1060);
    humans.push_back(b().add(odd));
    const fixture::ArraySpan array = b().add_pointer_array(humans);
    // A new fake process for each case, attached after the builder has received that case's
    // objects.
    FakeProcessApi fake;
    game_identity::AttachedGame g = fixture::scan::attach_fake_scan(fake, save);
    g.build.addresses.player_coach_vtable_rva = 0;
    g.build.addresses.human_manager_vtable_rva = 0;
    notes.clear();
    const auto found =
        find_person_class(g, array.begin, humans.size(), PersonClassKind::PlayerCoach, notes);
    // Brings the found address and the error text into one string, so that a case needs a single
    // expected value for success and failure.
    EXPECT_EQ(found ? fmt::format("0x{:X}", *found) : found.error(), c.expected);
    EXPECT_EQ(notes, c.notes);
    // The search returns its result and must leave the map as it was given; storing the class is
    // not its task.
    EXPECT_EQ(g.build.addresses.player_coach_vtable_rva, 0u);
    EXPECT_EQ(g.build.addresses.human_manager_vtable_rva, 0u);
  }
}

// A human manager; `plain` also writes a valid identity at the plain places of its moved fields,
// `old` gives it a birth year that fails the identity test.
std::uint64_t add_manager(fixture::SaveBuilder& b, std::uint32_t uid, bool plain, bool old) {
  // The manager is built from a normal staff record and `add_staff` places its fields where a
  // human manager has them. The year 1800 goes into the real birth date, so such a manager fails
  // even when read with the shift.
  const fixture::StaffLayout layout = fixture::fm27_staff_layout();
  fixture::StaffSpec s;
  s.record = fixture::Record(layout.record_size).u32(kStaffId, uid);
  s.first_name = "Leo";
  s.last_name = "Reis";
  s.human_manager = true;
  if (old) s.dob = (1800u << 16) | 1u;
  const fixture::StaffAddresses placed = fixture::add_staff(b, layout, s);
  if (plain) {
    // Written after the object is placed, over bytes at the plain offsets. The identifier is one
    // higher than the real one, while the name pointers lead to the same name records, so this is
    // a complete second identity.
    b.place_le<std::uint32_t>(placed.record + kStaffId, uid + 1);
    b.place_u64(placed.record + kStaffFirst, placed.first_name)
        .place_u64(placed.record + kStaffLast, placed.last_name);
    b.place_le<std::uint32_t>(placed.record + kStaffDob, (1970u << 16) | 1u);
  }
  return placed.record;
}

// Differs from the player-coach search in two ways: one object is enough to be judged, and 19 of
// 20 valid with the shift, or 95 per cent, is still refused. A tenth of one sample rounds down to
// 0, so a single manager that reads unshifted exceeds the limit.
TEST_F(CensusTest, HumanManagerClass) {
  struct Case {
    std::string name;
    std::size_t managers;
    bool plain;
    bool one_old;
    std::string last_note;
    std::string expected;
  };
  const Case cases[] = {
      {"one manager", 1, false, false,
       "human-manager gp+0x210010: 1/1 valid shifted, 0/1 unshifted", "0x210010"},
      {"readable unshifted", 1, true, false,
       "human-manager gp+0x210010: 1/1 valid unshifted, exceeds limit", "no qualifying candidate"},
      {"one of twenty fails shifted", 20, false, true,
       "human-manager gp+0x210010: 19/20 valid shifted, 0/20 unshifted", "no qualifying candidate"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Ten plain staff form the second class of the census. They read correctly without the shift,
    // so that class is turned down in each case.
    std::vector<std::uint64_t> staff(save.staff_objects.begin(), save.staff_objects.begin() + 10);
    for (std::uint32_t i = 0; i < c.managers; ++i) {
      // In the case with an old manager only the eighth of the twenty gets the impossible birth
      // year.
      staff.push_back(add_manager(b(), 800'000 + i, c.plain, c.one_old && i == 7));
    }
    const fixture::ArraySpan array = b().add_pointer_array(staff);
    FakeProcessApi fake;
    game_identity::AttachedGame g = fixture::scan::attach_fake_scan(fake, save);
    g.build.addresses.player_coach_vtable_rva = 0;
    g.build.addresses.human_manager_vtable_rva = 0;
    notes.clear();
    const auto found =
        find_person_class(g, array.begin, staff.size(), PersonClassKind::HumanManager, notes);
    EXPECT_EQ(found ? fmt::format("0x{:X}", *found) : found.error(), c.expected);
    // Every element of a short array is sampled; the plain class is readable unshifted.
    ASSERT_EQ(notes.size(), 3u);
    EXPECT_EQ(notes[0], fmt::format("human-manager census: 2 classes across {} sampled objects "
                                    "with module vtables",
                                    staff.size()));
    EXPECT_EQ(notes[1], "human-manager gp+0x1010: 10/10 valid unshifted, exceeds limit");
    EXPECT_EQ(notes[2], c.last_note);
    EXPECT_EQ(g.build.addresses.human_manager_vtable_rva, 0u);
  }
}

// Managers near the end of a long array could fall between the spread samples, so the last 16
// slots are read in any case, in addition to the spread ones.
TEST_F(CensusTest, HumanManagerCensusAlwaysSamplesTheLastSixteen) {
  struct Case {
    std::uint64_t count;
    std::uint64_t tail_start;  // count - 16
  };
  // 5,000 elements give a dense sample; in 40,000 the rule steps by about ten, so a tail one
  // longer or shorter samples a different set.
  const Case cases[] = {{5'000, 4'984}, {40'000, 39'984}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    std::vector<std::uint64_t> staff;
    // Repeats the 40 staff objects to fill the array. The census counts slots and not distinct
    // objects, so the repeats do not reduce the sample, and one class is found.
    for (std::size_t i = 0; i < c.count; ++i) staff.push_back(save.staff_objects[i % 40]);
    const fixture::ArraySpan array = b().add_pointer_array(staff);
    FakeProcessApi fake;
    game_identity::AttachedGame g = fixture::scan::attach_fake_scan(fake, save);
    g.build.addresses.player_coach_vtable_rva = 0;
    g.build.addresses.human_manager_vtable_rva = 0;
    std::set<std::uint64_t> slots;
    // Records which pointer slots are read. The length and the bounds of the array keep out reads
    // of the staff records the pointers lead to.
    fake.process(4242).before_read = [&](fixture::FakeProcess&, std::uint64_t,
                                         std::uint64_t address, std::size_t length) {
      if (length == 8 && address >= array.begin && address < array.end) {
        slots.insert((address - array.begin) / 8);
      }
    };
    notes.clear();
    (void)find_person_class(g, array.begin, c.count, PersonClassKind::HumanManager, notes);
    std::set<std::uint64_t> expected;
    // The spread rule gives up to 4,096 positions over the whole array. In 40,000 elements they
    // are about 39,999 / 4,095 = 9.8 apart, so it alone would touch only one or two of the last
    // 16.
    for (std::uint64_t p : sample_positions(c.count, 4096)) {
      if (p < c.tail_start) expected.insert(p);
    }
    // Adds the tail without gaps: for 5,000 elements the slots 4,984 to 4,999.
    for (std::uint64_t p = c.tail_start; p < c.count; ++p) expected.insert(p);
    EXPECT_EQ(slots, expected);
    // The number in the note equals the size of a set, so a slot that both the spread and the tail
    // contain must be counted once.
    EXPECT_EQ(notes.front(),
              fmt::format("human-manager census: 1 classes across {} sampled objects with "
                          "module vtables",
                          expected.size()));
  }
}

}  // namespace
}  // namespace velquor::address_map
