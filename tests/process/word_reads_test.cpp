// Batched reads give, item by item, what the single reads give.

#include "process/word_reads.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "fixture/fake_process.hpp"
#include "address_map/module_arrays.hpp"

namespace velquor::process {
namespace {

constexpr std::uint64_t kHeap = 0x200000000;

// Each ref is resolved in the batch and again alone, so the test fixes agreement, not which refs
// succeed. A slot sits at begin + index * 8. Index 2^61 times 8 is 2^64, which wraps to 0, so
// unchecked arithmetic would land on the good element at kHeap. UINT64_MAX - 8 plus 8 does not
// wrap by itself; only the slot's eight bytes run past the end.
TEST(WordReads, ElementsAsReadArrayElementGivesThem) {
  fixture::FakeProcessApi api;
  fixture::FakeProcess& process = api.add_process(3);
  game_identity::AttachedGame game = fixture::attach_fake_game(api, 3, 0x180000000, 0x1000);
  process
      .put_u64(kHeap, kHeap + 0x100)        // a good element
      .put_u64(kHeap + 8, 0)                // null
      .put_u64(kHeap + 16, 0x7FFFFFFFFFF0)  // no room for the span
      .put_u64(kHeap + 24, 0x10001)
      .put_u64(0x7FFFFFFFFFF0, kHeap);
  const std::vector<ElementRef> refs = {
      {kHeap, 0},
      {kHeap, 1},
      {kHeap, 2},
      {kHeap, 3},
      {kHeap, 4},                       // index 4 is not mapped
      {kHeap, std::uint64_t{1} << 61},  // index overflow
      {UINT64_MAX - 8, 1},              // address overflow
      {0x7FFFFFFFFFF0, 0},              // slot ends past user space
      {0x10000, 0},                     // slot below user space
  };
  // The span moves the end of the element at 0x7FFFFFFFFFF0: 1 byte takes it to 0x7FFFFFFFFFF1,
  // 0x10 bytes to 0x800000000000.
  for (const std::uint64_t span : {1ull, 8ull, 0x10ull, 0ull}) {
    SCOPED_TRACE(span);
    const auto batch = read_array_elements(game, refs, span);
    ASSERT_EQ(batch.size(), refs.size());
    for (std::size_t i = 0; i < refs.size(); ++i) {
      SCOPED_TRACE(i);
      const auto single = address_map::read_array_element(game, refs[i].begin, refs[i].index, span);
      EXPECT_EQ(batch[i].has_value(), single.has_value());
      if (single) {
        EXPECT_EQ(*batch[i], *single);
      }
    }
  }
  EXPECT_TRUE(read_array_elements(game, {}, 8).empty());
}

TEST(WordReads, BlocksAndWords) {
  fixture::FakeProcessApi api;
  fixture::FakeProcess& process = api.add_process(3);
  game_identity::AttachedGame game = fixture::attach_fake_game(api, 3, 0x180000000, 0x1000);
  // Twelve bytes in a row are stored, so the block at kHeap + 10 needs bytes 10 to 13 and finds
  // two of them.
  process.put_u64(kHeap, 0x1122334455667788).put_u32(kHeap + 8, 0xAABBCCDD);
  // Clearing the counters after the attach leaves just the batch in the count.
  api.reset_calls();
  const BlockBatch blocks =
      read_block_batch(game, std::vector<std::uint64_t>{kHeap, kHeap + 10}, 4);
  EXPECT_EQ(api.calls().scatter_reads, 1u);
  EXPECT_EQ(blocks.read, (std::vector<bool>{true, false}));
  EXPECT_EQ(Bytes(blocks.block(0).begin(), blocks.block(0).end()), (Bytes{0x88, 0x77, 0x66, 0x55}));
  // The word at kHeap + 8 has four of its eight bytes, which gives nullopt and no partial value.
  EXPECT_EQ(read_u64_batch(game, std::vector<std::uint64_t>{kHeap, kHeap + 8}),
            (std::vector<std::optional<std::uint64_t>>{0x1122334455667788, std::nullopt}));
}

}  // namespace
}  // namespace velquor::process
