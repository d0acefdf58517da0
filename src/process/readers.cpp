#include "process/readers.hpp"

#include <array>
#include <string_view>

#include <fmt/format.h>

#include "core/bytes.hpp"
#include "core/text.hpp"
#include "process/memory.hpp"

namespace velquor::process {

namespace {

template <class T>
Result<T> read_word(const GameProcess& game, std::uint64_t address) {
  std::array<std::uint8_t, sizeof(T)> bytes{};
  if (auto read = read_memory_into(game.process, address, bytes); !read) {
    return fail(std::move(read.error()));
  }
  return load_le_unchecked<T>(bytes.data());
}

}  // namespace

Result<std::string> read_game_string(const ProcessHandle& process, std::uint64_t address) {
  if (address < kNamePointerMin || address > kNamePointerMax) return fail("invalid name pointer");
  // One read of the whole block whatever the length: fetching the length first would double the
  // calls. A string near the end of readable memory reads short; that is enough when the part
  // read covers the length word and the text.
  std::array<std::uint8_t, kGameStringBlock> block{};
  const auto got = read_memory_prefix(process, address, block);
  std::size_t have = got ? *got : 0;
  if (have < 4) {
    // Windows fails a read that runs into unreadable memory whole: ask for the length alone.
    if (auto word = read_memory_into(process, address, std::span(block).first(4)); !word) {
      return fail(std::move(word.error()));
    }
    have = 4;
  }
  const auto length = load_le_unchecked<std::uint32_t>(block.data());
  if (length < 1 || length > kGameStringMaxLength) {
    return fail(fmt::format("bad name length: {}", length));
  }
  if (have < 4 + std::size_t{length}) {
    if (auto exact = read_memory_into(process, address, std::span(block).first(4 + length));
        !exact) {
      return fail(std::move(exact.error()));
    }
  }
  const std::string_view text(reinterpret_cast<const char*>(block.data() + 4), length);
  if (auto error = utf8_error(text)) return fail(fmt::format("name UTF-8 error: {}", *error));
  return std::string(text);
}

Result<std::string> read_game_string(const GameProcess& game, std::uint64_t address) {
  return read_game_string(game.process, address);
}

Result<PointerArray> read_pointer_array(const GameProcess& game, std::uint64_t data_offset,
                                        std::uint64_t end_offset) {
  auto begin = read_word<std::uint64_t>(game, game.module_base + data_offset);
  if (!begin) return fail(std::move(begin.error()));
  auto end = read_word<std::uint64_t>(game, game.module_base + end_offset);
  if (!end) return fail(std::move(end.error()));
  if (!is_plausible_pointer(*begin) || !is_plausible_pointer(*end) || *end < *begin ||
      (*end - *begin) % 8 != 0) {
    return fail(fmt::format(
        "bad pointer array at gp+0x{:X}: data=0x{:X} end=0x{:X} (RVA moved by a game patch? run "
        "Tools/scan-arrays.sh)",
        data_offset, *begin, *end));
  }
  return PointerArray{*begin, *end, (*end - *begin) / 8};
}

Result<std::uint32_t> read_u32(const GameProcess& game, std::uint64_t address) {
  return read_word<std::uint32_t>(game, address);
}

Result<std::uint64_t> read_u64(const GameProcess& game, std::uint64_t address) {
  return read_word<std::uint64_t>(game, address);
}

}  // namespace velquor::process
