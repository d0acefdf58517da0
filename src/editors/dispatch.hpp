#pragma once
// Which editor draws a catalogue field, the fields of one display section, and the rows of the
// staff role ratings.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/bytes.hpp"
#include "core/colour.hpp"
#include "fields/schema.hpp"

namespace velquor::editors {

enum class EditorKind { None, Rating, U16, U32Money, DateOfBirth };

// None for an absent field and for the kinds no editor serves.
EditorKind editor_kind(const fields::FieldDef& def);

// The bound `field_editor` gives `u16_editor`: 65535, or the definition's own for BoundedU16.
std::uint16_t u16_bound(const fields::FieldDef& def);

// The schema's list by number: 0 players, 1 staff, 2 clubs, 3 stadiums; anything else is 0.
std::span<const fields::FieldDef> catalogue_list(const fields::ReleaseSchema& schema,
                                                 std::uint8_t list);

// The fields of one section, in catalogue order.
std::vector<const fields::FieldDef*> section_fields(const fields::ReleaseSchema& schema,
                                                    std::uint8_t list,
                                                    fields::FieldSection section);

struct RoleRow {
  std::string_view label;
  std::string text;  // "{:>2}"
  Rgba colour;
};

// The staff role ratings of a role record (bytes 0 to 14), in catalogue order; zeros left out
// when `hide_zeros`.
std::vector<RoleRow> role_rows(const fields::ReleaseSchema& schema, ByteView role_record,
                               bool hide_zeros);

}  // namespace velquor::editors
