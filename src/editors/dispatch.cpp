/*
 * Maps catalogue definitions to what the interface draws: the editor for a field, the fields of a
 * section, and finished rows for the staff roles. The schema drives all of it, and nothing here
 * writes to a record. The results refer back to the schema's entries instead of copying them.
 */
#include "editors/dispatch.hpp"

#include <fmt/format.h>

#include "editors/colours.hpp"

namespace velquor::editors {

using fields::FieldLocation;
using fields::ValueKind;

EditorKind editor_kind(const fields::FieldDef& def) {
  if (def.location == FieldLocation::Absent) return EditorKind::None;
  switch (def.kind) {
    case ValueKind::RawByte:
    case ValueKind::ScaledByte:
      return EditorKind::Rating;
    case ValueKind::U16:
    case ValueKind::BoundedU16:
      return EditorKind::U16;
    case ValueKind::U32:
      return EditorKind::U32Money;
    case ValueKind::Date:
      return EditorKind::DateOfBirth;
    case ValueKind::Pointer:
    case ValueKind::Text:
    case ValueKind::TicketPrice:
    case ValueKind::RoleRating:
      return EditorKind::None;
  }
  // Reached only by a kind value outside the listed ones.
  return EditorKind::None;
}

std::uint16_t u16_bound(const fields::FieldDef& def) {
  return def.kind == ValueKind::BoundedU16 ? def.max : std::uint16_t{65535};
}

std::span<const fields::FieldDef> catalogue_list(const fields::ReleaseSchema& schema,
                                                 std::uint8_t list) {
  switch (list) {
    case 1: return schema.staff_fields;
    case 2: return schema.club_fields;
    case 3: return schema.stadium_fields;
    default: return schema.player_fields;
  }
}

// The pointers lead to the catalogue's own entries, so they are valid only as long as that list
// is.
std::vector<const fields::FieldDef*> section_fields(const fields::ReleaseSchema& schema,
                                                    std::uint8_t list,
                                                    fields::FieldSection section) {
  std::vector<const fields::FieldDef*> kept;
  for (const auto& def : catalogue_list(schema, list)) {
    if (def.section == section) kept.push_back(&def);
  }
  return kept;
}

std::vector<RoleRow> role_rows(const fields::ReleaseSchema& schema, ByteView role_record,
                               bool hide_zeros) {
  std::vector<RoleRow> rows;
  for (const auto& def : schema.staff_fields) {
    if (def.section != fields::FieldSection::StaffRoles) continue;
    if (def.location == FieldLocation::Absent || def.offset > 14) continue;
    // A record shorter than the role bytes loses the rows it cannot supply; this check must come
    // before the read below.
    if (def.offset >= role_record.size()) continue;
    const std::uint8_t value = role_record[static_cast<std::size_t>(def.offset)];
    if (value == 0 && hide_zeros) continue;
    // The number is padded to two places, so 7 becomes " 7". The label is a view, so its text must
    // outlive the row.
    rows.push_back(RoleRow{def.label, fmt::format("{:>2}", unsigned{value}), role_colour(value)});
  }
  return rows;
}

}  // namespace velquor::editors
