#pragma once
// The small typed readers every record reader builds on. Each is one platform read through the
// attached game's process handle; read errors come back unchanged.

#include <cstdint>
#include <string>

#include "core/result.hpp"
#include "process/game_process.hpp"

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

// Last address at which an 8-byte word still lies wholly below 0x7FFFFFFFFFFF.
inline constexpr std::uint64_t kWordReadMax = 0x7FFFFFFFFFF7;

inline bool is_word_read_start(std::uint64_t address) {
  return address >= kPointerMin && address <= kWordReadMax;
}

// A game string: a 32-bit byte length (1 to 256) and that many UTF-8 bytes. One read of
// kGameStringBlock bytes; a string whose block runs into unreadable memory still reads when its
// own 4 + length bytes are readable.
Result<std::string> read_game_string(const ProcessHandle& process, std::uint64_t address);
Result<std::string> read_game_string(const GameProcess& game, std::uint64_t address);

// A game vector of 8-byte elements, from its begin and end words at two module offsets.
struct PointerArray {
  std::uint64_t begin = 0;
  std::uint64_t end = 0;
  std::uint64_t count = 0;
  friend bool operator==(const PointerArray&, const PointerArray&) = default;
};

Result<PointerArray> read_pointer_array(const GameProcess& game, std::uint64_t data_offset,
                                        std::uint64_t end_offset);

// Little-endian words at an absolute address; no range is checked.
Result<std::uint32_t> read_u32(const GameProcess& game, std::uint64_t address);
Result<std::uint64_t> read_u64(const GameProcess& game, std::uint64_t address);

}  // namespace velquor::process
