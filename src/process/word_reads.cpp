/*
 * Turns a list of small reads into one scatter request and hands the results back in the order
 * they were asked for. read_array_elements drops elements whose slot address fails its checks,
 * read_u64_batch decodes the 8-byte blocks that read_block_batch fills, and the values then go
 * back to their original indexes. A failed piece leaves just its own result empty.
 */
#include "process/word_reads.hpp"

#include <limits>

#include "process/memory.hpp"
#include "process/readers.hpp"

namespace velquor::process {

namespace {

constexpr std::uint64_t kU64Max = std::numeric_limits<std::uint64_t>::max();

// The slot read_array_element reads, after the checks it makes before reading.
std::optional<std::uint64_t> element_slot(const ElementRef& element) {
  // Keeps index * 8 within 64 bits: 2^61 would wrap to offset 0 and name the first element.
  if (element.index >= (std::uint64_t{1} << 61)) return std::nullopt;
  const std::uint64_t offset = element.index * 8;
  if (element.begin > kU64Max - offset) return std::nullopt;
  const std::uint64_t slot = element.begin + offset;
  if (!is_word_read_start(slot)) return std::nullopt;
  return slot;
}

// The checks read_array_element makes of the value read.
bool element_value_ok(std::uint64_t value, std::uint64_t span) {
  // Zero is tested first because span - 1 would wrap. The last byte must be plausible too: with
  // span 16, 0x7FFFFFFFFFF0 ends at 0x7FFFFFFFFFFF, one past the limit, and is refused.
  if (span == 0 || value > kU64Max - (span - 1)) return false;
  return is_plausible_pointer(value) && is_plausible_pointer(value + (span - 1));
}

}  // namespace

BlockBatch read_block_batch(const GameProcess& game, std::span<const std::uint64_t> addresses,
                            std::uint64_t length) {
  BlockBatch batch;
  batch.length = length;
  // Sized before the pieces are built, since they point into this buffer and a later resize could
  // leave them dangling.
  batch.bytes.resize(addresses.size() * length);
  batch.read.assign(addresses.size(), true);
  std::vector<ReadPiece> pieces;
  pieces.reserve(addresses.size());
  for (std::size_t i = 0; i < addresses.size(); ++i) {
    pieces.push_back(ReadPiece{addresses[i], std::span(batch.bytes).subspan(i * length, length)});
  }
  for (const PieceFailure& failure : read_memory_scatter(game.process, pieces)) {
    batch.read[failure.index] = false;
  }
  return batch;
}

std::vector<std::optional<std::uint64_t>> read_u64_batch(const GameProcess& game,
                                                         std::span<const std::uint64_t> addresses) {
  const BlockBatch batch = read_block_batch(game, addresses, 8);
  std::vector<std::optional<std::uint64_t>> words(addresses.size());
  for (std::size_t i = 0; i < addresses.size(); ++i) {
    if (batch.read[i]) words[i] = load_le_unchecked<std::uint64_t>(batch.block(i).data());
  }
  return words;
}

std::vector<std::optional<std::uint64_t>> read_array_elements(const GameProcess& game,
                                                              std::span<const ElementRef> elements,
                                                              std::uint64_t span) {
  // owners[k] is the element that slots[k] came from. If the second of three elements is dropped,
  // owners is {0, 2} and values[1] lands in out[2].
  std::vector<std::size_t> owners;
  std::vector<std::uint64_t> slots;
  owners.reserve(elements.size());
  slots.reserve(elements.size());
  for (std::size_t i = 0; i < elements.size(); ++i) {
    if (const auto slot = element_slot(elements[i])) {
      owners.push_back(i);
      slots.push_back(*slot);
    }
  }
  const auto values = read_u64_batch(game, slots);
  std::vector<std::optional<std::uint64_t>> out(elements.size());
  for (std::size_t k = 0; k < values.size(); ++k) {
    if (values[k] && element_value_ok(*values[k], span)) out[owners[k]] = *values[k];
  }
  return out;
}

}  // namespace velquor::process
