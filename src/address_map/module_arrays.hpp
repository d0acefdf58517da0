#pragma once
// Bounded readers of the game's entity arrays, and the quick array check: the cheap plausibility
// test of the humans, staff and clubs arrays under the map installed in the attached game.

#include <cstdint>
#include <optional>

#include "core/result.hpp"
#include "game_identity/attached_game.hpp"
#include "process/readers.hpp"

namespace velquor::address_map {

// The game vector whose begin and end words lie at module base + data_rva and + end_rva. Errors:
// "module address overflow", "invalid memory range", or read_pointer_array's own text.
Result<process::PointerArray> read_module_array(const game_identity::AttachedGame& game,
                                                std::uint64_t data_rva, std::uint64_t end_rva);

// Element `index` of the pointer array at `begin`, accepted only when the `span` bytes the caller
// will read from it lie in user space (span 1 for a mere liveness test, a record size for a
// record). Errors: "array index overflow", "array address overflow", "invalid memory range", or
// the read's own text.
Result<std::uint64_t> read_array_element(const game_identity::AttachedGame& game,
                                         std::uint64_t begin, std::uint64_t index,
                                         std::uint64_t span);

// Element counts of the three arrays that passed the quick check.
struct ArrayCounts {
  std::uint64_t humans = 0;
  std::uint64_t staff = 0;
  std::uint64_t clubs = 0;
  friend bool operator==(const ArrayCounts&, const ArrayCounts&) = default;
};

// Bounds of a plausible save, inclusive.
inline constexpr std::uint64_t kMinHumans = 1'000;
inline constexpr std::uint64_t kMaxHumans = 2'000'000;
inline constexpr std::uint64_t kMinStaff = 1'000;
inline constexpr std::uint64_t kMaxStaff = 2'000'000;
inline constexpr std::uint64_t kMinClubs = 100;
inline constexpr std::uint64_t kMaxClubs = 200'000;
// Club elements that must hold live pointers.
inline constexpr std::uint64_t kQuickCheckClubs = 8;

// The three counts when the installed map's arrays look like a loaded save, else none. Read
// errors are dropped: the map simply does not pass.
std::optional<ArrayCounts> quick_check_arrays(const game_identity::AttachedGame& game);

}  // namespace velquor::address_map
