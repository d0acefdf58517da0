// The typed readers on an attached game backed by the in-memory fake.

#include "process/readers.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>

#include "fixture/fake_process.hpp"

namespace velquor::process {
namespace {

// Checks the readers that turn raw game memory into strings, pointer arrays and words, using a
// fake process that is already attached as a game. Each test puts bytes at chosen addresses, calls
// one reader and compares the value or the exact error text. The string tests also count system
// reads, since read_game_string tries one block read first and goes back for smaller ones only
// when that read fails. Pointer arrays are found through offsets from kBase, whereas strings and
// words are read at absolute addresses.
constexpr std::uint64_t kBase = 0x7FF700000000;
constexpr std::uint64_t kHeap = 0x2A0000000;

using fixture::FakeProcessApi;

// The members are initialized in this order: process 100 has to exist before attach_fake_game can
// attach to it.
class ReadersTest : public ::testing::Test {
 protected:
  FakeProcessApi api;
  fixture::FakeProcess& process = api.add_process(100);
  game_identity::AttachedGame game = fixture::attach_fake_game(api, 100, kBase, 0x100000);
};

TEST_F(ReadersTest, GameStringLengths) {
  struct Case {
    std::uint32_t length;
    std::string expected;  // the text, or the error
    bool ok;
  };
  // Lengths from 1 to 256 are accepted, with both edges tried on each side. The largest value is
  // reported as 4294967295, so the length is taken as unsigned.
  const Case cases[] = {
      {0, "bad name length: 0", false},
      {257, "bad name length: 257", false},
      {0xFFFFFFFF, "bad name length: 4294967295", false},
      {1, "A", true},
      {256, std::string(256, 'A'), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    // The text starts 4 bytes after the length word. All 256 letters are there in each case, so
    // the length word alone decides the outcome.
    process.put_u32(kHeap, c.length).put(kHeap + 4, Bytes(256, 'A'));
    const auto text = read_game_string(game, kHeap);
    ASSERT_EQ(text.has_value(), c.ok);
    EXPECT_EQ(c.ok ? *text : text.error(), c.expected);
  }
}

TEST_F(ReadersTest, GameStringIsOneFixedReadOfItsBlock) {
  // The block is 260 bytes: the 4-byte length and the longest text, 256. With all of it mapped,
  // one read is enough.
  process.put_game_string(kHeap, "Jo\xC3\xA3o Silva").map(kHeap, 260);
  api.reset_calls();
  EXPECT_EQ(read_game_string(game, kHeap), "Jo\xC3\xA3o Silva");
  EXPECT_EQ(api.calls().reads, 1u);
}

TEST_F(ReadersTest, GameStringAtTheEndOfReadableMemory) {
  // The block runs past the end of the mapping; the length word and the text are readable.
  process.put_game_string(kHeap + 0x10000, "Ana");
  api.reset_calls();
  EXPECT_EQ(read_game_string(game, kHeap + 0x10000), "Ana");
  // The short block read already held the length and all of "Ana", so nothing is read again.
  EXPECT_EQ(api.calls().reads, 1u);
  // The text itself runs past the end: still refused, with the text of its own exact read.
  process.put_u32(kHeap + 0x20000, 9).put(kHeap + 0x20004, Bytes{'a', 'b'});
  EXPECT_EQ(read_game_string(game, kHeap + 0x20000).error(),
            "ReadProcessMemory at 0x2A0020000: short read (6/13)");
  // A system that fails the whole read (as Windows does): the length, then exactly 4 + length.
  process.put_game_string(kHeap + 0x30000, "Beatriz").map(kHeap + 0x30000, 260);
  // Offset 200 lies inside the 260-byte block but beyond the 4 + 7 = 11 bytes that "Beatriz"
  // needs, so only the block read hits the fault.
  process.fail_reads_at(kHeap + 0x30000 + 200);
  api.reset_calls();
  EXPECT_EQ(read_game_string(game, kHeap + 0x30000), "Beatriz");
  EXPECT_EQ(api.calls().reads, 3u);
  // Offset 6 is within those 11 bytes, so the exact read fails too and its error is what the
  // caller gets.
  process.fail_reads_at(kHeap + 0x30000 + 6);
  EXPECT_EQ(read_game_string(game, kHeap + 0x30000).error(),
            "ReadProcessMemory at 0x2A0030000: Bad address (0x0000000E)");
}

TEST_F(ReadersTest, GameStringRejectsBadUtf8AndBadPointers) {
  // The byte 0xFF cannot occur in UTF-8; it follows 'a' and 'b', hence index 2.
  process.put_game_string(kHeap, "ab\xFF").map(kHeap, 260);
  EXPECT_EQ(read_game_string(game, kHeap).error(),
            "name UTF-8 error: invalid utf-8 sequence of 1 bytes from index 2");
  process.put_game_string(0x10000, "x").map(0x10000, 260);
  api.reset_calls();
  EXPECT_EQ(read_game_string(game, 0xFFFF).error(), "invalid name pointer");
  EXPECT_EQ(read_game_string(game, 0x800000000000).error(), "invalid name pointer");
  EXPECT_EQ(read_game_string(game, 0).error(), "invalid name pointer");
  // Pointers outside 0x10000 to 0x7FFFFFFFFFFF are turned down before any system read.
  EXPECT_EQ(api.calls().reads, 0u);
  EXPECT_EQ(read_game_string(game, 0x10000), "x");
  // The highest accepted pointer passes the range check, so the error comes from the read itself.
  EXPECT_EQ(read_game_string(game, 0x7FFFFFFFFFFF).error(),
            "ReadProcessMemory at 0x7FFFFFFFFFFF: Bad address (0x0000000E)");
}

TEST_F(ReadersTest, PointerArrays) {
  struct Case {
    std::uint64_t begin;
    std::uint64_t end;
    std::uint64_t count;  // ~0 for a rejected pair
  };
  constexpr std::uint64_t kBad = ~std::uint64_t{0};
  // The count is (end - begin) / 8. Equal ends make a valid empty array, while a reversed pair or
  // a span such as 12 bytes is rejected. A begin of 0x10000 is rejected and 0x10001 accepted, so
  // begin needs no alignment, and the lower limit is stricter than for strings.
  const Case cases[] = {
      {0x10000, 0x10008, kBad},         {0x10001, 0x10009, 1},
      {0x20000, 0x20000, 0},            {0x20000, 0x2000C, kBad},
      {0x20008, 0x20000, kBad},         {0x20000, 0x7FFFFFFFFFFF, kBad},
      {0x7FFFFFFFFFF6, 0x7FFFFFFFFFFE, 1}, {0x300000000, 0x300000000 + 8 * 2000000, 2000000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.begin << ".." << c.end);
    process.put_u64(kBase + 0x53B7DE0, c.begin).put_u64(kBase + 0x53B7DE8, c.end);
    const auto array = read_pointer_array(game, 0x53B7DE0, 0x53B7DE8);
    if (c.count == kBad) {
      ASSERT_FALSE(array);
      // The text gives only the first offset, but both values as read.
      EXPECT_EQ(array.error(),
                fmt::format("bad pointer array at gp+0x53B7DE0: data=0x{:X} end=0x{:X} (RVA moved "
                            "by a game patch? run Tools/scan-arrays.sh)",
                            c.begin, c.end));
    } else {
      ASSERT_TRUE(array) << array.error();
      EXPECT_EQ(*array, (PointerArray{c.begin, c.end, c.count}));
    }
  }
}

TEST_F(ReadersTest, PointerArrayReadErrorsComeBackUnchanged) {
  process.put_u64(kBase + 0x100, 0x20000);
  // The begin word is readable and the end word is not, so the error names the end's address.
  EXPECT_EQ(read_pointer_array(game, 0x100, 0x108).error(),
            "ReadProcessMemory at 0x7FF700000108: Bad address (0x0000000E)");
  EXPECT_EQ(read_pointer_array(game, 0x200, 0x100).error(),
            "ReadProcessMemory at 0x7FF700000200: Bad address (0x0000000E)");
}

TEST_F(ReadersTest, WordsAreLittleEndian) {
  process.put(kHeap, Bytes{0x78, 0x56, 0x34, 0x12, 0xF0, 0xDE, 0xBC, 0x9A});
  // The lowest address holds the lowest byte: 78 56 34 12 gives 0x12345678, and in the 64-bit read
  // the next four bytes form the upper half.
  EXPECT_EQ(read_u32(game, kHeap), 0x12345678u);
  EXPECT_EQ(read_u64(game, kHeap), 0x9ABCDEF012345678u);
  EXPECT_EQ(read_u64(game, kHeap + 4).error(), "ReadProcessMemory at 0x2A0000004: short read (4/8)");
  // Word reads have no pointer range check of their own: address 8 goes to the system and fails
  // there.
  EXPECT_EQ(read_u32(game, 8).error(), "ReadProcessMemory at 0x8: Bad address (0x0000000E)");
}

}  // namespace
}  // namespace velquor::process
