#pragma once
// Row builders for the catalogue data, so that each definition is one short line. Only the
// catalogue sources include this.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fields/schema.hpp"

namespace velquor::fields::catalogue_rows {

// The bound of a BoundedU16 field, written in place of the kind.
struct Bounded {
  std::uint16_t max;
};
constexpr Bounded bounded(std::uint16_t max) { return Bounded{max}; }

// The entity is filled in by `rows`, which knows the list.
constexpr FieldDef own(std::string_view key, std::string_view label, ValueKind kind,
                       FieldSection section, std::uint64_t offset) {
  return FieldDef{FieldLocation::Own, kind, 0, offset, {}, key, label, EntityKind::Player, section};
}
constexpr FieldDef own(std::string_view key, std::string_view label, Bounded bound,
                       FieldSection section, std::uint64_t offset) {
  return FieldDef{FieldLocation::Own, ValueKind::BoundedU16, bound.max, offset, {}, key, label,
                  EntityKind::Player, section};
}

// A value in the sub-record reached through `relation`; the offset is within that sub-record.
constexpr FieldDef in(std::string_view key, std::string_view label, ValueKind kind,
                      FieldSection section, std::string_view relation, std::uint64_t offset) {
  return FieldDef{FieldLocation::Relation, kind, 0, offset, relation, key, label,
                  EntityKind::Player, section};
}

// A field the release lists but does not have: always stored as offset 0, no relation, RawByte.
constexpr FieldDef absent(std::string_view key, std::string_view label, FieldSection section) {
  return FieldDef{FieldLocation::Absent, ValueKind::RawByte, 0, 0, {}, key, label,
                  EntityKind::Player, section};
}

template <std::size_t N>
constexpr std::array<FieldDef, N> rows(EntityKind entity, const FieldDef (&list)[N]) {
  std::array<FieldDef, N> out{};
  for (std::size_t i = 0; i < N; ++i) {
    out[i] = list[i];
    out[i].entity = entity;
  }
  return out;
}

}  // namespace velquor::fields::catalogue_rows
