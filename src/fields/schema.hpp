#pragma once
// The per-release description of the game's records: where every field of a player, staff member,
// club or stadium lies, how sub-records hang off a record, record sizes and the release's special
// layouts. Three built-in schemas, immutable program data, read by both threads.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace velquor::fields {

enum class FieldLocation : std::uint16_t { Own = 0, Relation = 1, Absent = 2 };

enum class ValueKind : std::uint16_t {
  RawByte = 0,
  ScaledByte = 1,
  U16 = 2,
  BoundedU16 = 3,
  U32 = 4,
  Date = 5,
  Pointer = 6,
  Text = 7,
  TicketPrice = 8,
  RoleRating = 9,
};

enum class EntityKind : std::uint8_t { Player = 0, Staff = 1, Club = 2, Stadium = 3 };

enum class FieldSection : std::uint8_t {
  Ability = 0,
  Behaviour = 1,
  Coaching = 2,
  Contract = 3,
  Condition = 4,
  Facilities = 5,
  Finance = 6,
  Feet = 7,
  General = 8,
  Goalkeeping = 9,
  Hidden = 10,
  Links = 11,
  Knowledge = 12,
  Medical = 13,
  Mental = 14,
  Personality = 15,
  Physical = 16,
  Positions = 17,
  Reputation = 18,
  SetPieces = 19,
  StaffRoles = 20,
  TacticalStyle = 21,
  Technical = 22,
  Traits = 23,
};

struct FieldDef {
  FieldLocation location;
  ValueKind kind;
  std::uint16_t max;  // bound of a BoundedU16; 0 for every other kind
  std::uint64_t offset;
  std::string_view relation;  // name of a RelationDef for Relation fields; empty otherwise
  std::string_view key;
  std::string_view label;
  EntityKind entity;
  FieldSection section;
};

struct RelationDef {
  std::string_view name;
  std::string_view parent;  // empty: the pointer lies in the entity's own record
  std::uint64_t pointer_offset;
  std::uint64_t size;
};

struct LevelLabel {
  std::uint64_t code;
  std::string_view label;
};

// A staff field that lies `human_manager_block_size` bytes further on in a human-manager object.
struct MovedField {
  std::uint64_t offset;
  std::uint64_t size;
};

// Layouts of the player detail lists and of a person's languages, licences and formations; their
// contents belong to the record loaders.
struct PlayerDetailsLayout;
struct StaffDetailsLayout;

struct ReleaseSchema {
  std::span<const FieldDef> player_fields;
  std::span<const FieldDef> staff_fields;
  std::span<const FieldDef> club_fields;
  std::span<const FieldDef> stadium_fields;
  std::span<const RelationDef> player_relations;
  std::span<const RelationDef> staff_relations;
  std::span<const RelationDef> club_relations;
  std::span<const RelationDef> stadium_relations;
  std::span<const LevelLabel> level_labels;
  std::span<const MovedField> human_manager_fields;
  const PlayerDetailsLayout* player_details;
  const StaffDetailsLayout* staff_details;
  std::uint64_t player_record_size;
  std::uint64_t staff_record_size;
  std::uint64_t club_read_size;
  std::uint64_t home_stadium_record_size;
  std::uint64_t human_manager_block_size;
  std::uint64_t player_coach_insert_offset;
  std::uint64_t player_coach_insert_size;
  std::uint16_t base_year;
};

const ReleaseSchema& fm24_schema();
const ReleaseSchema& fm26_schema();
const ReleaseSchema& fm27_schema();

// The definition with that key from any of the four lists, or none. Built-in schemas use a key
// index built once per process; any other schema is scanned in list order.
const FieldDef* find_field(const ReleaseSchema& schema, std::string_view key);

// The definition's offset when the key is found and not Absent (for a Relation field, the offset
// within its sub-record).
std::optional<std::uint64_t> field_offset(const ReleaseSchema& schema, std::string_view key);

}  // namespace velquor::fields
