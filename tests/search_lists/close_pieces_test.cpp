// Pieces that lie close together are read with one piece over their span, and each still comes
// out as its own read would, also when the span runs into unreadable memory.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "fixture/fake_process.hpp"
#include "search_lists/batch_reads.hpp"

namespace velquor::search_lists {
namespace {

constexpr std::uint64_t kHeap = 0x2A0000000;

Bytes filled(std::uint8_t first, std::size_t n) {
  Bytes b(n);
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(first + i);
  return b;
}

TEST(ClosePieces, EachPieceReadsAsAloneWhetherItsNeighboursReadOrNot) {
  fixture::FakeProcessApi api;
  fixture::FakeProcess& fake = api.add_process(100);
  const game_identity::AttachedGame game =
      fixture::attach_fake_game(api, 100, 0x7FF700000000, 0x100000);
  // One run of records (a gap between two of them), another whose last record runs off its
  // mapping, and records far from both, one of them unmapped.
  fake.put(kHeap, filled(1, 0x60));
  fake.put(kHeap + 0x10000, filled(101, 0x28));
  fake.put(kHeap + 0x40000, filled(201, 16));

  struct Want {
    std::uint64_t address;
    bool ok;
  };
  // Given out of address order: the outcome follows each piece, not the order read.
  const std::vector<Want> wants = {
      {kHeap + 0x40, true},      {kHeap, true},           {kHeap + 0x10, true},
      {kHeap + 0x10020, false},  {kHeap + 0x10000, true}, {kHeap + 0x40000, true},
      {kHeap + 0x10010, true},   {kHeap + 0x30000, false},
  };
  std::vector<std::array<std::uint8_t, 16>> out(wants.size());
  for (auto& o : out) o.fill(0xEE);
  std::vector<process::ReadPiece> pieces;
  for (std::size_t i = 0; i < wants.size(); ++i) pieces.push_back({wants[i].address, out[i]});

  api.reset_calls();
  const std::vector<std::uint8_t> ok = read_close_pieces(game.process, pieces);
  ASSERT_EQ(ok.size(), wants.size());
  for (std::size_t i = 0; i < wants.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(ok[i] != 0, wants[i].ok);
    const Bytes expected = wants[i].ok ? fake.peek(wants[i].address, 16) : Bytes(16, 0);
    EXPECT_EQ(Bytes(out[i].begin(), out[i].end()), expected);
  }
  // Two merged spans and two lone pieces, then the failed span's three pieces alone.
  EXPECT_EQ(api.calls().scatter_pieces, 4u + 3u);
}

}  // namespace
}  // namespace velquor::search_lists
