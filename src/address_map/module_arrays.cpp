/*
 * Reads the game's pointer arrays with every address computation checked for overflow before use,
 * and builds the quick plausibility test on those readers. An array is found through two module
 * words that hold its begin and end; its elements are then read one by one from the begin address.
 * The quick check turns any read error into an empty result, while the two readers pass the error
 * text on.
 */
#include "address_map/module_arrays.hpp"

#include <limits>

namespace velquor::address_map {

namespace {

constexpr std::uint64_t kU64Max = std::numeric_limits<std::uint64_t>::max();

// The address base + rva, checked as the start of an 8-byte read.
Result<void> check_module_word(const game_identity::AttachedGame& game, std::uint64_t rva) {
  // Compares against the maximum minus rva because the sum itself would wrap: with rva 0x10, a
  // base above 0xFFFFFFFFFFFFFFEF is refused.
  if (game.module_base > kU64Max - rva) return fail("module address overflow");
  if (!process::is_word_read_start(game.module_base + rva)) return fail("invalid memory range");
  return {};
}

}  // namespace

Result<process::PointerArray> read_module_array(const game_identity::AttachedGame& game,
                                                std::uint64_t data_rva, std::uint64_t end_rva) {
  if (auto ok = check_module_word(game, data_rva); !ok) return fail(std::move(ok.error()));
  if (auto ok = check_module_word(game, end_rva); !ok) return fail(std::move(ok.error()));
  return process::read_pointer_array(game, data_rva, end_rva);
}

Result<std::uint64_t> read_array_element(const game_identity::AttachedGame& game,
                                         std::uint64_t begin, std::uint64_t index,
                                         std::uint64_t span) {
  // From 2^61 on, index * 8 no longer fits in 64 bits and would wrap to a small offset; the
  // largest index let through gives offset 2^64 - 8.
  if (index >= (std::uint64_t{1} << 61)) return fail("array index overflow");
  const std::uint64_t offset = index * 8;
  if (begin > kU64Max - offset) return fail("array address overflow");
  const std::uint64_t slot = begin + offset;
  if (!process::is_word_read_start(slot)) return fail("invalid memory range");
  auto value = process::read_u64(game, slot);
  if (!value) return fail(std::move(value.error()));
  // A zero span is refused first, since span - 1 would wrap. The rest ensures that the record's
  // last byte has an address: value 0x5000 with span 0x100 ends at 0x50FF.
  if (span == 0 || *value > kU64Max - (span - 1)) return fail("invalid memory range");
  // Both the first and the last byte must be plausible, so a record that starts in range but runs
  // out of it is refused.
  if (!process::is_plausible_pointer(*value) ||
      !process::is_plausible_pointer(*value + (span - 1))) {
    return fail("invalid memory range");
  }
  return *value;
}

std::optional<ArrayCounts> quick_check_arrays(const game_identity::AttachedGame& game) {
  const game_identity::ModuleAddresses& a = game.build.addresses;
  const auto humans = read_module_array(game, a.rva_humans_data, a.rva_humans_end);
  if (!humans) return std::nullopt;
  const auto staff = read_module_array(game, a.rva_staff_data, a.rva_staff_end);
  if (!staff) return std::nullopt;
  const auto clubs = read_module_array(game, a.rva_clubs_data, a.rva_clubs_end);
  if (!clubs) return std::nullopt;
  if (!process::is_plausible_pointer(humans->begin) ||
      !process::is_plausible_pointer(staff->begin) ||
      !process::is_plausible_pointer(clubs->begin)) {
    return std::nullopt;
  }
  if (humans->count < kMinHumans || humans->count > kMaxHumans) return std::nullopt;
  if (staff->count < kMinStaff || staff->count > kMaxStaff) return std::nullopt;
  if (clubs->count < kMinClubs || clubs->count > kMaxClubs) return std::nullopt;
  // The lower bound on clubs, already checked, keeps these indexes inside the array. Span 1 tests
  // only the pointer itself, not a whole club record.
  for (std::uint64_t i = 0; i < kQuickCheckClubs; ++i) {
    if (!read_array_element(game, clubs->begin, i, 1)) return std::nullopt;
  }
  return ArrayCounts{humans->count, staff->count, clubs->count};
}

}  // namespace velquor::address_map
