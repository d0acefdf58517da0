/*
 * Binds the offsets, sizes and labels of three releases into one immutable ReleaseSchema per
 * release and answers lookups by field key. The schema functions build their object on first call
 * from the constant tables here and the field lists they fetch, then keep returning that same
 * object. find_field recognises such an object by its address and uses a hash index made for it; a
 * schema at another address, even an equal copy, is scanned instead. Schemas and indexes hold
 * views and pointers, so the tables and lists behind them must outlive both.
 */
#include "fields/schema.hpp"

#include <array>
#include <mutex>
#include <string_view>
#include <unordered_map>

#include "fields/catalogue.hpp"

namespace velquor::fields {

namespace {

// Relation lists: name, parent ("" = the entity's own record), pointer offset, bytes read.
constexpr std::array<RelationDef, 5> kFm24PlayerRelations{{
    {"contract", "", 0x340, 112},
    {"team", "", 0x130, 176},
    {"club", "team", 0x30, 208},
    {"nation", "", 0x2E8, 32},
    {"birth_city", "", 0x300, 32},
}};
constexpr std::array<RelationDef, 3> kFm26PlayerRelations{{
    {"contract", "", 0x330, 196},
    {"team", "", 0x130, 176},
    {"club", "team", 0x30, 208},
}};
// Two chains lead to a club: contract, contract_team, owning_club starts at the contract pointer,
// while team, club starts at the player's own team pointer. In all these lists a parent stands
// before its children, so a single pass from top to bottom meets the parent first.
constexpr std::array<RelationDef, 7> kFm27PlayerRelations{{
    {"contract", "", 0x330, 196},
    {"contract_team", "contract", 0x10, 176},
    {"owning_club", "contract_team", 0x30, 208},
    {"team", "", 0x130, 176},
    {"club", "team", 0x30, 208},
    {"nation", "", 0x2F0, 32},
    {"birth_city", "", 0x308, 32},
}};

constexpr std::array<RelationDef, 3> kFm24StaffRelations{{
    {"employment", "", 0x1C0, 88},
    {"team", "employment", 0x10, 176},
    {"club", "team", 0x30, 208},
}};
// The first link is called contract here but employment in the FM24 list. Relation fields refer to
// a relation by this string, so a rename has to reach the field list of the same release.
constexpr std::array<RelationDef, 3> kFm26StaffRelations{{
    {"contract", "", 0x1A8, 96},
    {"team", "contract", 0x10, 176},
    {"club", "team", 0x30, 208},
}};
constexpr std::array<RelationDef, 5> kFm27StaffRelations{{
    {"contract", "", 0x1A8, 96},
    {"team", "contract", 0x10, 176},
    {"club", "team", 0x30, 208},
    {"nation", "", 0x168, 32},
    {"birth_city", "", 0x180, 32},
}};

constexpr std::array<RelationDef, 7> kFm24ClubRelations{{
    {"info", "", 0x100, 312},
    {"finance", "", 0x150, 2080},
    {"budget", "finance", 0x48, 32},
    {"stadium", "", 0xB0, 152},
    {"teams", "", 0x18, 8},
    {"senior_team", "teams", 0x0, 128},
    {"home_stadium", "senior_team", 0x78, 176},
}};
// A parent's byte count must cover the pointers of its children. Here finance reads 80 bytes and
// the budget pointer lies at 0x48 = 72, so an 8-byte pointer takes exactly the last bytes; a
// smaller read would cut it off.
constexpr std::array<RelationDef, 7> kFm26ClubRelations{{
    {"info", "", 0x100, 304},
    {"finance", "", 0x150, 80},
    {"budget", "finance", 0x48, 32},
    {"stadium", "", 0xB0, 152},
    {"teams", "", 0x18, 8},
    {"senior_team", "teams", 0x0, 128},
    {"home_stadium", "senior_team", 0x78, 192},
}};
// The 192 bytes of home_stadium equal home_stadium_record_size in the FM27 schema; the FM26 and
// FM24 pairs (192 and 176) agree in the same way, so change both numbers together.
constexpr std::array<RelationDef, 7> kFm27ClubRelations{{
    {"info", "", 0x100, 304},
    {"finance", "", 0x150, 2224},
    {"stadium", "", 0xB0, 152},
    {"nation", "", 0xE8, 32},
    {"teams", "", 0x18, 8},
    {"senior_team", "teams", 0x0, 176},
    {"home_stadium", "senior_team", 0x78, 192},
}};

// The code is stored beside its label because the codes have gaps: 9 has no row, so the second row
// already holds 10. Look a label up by code, not by position.
constexpr std::array<LevelLabel, 11> kFm24LevelLabels{{
    {8, "Razoável"},
    {10, "Regular"},
    {11, "Razoavelmente Boa"},
    {12, "Bastante Boa"},
    {13, "Boa"},
    {14, "Muito Boa"},
    {15, "Ótima"},
    {16, "Extremamente Boa"},
    {17, "Excelente"},
    {18, "Soberba"},
    {19, "Excepcional"},
}};
// Codes 4 and 15 to 19 have no row here, so a lookup must cope with finding nothing.
constexpr std::array<LevelLabel, 13> kFm27LevelLabels{{
    {2, "Extremamente Baixa"},
    {3, "Muito Baixa"},
    {5, "Bastante Baixa"},
    {6, "Razoavelmente Baixa"},
    {7, "Ligeiramente Baixa"},
    {8, "Razoável"},
    {9, "Quase Regular"},
    {10, "Regular"},
    {11, "Razoavelmente Boa"},
    {12, "Bastante Boa"},
    {13, "Boa"},
    {14, "Muito Boa"},
    {20, "Perfeita"},
}};

// Offsets are those of a plain staff record. In a human-manager object the release's
// human_manager_block_size is added: 0x104 + 856 gives 0x45C for FM24.
constexpr std::array<MovedField, 6> kFm24HumanManagerFields{{
    {0x104, 4}, {0x108, 4}, {0x13C, 4}, {0x150, 16}, {0x170, 8}, {0x1F8, 8},
}};
constexpr std::array<MovedField, 6> kFm26HumanManagerFields{{
    {0x10C, 4}, {0x110, 4}, {0x140, 8}, {0x170, 8}, {0x188, 4}, {0x1D0, 8},
}};
// Rows ascend without overlapping: the 24 bytes from 0x150 end at 0x168, before the row at 0x170.
// The shift for FM27 is 832, so 0x10C becomes 0x44C.
constexpr std::array<MovedField, 8> kFm27HumanManagerFields{{
    {0x10C, 4}, {0x110, 4}, {0x140, 8}, {0x150, 24}, {0x170, 8}, {0x188, 4}, {0x1D0, 8}, {0x23C, 1},
}};

}  // namespace

// The detail-list and language layouts (details_layouts.cpp): FM24 players, FM27 players and staff.
const PlayerDetailsLayout* fm24_player_details();
// Declared outside the unnamed namespace, since a declaration inside it would name a different,
// file-local function. The layout types may stay incomplete because just their pointers pass
// through here.
const PlayerDetailsLayout* fm27_player_details();
const StaffDetailsLayout* fm27_staff_details();

const ReleaseSchema& fm24_schema() {
  // A local static is built when the function first runs, so the field lists are fetched then and
  // not during program start-up. Its address stays the same afterwards, which builtin_index relies
  // on.
  static const ReleaseSchema schema{
      .player_fields = fm24_player_fields(),
      .staff_fields = fm24_staff_fields(),
      .club_fields = fm24_club_fields(),
      .stadium_fields = fm24_stadium_fields(),
      .player_relations = kFm24PlayerRelations,
      .staff_relations = kFm24StaffRelations,
      .club_relations = kFm24ClubRelations,
      .stadium_relations = {},
      .level_labels = kFm24LevelLabels,
      .human_manager_fields = kFm24HumanManagerFields,
      .player_details = fm24_player_details(),
      .staff_details = nullptr,
      .player_record_size = 1000,
      .staff_record_size = 616,
      .club_read_size = 512,
      .home_stadium_record_size = 176,
      .human_manager_block_size = 856,
      .player_coach_insert_offset = 0,
      .player_coach_insert_size = 0,
      .base_year = 2023,
  };
  return schema;
}

const ReleaseSchema& fm26_schema() {
  // FM26 has no level labels and neither details layout: readers of this schema must accept an
  // empty span and null pointers.
  static const ReleaseSchema schema{
      .player_fields = fm26_player_fields(),
      .staff_fields = fm26_staff_fields(),
      .club_fields = fm26_club_fields(),
      .stadium_fields = fm26_stadium_fields(),
      .player_relations = kFm26PlayerRelations,
      .staff_relations = kFm26StaffRelations,
      .club_relations = kFm26ClubRelations,
      .stadium_relations = {},
      .level_labels = {},
      .human_manager_fields = kFm26HumanManagerFields,
      .player_details = nullptr,
      .staff_details = nullptr,
      .player_record_size = 992,
      .staff_record_size = 576,
      .club_read_size = 8192,
      .home_stadium_record_size = 192,
      .human_manager_block_size = 848,
      .player_coach_insert_offset = 0,
      .player_coach_insert_size = 0,
      .base_year = 2026,
  };
  return schema;
}

const ReleaseSchema& fm27_schema() {
  // The one schema with both details layouts and a nonzero player-coach insert; FM24 has the
  // player layout alone.
  static const ReleaseSchema schema{
      .player_fields = fm27_player_fields(),
      .staff_fields = fm27_staff_fields(),
      .club_fields = fm27_club_fields(),
      .stadium_fields = fm27_stadium_fields(),
      .player_relations = kFm27PlayerRelations,
      .staff_relations = kFm27StaffRelations,
      .club_relations = kFm27ClubRelations,
      .stadium_relations = {},
      .level_labels = kFm27LevelLabels,
      .human_manager_fields = kFm27HumanManagerFields,
      .player_details = fm27_player_details(),
      .staff_details = fm27_staff_details(),
      .player_record_size = 992,
      .staff_record_size = 576,
      .club_read_size = 8192,
      .home_stadium_record_size = 192,
      .human_manager_block_size = 832,
      .player_coach_insert_offset = 648,
      .player_coach_insert_size = 248,
      .base_year = 2027,
  };
  return schema;
}

namespace {

using FieldIndex = std::unordered_map<std::string_view, const FieldDef*>;

// Maps each key to its definition without copying either. A key has to be unique across the four
// lists: a repeated key would leave the last definition here, while the scan in find_field returns
// the first.
FieldIndex build_field_index(const ReleaseSchema& schema) {
  FieldIndex index;
  // The sum of the list sizes is an upper bound on the entries, so the table need not rehash while
  // it fills.
  index.reserve(schema.player_fields.size() + schema.staff_fields.size() +
                schema.club_fields.size() + schema.stadium_fields.size());
  // The loop copies spans, not definitions, so &def below points into the real list and stays
  // valid after the loop.
  for (auto list : {schema.player_fields, schema.staff_fields, schema.club_fields,
                    schema.stadium_fields}) {
    for (const FieldDef& def : list) index[def.key] = &def;
  }
  return index;
}

// One index per built-in schema, built on first use; static locals are initialised once even
// when both threads ask at the same time.
const FieldIndex* builtin_index(const ReleaseSchema& schema) {
  // Compares identity, not content. The comparison itself builds the schema if nobody has asked
  // for it yet, but the index in a branch is built just when that branch is taken.
  if (&schema == &fm24_schema()) {
    static const FieldIndex index = build_field_index(fm24_schema());
    return &index;
  }
  if (&schema == &fm26_schema()) {
    static const FieldIndex index = build_field_index(fm26_schema());
    return &index;
  }
  if (&schema == &fm27_schema()) {
    static const FieldIndex index = build_field_index(fm27_schema());
    return &index;
  }
  // Null means "not a built-in schema" and sends find_field to its linear scan.
  return nullptr;
}

}  // namespace

const FieldDef* find_field(const ReleaseSchema& schema, std::string_view key) {
  if (const FieldIndex* index = builtin_index(schema)) {
    const auto it = index->find(key);
    // A miss in the index is final, because the index covers all four lists; the scan below is not
    // tried.
    return it == index->end() ? nullptr : it->second;
  }
  for (auto list : {schema.player_fields, schema.staff_fields, schema.club_fields,
                    schema.stadium_fields}) {
    for (const FieldDef& def : list) {
      if (def.key == key) return &def;
    }
  }
  return nullptr;
}

std::optional<std::uint64_t> field_offset(const ReleaseSchema& schema, std::string_view key) {
  const FieldDef* def = find_field(schema, key);
  // Unknown and Absent fields give the same empty result. The optional is needed because 0 is a
  // valid offset and could not mark a missing field.
  if (def == nullptr || def->location == FieldLocation::Absent) return std::nullopt;
  return def->offset;
}

}  // namespace velquor::fields
