/*
 * Computes the address of the date word from the module base and the build's offset, reads and
 * decodes the word, and gives none at the first step that fails.
 */
#include "game_identity/current_date.hpp"

#include <cstdint>

#include "process/readers.hpp"

namespace velquor::game_identity {

namespace {

// The last address at which a 4-byte word still lies wholly below kPointerMax + 1.
constexpr std::uint64_t kDateWordMax = 0x7FFFFFFFFFFB;

}  // namespace

std::optional<fields::GameDate> read_current_date(const AttachedGame& game) {
  const std::uint64_t rva = game.build.addresses.rva_current_date;
  if (rva == 0) return std::nullopt;
  // Comparing against UINT64_MAX - rva keeps the addition below from wrapping round to a small
  // address that could pass the range check.
  if (game.module_base > UINT64_MAX - rva) return std::nullopt;
  const std::uint64_t address = game.module_base + rva;
  if (address < process::kPointerMin || address > kDateWordMax) return std::nullopt;
  const auto word = process::read_u32(game, address);
  if (!word) return std::nullopt;
  const fields::GameDate date = fields::decode_game_date(*word);
  if (!fields::is_valid_game_date(date)) return std::nullopt;
  return date;
}

}  // namespace velquor::game_identity
