#pragma once
// The small typed readers every record reader builds on. Each is one platform read through the
// attached game's process handle; read errors come back unchanged.

#include <cstdint>
#include <optional>
#include <string>

#include "core/result.hpp"
#include "fields/game_date.hpp"
#include "process/attached_game.hpp"

namespace velquor::process {

// Bounds of a game string's address, and the fixed block read for one (4 length bytes and up to
// 256 text bytes).
inline constexpr std::uint64_t kNamePointerMin = 0x10000;
inline constexpr std::uint64_t kNamePointerMax = 0x7FFFFFFFFFFF;
inline constexpr std::size_t kGameStringBlock = 260;
inline constexpr std::uint32_t kGameStringMaxLength = 256;

// The common range of a plausible pointer read from game memory.
inline constexpr std::uint64_t kPointerMin = 0x10001;
inline constexpr std::uint64_t kPointerMax = 0x7FFFFFFFFFFE;

inline bool is_plausible_pointer(std::uint64_t value) {
  return value >= kPointerMin && value <= kPointerMax;
}

// A game string: a 32-bit byte length (1 to 256) and that many UTF-8 bytes. One read of
// kGameStringBlock bytes; a string whose block runs into unreadable memory still reads when its
// own 4 + length bytes are readable.
Result<std::string> read_game_string(const ProcessHandle& process, std::uint64_t address);
Result<std::string> read_game_string(const AttachedGame& game, std::uint64_t address);

// A game vector of 8-byte elements, from its begin and end words at two module offsets.
struct PointerArray {
  std::uint64_t begin = 0;
  std::uint64_t end = 0;
  std::uint64_t count = 0;
  friend bool operator==(const PointerArray&, const PointerArray&) = default;
};

Result<PointerArray> read_pointer_array(const AttachedGame& game, std::uint64_t data_offset,
                                        std::uint64_t end_offset);

// Little-endian words at an absolute address; no range is checked.
Result<std::uint32_t> read_u32(const AttachedGame& game, std::uint64_t address);
Result<std::uint64_t> read_u64(const AttachedGame& game, std::uint64_t address);

// The game's current date from `rva_current_date` of the build in use; none when the build has
// no date word, the word cannot be read or holds no valid date.
std::optional<fields::GameDate> read_current_date(const AttachedGame& game);

}  // namespace velquor::process
