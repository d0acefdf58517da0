// Field lists until the catalogue data lands: every list empty.
#include "fields/catalogue.hpp"

namespace velquor::fields {

// A default span has size zero and a null data pointer, so looping over it does nothing, while
// taking its first element is undefined. Any list returned here must have static storage, because
// a span does not own its elements.
std::span<const FieldDef> fm24_player_fields() { return {}; }
std::span<const FieldDef> fm24_staff_fields() { return {}; }
std::span<const FieldDef> fm24_club_fields() { return {}; }
std::span<const FieldDef> fm24_stadium_fields() { return {}; }
std::span<const FieldDef> fm26_player_fields() { return {}; }
std::span<const FieldDef> fm26_staff_fields() { return {}; }
std::span<const FieldDef> fm26_club_fields() { return {}; }
std::span<const FieldDef> fm26_stadium_fields() { return {}; }
std::span<const FieldDef> fm27_player_fields() { return {}; }
std::span<const FieldDef> fm27_staff_fields() { return {}; }
std::span<const FieldDef> fm27_club_fields() { return {}; }
std::span<const FieldDef> fm27_stadium_fields() { return {}; }

}  // namespace velquor::fields
