// Read-ahead for scattered small reads: what the cache serves, what still goes to the game, and
// that every read gives what it would give without the cache.

#include "process/read_cache.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "fixture/fake_process.hpp"
#include "process/memory.hpp"
#include "process/readers.hpp"
#include "process/word_reads.hpp"

namespace velquor::process {
namespace {

using fixture::FakeProcessApi;

constexpr std::uint64_t kHeap = 0x200000000;

class ReadCacheTest : public ::testing::Test {
 protected:
  ReadCacheTest() {
    process.map(kHeap, 0x1000);
    for (std::uint64_t i = 0; i < 64; ++i) process.put_u64(kHeap + i * 8, 0x1000 + i);
    process.unmap(kHeap + 0x1000, 0x1000);
    process.put_u64(kHeap + 0x2000, 0xABCD);
  }

  FakeProcessApi api;
  fixture::FakeProcess& process = api.add_process(9);
  game_identity::AttachedGame game = fixture::attach_fake_game(api, 9, 0x180000000, 0x1000);
};

TEST_F(ReadCacheTest, ServesReadsInsideFetchedPiecesOnly) {
  {
    ScopedReadCache cache(game);
    const ReadHint hints[] = {
        {kHeap, 64}, {kHeap + 8, 16}, {kHeap + 0xFF8, 16}, {kHeap + 0x2000, 8}};
    api.reset_calls();
    cache.prefetch(hints);
    // One call for all pieces; the piece inside another is not fetched again.
    EXPECT_EQ(api.calls().scatter_reads, 1u);
    EXPECT_EQ(api.calls().scatter_pieces, 3u);
    EXPECT_TRUE(cache.cached(kHeap + 8, 8).has_value());
    EXPECT_FALSE(cache.cached(kHeap + 0xFF8, 8).has_value());  // ran into unmapped memory

    const std::uint64_t served = process.reads_served();
    EXPECT_EQ(read_u64(game, kHeap + 24), 0x1003u);
    EXPECT_EQ(read_u64(game, kHeap + 0x2000), 0xABCDu);
    EXPECT_EQ(process.reads_served(), served);

    // Past the fetched bytes, and where the fetch failed: the game's own answers.
    EXPECT_EQ(read_memory(game.process, kHeap + 60, 8).value().size(), 8u);
    EXPECT_EQ(read_u64(game, kHeap + 0xFFC).error(),
              "ReadProcessMemory at 0x200000FFC: short read (4/8)");
    EXPECT_EQ(process.reads_served(), served + 2);

    // Scatter reads: hits copied, misses read, faults at their own index.
    const std::vector<std::optional<std::uint64_t>> words = read_u64_batch(
        game, std::vector<std::uint64_t>{kHeap + 0x1000, kHeap, kHeap + 0x2000, kHeap + 0x1800});
    EXPECT_EQ(words, (std::vector<std::optional<std::uint64_t>>{std::nullopt, 0x1000, 0xABCD,
                                                                std::nullopt}));
  }
  // Back to the game's own handle, still open.
  EXPECT_EQ(api.open_handles(), 1u);
  EXPECT_EQ(api.bad_closes(), 0u);
  const std::uint64_t served = process.reads_served();
  EXPECT_EQ(read_u64(game, kHeap), 0x1000u);
  EXPECT_EQ(process.reads_served(), served + 1);
}

TEST_F(ReadCacheTest, AClosedHandleStaysClosed) {
  game.process.close();
  ScopedReadCache cache(game);
  const ReadHint hint{kHeap, 8};
  cache.prefetch(std::span(&hint, 1));
  EXPECT_FALSE(cache.cached(kHeap, 8).has_value());
  EXPECT_FALSE(read_u64(game, kHeap).has_value());
}

}  // namespace
}  // namespace velquor::process
