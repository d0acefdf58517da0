#include "person/existing_names.hpp"

#include <algorithm>
#include <array>
#include <span>
#include <unordered_map>
#include <utility>

#include "core/bytes.hpp"
#include "fields/schema.hpp"
#include "person/game_structures.hpp"
#include "process/memory.hpp"
#include "process/readers.hpp"

namespace velquor::person {

namespace {

// An array of count x 8 bytes must not overflow the read length.
constexpr std::uint64_t kMaxArrayCount = std::uint64_t{1} << 61;

using NameCounts = std::unordered_map<std::uint64_t, std::uint32_t>;

// The offsets of the three name slots of one entity, or none when any key is missing or absent.
std::optional<std::array<std::uint64_t, 3>> slot_offsets(const fields::ReleaseSchema& schema,
                                                         std::span<const NameSlot, 3> slots) {
  std::array<std::uint64_t, 3> offsets{};
  for (std::size_t i = 0; i < slots.size(); ++i) {
    const fields::FieldDef* def = fields::find_field(schema, slots[i].key);
    if (def == nullptr || def->location == fields::FieldLocation::Absent) return std::nullopt;
    offsets[i] = def->offset;
  }
  return offsets;
}

// The array's pointers in one read; none when it cannot be read.
std::optional<Bytes> read_array(const game_identity::AttachedGame& game, EntityArray array) {
  if (array.count >= kMaxArrayCount) return std::nullopt;
  if (array.count == 0) return Bytes{};
  auto bytes = process::read_memory(game.process, array.begin, array.count * 8);
  if (!bytes) return std::nullopt;
  return std::move(*bytes);
}

// Adds one to the record each slot of the person at `person` points to; `shift` gives the place
// of a plain-layout offset in this person's object.
template <class Shift>
void count_slots(const game_identity::AttachedGame& game, std::uint64_t person,
                 const std::array<std::uint64_t, 3>& offsets, Shift&& shift, NameCounts& counts) {
  for (const std::uint64_t offset : offsets) {
    const auto slot = checked_add(person, shift(offset));
    if (!slot) continue;
    const auto record = process::read_u64(game, *slot);
    if (!record || !is_plausible_address(*record)) continue;
    ++counts[*record];
  }
}

}  // namespace

bool name_entry_before(const NameEntry& a, const NameEntry& b) {
  // std::string compares as unsigned bytes (char_traits<char>::compare is memcmp-like), and a
  // prefix sorts before the longer text.
  if (const int order = a.text.compare(b.text); order != 0) return order < 0;
  if (a.used_by != b.used_by) return a.used_by > b.used_by;
  return a.record < b.record;
}

std::optional<std::vector<NameEntry>> load_existing_names(const game_identity::AttachedGame& game,
                                                          EntityArray humans, EntityArray staff) {
  const fields::ReleaseSchema* schema = schema_of(game);
  if (schema == nullptr || schema->staff_details == nullptr) return std::nullopt;
  const auto player_offsets = slot_offsets(*schema, PLAYER_NAME_SLOTS);
  const auto staff_offsets = slot_offsets(*schema, STAFF_NAME_SLOTS);
  if (!player_offsets || !staff_offsets) return std::nullopt;

  NameCounts counts;

  const auto players = read_array(game, humans);
  if (!players) return std::nullopt;
  for (std::size_t i = 0; i + 8 <= players->size(); i += 8) {
    const auto person = load_le_unchecked<std::uint64_t>(players->data() + i);
    if (!is_plausible_address(person)) continue;
    const std::uint64_t extra = player_coach_extra(game, person);
    count_slots(
        game, person, *player_offsets,
        [&](std::uint64_t offset) { return translate_player_offset(*schema, offset, extra); },
        counts);
  }

  const auto staff_members = read_array(game, staff);
  if (!staff_members) return std::nullopt;
  for (std::size_t i = 0; i + 8 <= staff_members->size(); i += 8) {
    const auto person = load_le_unchecked<std::uint64_t>(staff_members->data() + i);
    if (!is_plausible_address(person)) continue;
    const std::uint64_t block = human_manager_block(game, person);
    // Offsets are small, so a shift by the block cannot overflow; the sum with the person is
    // checked where it is formed.
    count_slots(
        game, person, *staff_offsets, [&](std::uint64_t offset) { return offset + block; }, counts);
  }

  std::vector<NameEntry> names;
  names.reserve(counts.size());
  for (const auto& [record, used_by] : counts) {
    const auto string = process::read_u64(game, record);
    if (!string) continue;
    auto text = process::read_game_string(game, *string);
    if (!text) continue;
    names.push_back(NameEntry{std::move(*text), record, used_by});
  }
  std::sort(names.begin(), names.end(), name_entry_before);
  return names;
}

}  // namespace velquor::person
