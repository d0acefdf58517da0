#pragma once
// The only door to the game process: finding processes and modules, opening a process, reading
// and writing its memory. Every failure comes back as the system's text; nothing is retried and
// nothing is kept between calls.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/bytes.hpp"
#include "core/result.hpp"
#include "process/platform/process_api.hpp"
#include "process/platform/process_handle.hpp"

namespace velquor::process {

// Platform names hold at most this many UTF-16 units.
inline constexpr std::size_t kMaxExeNameUnits = 260;
inline constexpr std::size_t kMaxModuleNameUnits = 256;
inline constexpr std::size_t kMaxModulePathUnits = 260;  // Windows' own limit (MAX_PATH)

// One module found in a process.
struct GameModule {
  std::string path;  // the full path of the module's file, as it can be opened
  std::uint64_t base = 0;
  std::uint32_t size = 0;
  // The file at `path` is no longer the one the game mapped: it was replaced or deleted on disk
  // after the game started, so nothing read from it speaks for the running game.
  bool file_replaced = false;
  std::uint64_t end() const { return base + size; }
  friend bool operator==(const GameModule&, const GameModule&) = default;
};

// The IDs of every process whose executable name equals `name` regardless of case, ascending
// (duplicates kept). None is an empty list, not an error.
Result<std::vector<std::uint32_t>> list_processes_by_name(ProcessApi& api, std::string_view name);

// The first module of the process whose name equals `name` regardless of case.
Result<GameModule> find_module(ProcessApi& api, std::uint32_t pid, std::string_view name);

Result<ProcessHandle> open_game_process(ProcessApi& api, std::uint32_t pid);

// Exactly `length` bytes at `address`, or the failure; a partial buffer is never returned.
Result<Bytes> read_memory(const ProcessHandle& process, std::uint64_t address,
                          std::uint64_t length);

// read_memory into a buffer of the caller's: one read of `out.size()` bytes, the same texts. On
// failure `out` is all zeros.
Result<void> read_memory_into(const ProcessHandle& process, std::uint64_t address,
                              std::span<std::uint8_t> out);

// Up to `out.size()` bytes at `address`: the number copied (a read that runs into unreadable
// memory comes back short on systems that allow it), or the failure when nothing could be read.
// Bytes past the count are zero.
Result<std::size_t> read_memory_prefix(const ProcessHandle& process, std::uint64_t address,
                                       std::span<std::uint8_t> out);

// Writes all bytes or fails. Nothing is read back.
Result<void> write_memory(const ProcessHandle& process, std::uint64_t address, ByteView bytes);

// A piece of a scatter read that failed, with the text read_memory would have given for it.
struct PieceFailure {
  std::size_t index = 0;
  std::string text;
  friend bool operator==(const PieceFailure&, const PieceFailure&) = default;
};

// Reads every piece as read_memory_into would, in as few platform calls as the system allows (the
// search lists' main road). Returns the failed pieces in ascending order (none when all read);
// their buffers are zeroed. A piece of no bytes always reads.
std::vector<PieceFailure> read_memory_scatter(const ProcessHandle& process,
                                              std::span<const ReadPiece> pieces);

}  // namespace velquor::process
