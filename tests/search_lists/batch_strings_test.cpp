// The batched game-string reader gives, string for string, what the single reader gives, also
// where a string's block runs into unreadable memory.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fixture/fake_process.hpp"
#include "process/readers.hpp"
#include "search_lists/batch_reads.hpp"

namespace velquor::search_lists {
namespace {

constexpr std::uint64_t kHeap = 0x2A0000000;

TEST(BatchStrings, StringsNearUnreadableMemoryReadAsTheSingleReaderReadsThem) {
  fixture::FakeProcessApi api;
  fixture::FakeProcess& fake = api.add_process(100);
  const game_identity::AttachedGame game =
      fixture::attach_fake_game(api, 100, 0x7FF700000000, 0x100000);
  fake.put_game_string(kHeap, "Jo\xC3\xA3o").map(kHeap, 260);     // whole block readable
  fake.put_game_string(kHeap + 0x10000, "Ana");                    // block runs off the mapping
  fake.put_u32(kHeap + 0x20000, 9).put(kHeap + 0x20004, Bytes{'a', 'b'});  // text runs off it
  fake.put_game_string(kHeap + 0x30000, "Beatriz").map(kHeap + 0x30000, 260);
  fake.fail_reads_at(kHeap + 0x30000 + 200);  // refused whole, as Windows refuses it
  fake.put_game_string(kHeap + 0x40000, "Carla").map(kHeap + 0x40000, 260);
  fake.fail_reads_at(kHeap + 0x40000 + 6);  // the text itself is unreadable
  const std::vector<std::uint64_t> addresses = {kHeap, kHeap + 0x10000, kHeap + 0x20000,
                                                kHeap + 0x30000, kHeap + 0x40000, 0x50000000,
                                                0xFFFF};
  const std::vector<std::optional<std::string>> expected = {
      "Jo\xC3\xA3o", "Ana", std::nullopt, "Beatriz", std::nullopt, std::nullopt, std::nullopt};
  EXPECT_EQ(read_game_strings(game.process, addresses), expected);
  for (std::size_t i = 0; i < addresses.size(); ++i) {
    SCOPED_TRACE(i);
    const auto single = process::read_game_string(game, addresses[i]);
    EXPECT_EQ(single ? std::optional<std::string>(*single) : std::nullopt, expected[i]);
  }
}

}  // namespace
}  // namespace velquor::search_lists
