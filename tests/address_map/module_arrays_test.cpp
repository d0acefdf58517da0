// The bounded array readers and the quick array check, on hand-laid memory in the in-memory fake.

#include "address_map/module_arrays.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "fixture/fake_process.hpp"

namespace velquor::address_map {
namespace {

constexpr std::uint64_t kBase = 0x7FF700000000;
constexpr std::uint64_t kHeap = 0x2A0000000;
// Array starts lie 0x10000000 bytes apart, and the longest array used, 2,000,001 pointers, spans
// 0xF42408 bytes, so none reaches the next.
constexpr std::uint64_t kHumansBegin = 0x300000000;
constexpr std::uint64_t kStaffBegin = 0x310000000;
constexpr std::uint64_t kClubsBegin = 0x320000000;
constexpr std::uint64_t kClubRecords = 0x330000000;

constexpr game_identity::ModuleAddresses kMap{
    .rva_humans_data = 0x1000,
    .rva_humans_end = 0x1008,
    .rva_staff_data = 0x1010,
    .rva_staff_end = 0x1018,
    .rva_clubs_data = 0x1020,
    .rva_clubs_end = 0x1028,
};

// Both readers return this text for a slot or a stored pointer outside the accepted range; module
// and slot addresses that wrap have texts of their own.
const std::string kInvalid = "invalid memory range";

class ModuleArraysTest : public ::testing::Test {
 protected:
  ModuleArraysTest() {
    game = fixture::attach_fake_game(api, 100, kBase, 0x10000, build_with(kMap));
    process.map(kBase, 0x10000);
  }

  // Keeps everything of the recorded build except its addresses, so the arrays are looked up at
  // the test's RVAs.
  static game_identity::GameBuild build_with(const game_identity::ModuleAddresses& map) {
    game_identity::GameBuild build =
        game_identity::game_build_of(*game_identity::recorded_build_named("FM27_STEAM"));
    build.addresses = map;
    return build;
  }

  // The three arrays with these counts; the first eight clubs point at live records.
  void lay_out(std::uint64_t humans, std::uint64_t staff, std::uint64_t clubs) {
    // Each end is begin plus count times 8, so 1,000 humans end at 0x300001F40. Human and staff
    // elements stay unwritten, because the quick check judges those arrays by their begin and end
    // words alone.
    process.put_u64(kBase + kMap.rva_humans_data, kHumansBegin)
        .put_u64(kBase + kMap.rva_humans_end, kHumansBegin + humans * 8)
        .put_u64(kBase + kMap.rva_staff_data, kStaffBegin)
        .put_u64(kBase + kMap.rva_staff_end, kStaffBegin + staff * 8)
        .put_u64(kBase + kMap.rva_clubs_data, kClubsBegin)
        .put_u64(kBase + kMap.rva_clubs_end, kClubsBegin + clubs * 8);
    for (std::uint64_t i = 0; i < 8; ++i) {
      process.put_u64(kClubsBegin + i * 8, kClubRecords + i * 0x100);
    }
  }

  // Members initialise in declaration order: the process comes from api, and both must exist
  // before the constructor body attaches the game and maps the module.
  fixture::FakeProcessApi api;
  fixture::FakeProcess& process = api.add_process(100);
  game_identity::AttachedGame game;
};

TEST_F(ModuleArraysTest, ModuleArrayReadsThroughThePointerArrayReader) {
  // 24 bytes of eight-byte pointers give the count of 3; the end at 20 bytes further down leaves
  // half a pointer, which the reader refuses.
  process.put_u64(kBase + 0x1000, kHeap).put_u64(kBase + 0x1008, kHeap + 24);
  EXPECT_EQ(read_module_array(game, 0x1000, 0x1008), (process::PointerArray{kHeap, kHeap + 24, 3}));
  // The reader's own complaint comes back unchanged.
  process.put_u64(kBase + 0x1008, kHeap + 20);
  EXPECT_EQ(read_module_array(game, 0x1000, 0x1008).error(),
            "bad pointer array at gp+0x1000: data=0x2A0000000 end=0x2A0000014 (RVA moved by a "
            "game patch? run Tools/scan-arrays.sh)");
  // A read error too.
  EXPECT_EQ(read_module_array(game, 0x20000, 0x20008).error(),
            "ReadProcessMemory at 0x7FF700020000: Bad address (0x0000000E)");
}

TEST_F(ModuleArraysTest, ModuleArrayRefusesBadWordAddressesWithoutReading) {
  struct Case {
    std::uint64_t base;
    std::uint64_t data_rva;
    std::uint64_t end_rva;
    std::string error;
  };
  // An RVA of UINT64_MAX - kBase + 1 brings the sum to 2^64, which wraps to 0, so it must be
  // caught as an overflow before the range test. A base of 0 puts the data word at 0x10000, the
  // highest address still refused as too low.
  const Case cases[] = {
      {kBase, UINT64_MAX - kBase + 1, 0x1008, "module address overflow"},
      {kBase, 0x1000, UINT64_MAX - kBase + 1, "module address overflow"},
      // The begin word at 0x7FFFFFFFFFF8 would end past 0x7FFFFFFFFFFE.
      {kBase, 0x7FFFFFFFFFF8 - kBase, 0x1008, kInvalid},
      {kBase, 0x1000, 0x7FFFFFFFFFF8 - kBase, kInvalid},
      {0, 0x10000, 0x10008, kInvalid},
      // The data word is judged first: its overflow wins over the end word's range.
      {kBase, UINT64_MAX - kBase + 1, 0x7FFFFFFFFFF8 - kBase, "module address overflow"},
      {kBase, 0x7FFFFFFFFFF8 - kBase, UINT64_MAX, kInvalid},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data_rva);
    game.module_base = c.base;
    // Clearing the counter for each case makes the zero below prove that this case was refused
    // before any read.
    api.reset_calls();
    EXPECT_EQ(read_module_array(game, c.data_rva, c.end_rva).error(), c.error);
    EXPECT_EQ(api.calls().reads, 0u);
  }
}

TEST_F(ModuleArraysTest, ModuleArrayAcceptsTheLastWordStart) {
  // The end word at 0x7FFFFFFFFFF7 ends exactly at 0x7FFFFFFFFFFE.
  process.put_u64(0x7FFFFFFFFFE8, kHeap).put_u64(0x7FFFFFFFFFF7, kHeap + 24);
  // With this base the begin word lies at 0x7FFFFFFFFFE8 and the end word at 0x7FFFFFFFFFF7. The
  // latter is not eight-byte aligned, so the reader must not demand alignment.
  game.module_base = 0x7FFFFFFF0000;
  EXPECT_EQ(read_module_array(game, 0xFFE8, 0xFFF7), (process::PointerArray{kHeap, kHeap + 24, 3}));
}

TEST_F(ModuleArraysTest, ElementBounds) {
  process.put_u64(kHeap, 0x10001)
      .put_u64(kHeap + 8, 0x10000)
      .put_u64(kHeap + 16, 0)
      .put_u64(kHeap + 24, 0x7FFFFFFFFFFE)
      .put_u64(kHeap + 32, 0x7FFFFFFFFF00)
      .put_u64(kHeap + 40, UINT64_MAX);
  struct Case {
    std::uint64_t index;
    std::uint64_t span;
    std::string expected;  // the address in hex, or the error
  };
  // A value v passes with a nonzero span n when v is above 0x10000 and v + n - 1 is at most
  // 0x7FFFFFFFFFFE: 0x7FFFFFFFFF00 with 0xFF ends exactly there, with 0x100 one byte past.
  const Case cases[] = {
      {0, 1, "10001"},
      {1, 1, kInvalid},  // 0x10000 is not a plausible pointer
      {2, 1, kInvalid},  // null
      {3, 1, "7FFFFFFFFFFE"},
      {3, 2, kInvalid},  // the second byte lies past user space
      {4, 0xFF, "7FFFFFFFFF00"},
      {4, 0x100, kInvalid},
      {0, 0, kInvalid},  // nothing to read is no range
      {5, 1, kInvalid},
      {5, 2, kInvalid},  // value + span - 1 overflows
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index * 1000 + c.span);
    const auto element = read_array_element(game, kHeap, c.index, c.span);
    EXPECT_EQ(element ? fmt::format("{:X}", *element) : element.error(), c.expected);
  }
}

TEST_F(ModuleArraysTest, ElementSlotIsCheckedBeforeReading) {
  struct Case {
    std::uint64_t begin;
    std::uint64_t index;
    std::string error;
  };
  // The slot is begin + index * 8, and both steps are checked for wrapping: 2^61 * 8 is already
  // 2^64, while UINT64_MAX - 7 wraps only when the 8 for index 1 is added. Index 2^61 - 1 from
  // begin 0 gives 0xFFFFFFFFFFFFFFF8, which fits 64 bits and so falls to the range check.
  const Case cases[] = {
      {kHeap, std::uint64_t{1} << 61, "array index overflow"},
      {kHeap, UINT64_MAX, "array index overflow"},
      {UINT64_MAX - 7, 1, "array address overflow"},
      {0x10000, (std::uint64_t{1} << 61) - 1, "array address overflow"},
      {0, (std::uint64_t{1} << 61) - 1, kInvalid},  // the highest slot that fits
      {0x7FFFFFFFFFF8, 0, kInvalid},
      {0x7FFFFFFFFFF0, 1, kInvalid},
      {0x10000, 0, kInvalid},
      {0, 0, kInvalid},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    api.reset_calls();
    EXPECT_EQ(read_array_element(game, c.begin, c.index, 1).error(), c.error);
    EXPECT_EQ(api.calls().reads, 0u);
  }
  // A read error comes back unchanged.
  EXPECT_EQ(read_array_element(game, 0x7FFFFFFFFFF7, 0, 1).error(),
            "ReadProcessMemory at 0x7FFFFFFFFFF7: Bad address (0x0000000E)");
}

TEST_F(ModuleArraysTest, QuickCheckCountBounds) {
  struct Case {
    std::uint64_t humans;
    std::uint64_t staff;
    std::uint64_t clubs;
    bool passes;
  };
  // The limits are inclusive. Each failing row moves a single count one step past one limit, so a
  // wrong result points at that limit.
  const Case cases[] = {
      {1'000, 1'000, 100, true},
      {2'000'000, 2'000'000, 200'000, true},
      {999, 1'000, 100, false},
      {1'000, 999, 100, false},
      {1'000, 1'000, 99, false},
      {2'000'001, 1'000, 100, false},
      {1'000, 2'000'001, 100, false},
      {1'000, 1'000, 200'001, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(fmt::format("{} {} {}", c.humans, c.staff, c.clubs));
    lay_out(c.humans, c.staff, c.clubs);
    const auto counts = quick_check_arrays(game);
    if (c.passes) {
      EXPECT_EQ(counts, (ArrayCounts{c.humans, c.staff, c.clubs}));
    } else {
      EXPECT_EQ(counts, std::nullopt);
    }
  }
}

TEST_F(ModuleArraysTest, QuickCheckNeedsEightLiveClubPointers) {
  for (std::uint64_t bad : {0ull, 0x10000ull, 0x7FFFFFFFFFFFull}) {
    for (std::uint64_t i = 0; i < 8; ++i) {
      SCOPED_TRACE(fmt::format("{:X} at {}", bad, i));
      // Laying the arrays out again repairs the slot broken in the previous round, so exactly one
      // of the eight pointers is bad each time.
      lay_out(1'000, 1'000, 100);
      process.put_u64(kClubsBegin + i * 8, bad);
      EXPECT_EQ(quick_check_arrays(game), std::nullopt);
    }
  }
  // The ninth club is not looked at.
  lay_out(1'000, 1'000, 100);
  // With 100 clubs, slot 8 is well inside the array, so this null passes because the check stops
  // after eight pointers, not because the array ends.
  process.put_u64(kClubsBegin + 8 * 8, 0);
  EXPECT_TRUE(quick_check_arrays(game).has_value());
  // An unreadable club slot fails too.
  process.fail_reads_at(kClubsBegin + 5 * 8);
  EXPECT_EQ(quick_check_arrays(game), std::nullopt);
}

TEST_F(ModuleArraysTest, QuickCheckDropsArrayErrorsAndStopsAtTheFirst) {
  lay_out(1'000, 1'000, 100);
  ASSERT_TRUE(quick_check_arrays(game).has_value());
  // Three pairs and eight club pointers, one read each.
  api.reset_calls();
  ASSERT_TRUE(quick_check_arrays(game).has_value());
  EXPECT_EQ(api.calls().reads, 14u);

  // Four extra bytes leave half a pointer, so the staff pair is refused after both its words are
  // read. Two human reads and two staff reads make the 4 below, which also fixes the order of the
  // arrays.
  process.put_u64(kBase + kMap.rva_staff_end, kStaffBegin + 1'000 * 8 + 4);
  api.reset_calls();
  EXPECT_EQ(quick_check_arrays(game), std::nullopt);
  EXPECT_EQ(api.calls().reads, 4u);  // nothing after the staff pair

  lay_out(1'000, 1'000, 100);
  process.fail_reads_at(kBase + kMap.rva_humans_end);
  EXPECT_EQ(quick_check_arrays(game), std::nullopt);
}

TEST_F(ModuleArraysTest, QuickCheckUsesTheInstalledMap) {
  lay_out(1'000, 1'000, 100);
  game_identity::ModuleAddresses moved = kMap;
  moved.rva_clubs_data = 0x2000;
  moved.rva_clubs_end = 0x2008;
  // The old words at 0x1020 still describe 100 valid clubs, so a check that kept using them would
  // pass here. The count of 150 further down can come only from the moved pair.
  game.build.addresses = moved;
  EXPECT_EQ(quick_check_arrays(game), std::nullopt);  // zero words there
  process.put_u64(kBase + 0x2000, kClubsBegin).put_u64(kBase + 0x2008, kClubsBegin + 150 * 8);
  EXPECT_EQ(quick_check_arrays(game), (ArrayCounts{1'000, 1'000, 150}));
}

}  // namespace
}  // namespace velquor::address_map
