#pragma once
// Many small reads of game memory in as few platform calls as the system allows. The outcome of
// each item is the one its single read would have had; only the number of calls differs. The
// layout scan samples thousands of objects this way.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/bytes.hpp"
#include "process/game_process.hpp"

namespace velquor::process {

// The 8-byte little-endian word at each address, or none where read_u64 would fail.
std::vector<std::optional<std::uint64_t>> read_u64_batch(const GameProcess& game,
                                                         std::span<const std::uint64_t> addresses);

// One element of a pointer array.
struct ElementRef {
  std::uint64_t begin = 0;
  std::uint64_t index = 0;
};

// Each element as read_array_element (game, begin, index, span) gives it, or none where that
// fails.
std::vector<std::optional<std::uint64_t>> read_array_elements(const GameProcess& game,
                                                              std::span<const ElementRef> elements,
                                                              std::uint64_t span);

// `length` bytes at each address; a block that does not read whole is marked failed.
struct BlockBatch {
  std::uint64_t length = 0;
  Bytes bytes;             // block i at i * length
  std::vector<bool> read;  // per block
  ByteView block(std::size_t i) const {
    return ByteView(bytes).subspan(i * static_cast<std::size_t>(length),
                                   static_cast<std::size_t>(length));
  }
};
BlockBatch read_block_batch(const GameProcess& game, std::span<const std::uint64_t> addresses,
                            std::uint64_t length);

}  // namespace velquor::process
