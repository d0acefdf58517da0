/*
 * Follows named chains of pointers from a record in the running game and reads single values at
 * their ends. A relation names one pointer, found either in the record itself or in the object its
 * parent relation leads to. The readers by key look a field up in the schema, resolve its relation
 * where it has one, and add the field's offset to the address reached. Nothing is cached: each
 * call walks the chain again, and an address it returns is good only while the game leaves that
 * object in place.
 */
#include "person/live_access.hpp"

#include <cstddef>
#include <utility>

#include "core/bytes.hpp"
#include "person/game_structures.hpp"
#include "process/memory.hpp"
#include "process/readers.hpp"

namespace velquor::person {

namespace {

// The last address at which all 8 bytes of a pointer still lie in user space.
constexpr std::uint64_t kLastPointerSlot = 0x7FFFFFFFFFF6;

// When two relations share a name, the first in the list wins. The result points into the caller's
// list.
const fields::RelationDef* first_named(std::span<const fields::RelationDef> relations,
                                       std::string_view name) {
  for (const fields::RelationDef& r : relations) {
    if (r.name == name) return &r;
  }
  return nullptr;
}

// `links_left` bounds the chain by the list's length, so a list whose parents form a cycle ends
// instead of recursing without end.
std::optional<std::uint64_t> resolve(const game_identity::AttachedGame& game,
                                     std::uint64_t record_address, std::string_view name,
                                     std::span<const fields::RelationDef> relations,
                                     const OffsetMapping& mapping, std::size_t links_left) {
  // The count starts at the number of relations, which is the longest chain without a repeat: with
  // 3 relations the calls get 3, 2 and 1, and a fourth stops here.
  if (links_left == 0) return std::nullopt;
  const fields::RelationDef* relation = first_named(relations, name);
  if (relation == nullptr) return std::nullopt;

  std::optional<std::uint64_t> slot;
  // The parent is resolved first and its object becomes the base. If A sits at 0x10 in the record
  // and B has parent A and offset 0x20, resolving B reads the word at record + 0x10, then the word
  // at that value + 0x20, and returns the latter.
  if (!relation->parent.empty()) {
    const auto parent =
        resolve(game, record_address, relation->parent, relations, mapping, links_left - 1);
    if (!parent) return std::nullopt;
    slot = checked_add(*parent, relation->pointer_offset);
  } else {
    // Only offsets in the record itself are mapped, since the shifted layout belongs to that
    // object and not to those its pointers lead to. An empty mapping leaves the offset as it is.
    const std::uint64_t mapped =
        mapping ? mapping(relation->pointer_offset) : relation->pointer_offset;
    slot = checked_add(record_address, mapped);
  }
  if (!slot || *slot > kLastPointerSlot) return std::nullopt;

  const auto value = process::read_u64(game, *slot);
  // A null or implausible pointer ends the chain here, so it never becomes the base of a child
  // relation.
  if (!value || !process::is_plausible_pointer(*value)) return std::nullopt;
  return *value;
}

}  // namespace

// Despite the name, the result is the start of the object the relation points to; callers add a
// field's offset themselves. The record address is checked here because resolve does not check it.
std::optional<std::uint64_t> resolve_field_address(const game_identity::AttachedGame& game,
                                                   std::uint64_t record_address,
                                                   std::string_view name,
                                                   std::span<const fields::RelationDef> relations,
                                                   const OffsetMapping& mapping) {
  if (!process::is_plausible_pointer(record_address) || relations.empty()) return std::nullopt;
  return resolve(game, record_address, name, relations, mapping, relations.size());
}

// Serves only text fields reached through a relation; a text held directly in the record gives
// nothing. `relations` must be the list that belongs to the kind of record at `record_address`, as
// the schema lookup does not choose it.
std::optional<std::string> read_text_by_key(const game_identity::AttachedGame& game,
                                            std::uint64_t record_address, std::string_view key,
                                            std::span<const fields::RelationDef> relations,
                                            const OffsetMapping& mapping) {
  const fields::ReleaseSchema* schema = schema_of(game);
  if (schema == nullptr) return std::nullopt;
  const fields::FieldDef* def = fields::find_field(*schema, key);
  if (def == nullptr || def->location != fields::FieldLocation::Relation ||
      def->kind != fields::ValueKind::Text) {
    return std::nullopt;
  }
  const auto sub = resolve_field_address(game, record_address, def->relation, relations, mapping);
  if (!sub) return std::nullopt;
  const auto slot = checked_add(*sub, def->offset);
  if (!slot) return std::nullopt;
  // The field holds a pointer to the string, not the string, so one more step is needed.
  const auto pointer = process::read_u64(game, *slot);
  if (!pointer) return std::nullopt;
  auto text = process::read_game_string(game, *pointer);
  if (!text) return std::nullopt;
  return std::move(*text);
}

std::optional<std::uint64_t> resolve_relation(const game_identity::AttachedGame& game,
                                              std::uint64_t club_address, std::string_view name) {
  const fields::ReleaseSchema* schema = schema_of(game);
  if (schema == nullptr) return std::nullopt;
  const auto address =
      resolve_field_address(game, club_address, name, schema->club_relations, identity_offset);
  if (!address) return std::nullopt;

  const std::uint64_t finance_class = game.build.addresses.full_finance_vtable_rva;
  // Only "finance" has its class checked, and only when the build has an address for that class;
  // otherwise the resolved address is returned as it is.
  if (name != "finance" || finance_class == 0) return address;
  const auto expected = checked_add(game.module_base, finance_class);
  const auto vtable = process::read_u64(game, *address);
  // A plausible pointer may still lead to an object of another class, whose first word then
  // differs, and that counts as not found.
  if (!expected || !vtable || *vtable != *expected) return std::nullopt;
  return address;
}

// Narrower values are widened without a sign: a byte of 0xFF gives 255, not -1.
std::optional<std::uint32_t> read_game_u32_by_key(const game_identity::AttachedGame& game,
                                                  std::uint64_t club_address,
                                                  std::string_view key) {
  const fields::ReleaseSchema* schema = schema_of(game);
  if (schema == nullptr) return std::nullopt;
  const fields::FieldDef* def = fields::find_field(*schema, key);
  if (def == nullptr || def->location == fields::FieldLocation::Absent) return std::nullopt;

  // A field outside any relation is read from the club record itself; for a relation the base is
  // replaced, and is empty when the chain fails.
  std::optional<std::uint64_t> base = club_address;
  if (def->location == fields::FieldLocation::Relation) {
    base = resolve_relation(game, club_address, def->relation);
  }
  if (!base) return std::nullopt;
  const auto address = checked_add(*base, def->offset);
  if (!address) return std::nullopt;
  switch (live_read_width(*def)) {
    case 1: {
      const auto value = process::read_memory(game.process, *address, 1);
      if (!value) return std::nullopt;
      return (*value)[0];
    }
    case 2: {
      const auto value = process::read_memory(game.process, *address, 2);
      if (!value) return std::nullopt;
      return load_le_unchecked<std::uint16_t>(value->data());
    }
    case 4: {
      const auto value = process::read_u32(game, *address);
      if (!value) return std::nullopt;
      return *value;
    }
    default:
      return std::nullopt;
  }
}

// The key is tested before the kind: read with the two bytes of a U16, a budget of 70000 would
// come out as 4464.
std::size_t live_read_width(const fields::FieldDef& def) {
  // The transfer budget is a 32-bit money word although the catalogue lists it as U16; the
  // search lists and the validation read it whole.
  if (def.key == "c_transfer_budget") return 4;
  // A kind not named here has width 0, which read_game_u32_by_key turns into no value without
  // reading memory at the field's address.
  switch (def.kind) {
    case fields::ValueKind::RawByte: return 1;
    case fields::ValueKind::U16:
    case fields::ValueKind::BoundedU16: return 2;
    case fields::ValueKind::U32: return 4;
    default: return 0;
  }
}

}  // namespace velquor::person
