#pragma once
// The field lists of the three releases, in list order. Defined with the catalogue data.

#include <span>

#include "fields/schema.hpp"

namespace velquor::fields {

std::span<const FieldDef> fm24_player_fields();
std::span<const FieldDef> fm24_staff_fields();
std::span<const FieldDef> fm24_club_fields();
std::span<const FieldDef> fm24_stadium_fields();
std::span<const FieldDef> fm26_player_fields();
std::span<const FieldDef> fm26_staff_fields();
std::span<const FieldDef> fm26_club_fields();
std::span<const FieldDef> fm26_stadium_fields();
std::span<const FieldDef> fm27_player_fields();
std::span<const FieldDef> fm27_staff_fields();
std::span<const FieldDef> fm27_club_fields();
std::span<const FieldDef> fm27_stadium_fields();

}  // namespace velquor::fields
