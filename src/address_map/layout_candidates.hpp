#pragma once
// The first stage of the layout scan: the game module's PE section table read from the game's
// memory, and every pair of adjacent words in its writable sections that looks like the begin and
// end pointers of a vector of objects whose first word points into the module. Read-only.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <vector>

#include "core/bytes.hpp"
#include "core/result.hpp"
#include "game_identity/attached_game.hpp"

namespace velquor::address_map {

// Largest read of the walk, and the pieces a failing read falls back to.
inline constexpr std::uint64_t kScanChunkBytes = 0x100000;
inline constexpr std::uint64_t kScanPageBytes = 0x1000;
// Element counts a candidate array may have, inclusive.
inline constexpr std::uint64_t kCandidateMinCount = 100;
inline constexpr std::uint64_t kCandidateMaxCount = 2'000'000;
// Section characteristics the walk looks at: write set, execute clear.
inline constexpr std::uint32_t kSectionWriteExecuteMask = 0xA0000000;
inline constexpr std::uint32_t kSectionWriteOnly = 0x80000000;

struct ModuleSection {
  std::uint64_t start = 0;  // RVA (VirtualAddress)
  std::uint64_t end = 0;    // exclusive: start + VirtualSize
  std::uint32_t characteristics = 0;
  friend bool operator==(const ModuleSection&, const ModuleSection&) = default;
};

struct ArrayCandidate {
  std::uint64_t location = 0;  // RVA of the begin word; the end word follows at location + 8
  std::uint64_t begin = 0;     // address of element 0
  std::uint64_t count = 0;     // 8-byte elements
  friend bool operator==(const ArrayCandidate&, const ArrayCandidate&) = default;
};

// The last word of the previously read piece of a section: (RVA, value).
struct CarriedWord {
  std::uint64_t location = 0;
  std::uint64_t value = 0;
};
using PairCarry = std::optional<CarriedWord>;

struct PairScan {
  std::map<std::uint64_t, ArrayCandidate> candidates;  // by location, ascending
  std::uint32_t pairs_offered = 0;  // pairs handed to the prefilter, repeats included
  std::uint64_t unreadable_pieces = 0;
};

// The absolute address of a module-relative range, checked to lie inside the module and in user
// space. Errors: "module range overflow", "invalid module bounds", "range outside module",
// "module address overflow", "invalid memory range".
Result<std::uint64_t> module_range(const game_identity::AttachedGame& game, std::uint64_t offset,
                                   std::uint64_t length);

// Exactly `length` bytes at module offset `offset`; the range check's or the read's text.
Result<Bytes> read_module_range(const game_identity::AttachedGame& game, std::uint64_t offset,
                                std::uint64_t length);
// The same into a buffer of the caller's (`out.size()` bytes).
Result<void> read_module_range_into(const game_identity::AttachedGame& game, std::uint64_t offset,
                                    std::span<std::uint8_t> out);

// The section table, in table order. Errors: "no DOS signature at the module base", "no PE
// signature in module header", "empty PE section table", or a read's text unchanged.
Result<std::vector<ModuleSection>> read_module_headers(const game_identity::AttachedGame& game);

// Reads module offsets [from, to) in chunks of up to 1 MiB; a chunk that fails is read again in
// pieces ending at every 4 KiB boundary. Every piece read goes to `piece` in ascending order; the
// number of pieces that failed is returned.
std::uint64_t read_module_pieces(
    const game_identity::AttachedGame& game, std::uint64_t from, std::uint64_t to,
    const std::function<void(std::uint64_t rva, ByteView bytes)>& piece);

// The pair rule: a begin and end word at `location` that can describe a vector of 100 to
// 2,000,000 pointers.
bool passes_pair_rule(std::uint64_t location, std::uint64_t begin, std::uint64_t end);

// Every pair of the piece at module offset `rva` that passes the pair rule, in ascending location,
// the pair across the carried word included; the carry then holds the piece's last word.
void collect_pointer_pairs(std::uint64_t rva, ByteView bytes, PairCarry& carry,
                           const std::function<void(const ArrayCandidate&)>& offer);

// Counts the offer and, for a location not in the map yet, samples up to five elements; three
// whose first word points into the module put the candidate in the map.
void vtable_prefilter(const game_identity::AttachedGame& game, const ArrayCandidate& candidate,
                      PairScan& scan);

// Every writable, non-executable section, read in chunks; never fails.
PairScan walk_writable_sections(const game_identity::AttachedGame& game,
                                std::span<const ModuleSection> sections);

}  // namespace velquor::address_map
