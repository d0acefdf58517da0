// Invariants that hold for every row of the three built-in catalogues.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <set>
#include <span>
#include <string>
#include <string_view>

#include "fields/schema.hpp"

namespace velquor::fields {
namespace {

// Checks rules that every row of the FM24, FM26 and FM27 catalogues must keep, without naming
// single rows. releases() pairs each schema with its expected list sizes, and lists_of() puts the
// four lists of a schema into one common form with their relations and record size, so most tests
// are the same nested loop over releases, lists and fields. stored_width() gives the byte count
// that the bounds and overlap tests need, and relation_named() finds the sub-record that a row
// refers to.
struct Release {
  std::string_view name;
  const ReleaseSchema& schema;
  std::array<std::size_t, 4> counts;  // players, staff, clubs, stadiums
};

// The sizes count Absent rows too. Adding or removing a catalogue row means changing the number
// here, and ReleaseShape relies on the order of the releases.
std::array<Release, 3> releases() {
  return {{
      {"FM24", fm24_schema(), {130, 75, 51, 14}},
      {"FM26", fm26_schema(), {120, 75, 49, 14}},
      {"FM27", fm27_schema(), {133, 81, 57, 14}},
  }};
}

struct List {
  EntityKind entity;
  std::span<const FieldDef> fields;
  std::span<const RelationDef> relations;
  // Limit for Own fields, in bytes from the start of the record. Relation fields are held against
  // the size of their RelationDef instead.
  std::uint64_t record_size;
};

std::array<List, 4> lists_of(const ReleaseSchema& s) {
  return {{
      {EntityKind::Player, s.player_fields, s.player_relations, s.player_record_size},
      {EntityKind::Staff, s.staff_fields, s.staff_relations, s.staff_record_size},
      {EntityKind::Club, s.club_fields, s.club_relations, s.club_read_size},
      {EntityKind::Stadium, s.stadium_fields, s.stadium_relations, s.home_stadium_record_size},
  }};
}

// Bytes that the field takes in its record. Text counts as 8 whatever the length of the string. A
// new kind must be added here: without a case it yields 0, which EveryFieldInsideItsRecord
// rejects.
std::uint64_t stored_width(ValueKind kind) {
  switch (kind) {
    case ValueKind::RawByte:
    case ValueKind::ScaledByte:
    case ValueKind::RoleRating:
      return 1;
    case ValueKind::U16:
    case ValueKind::BoundedU16:
      return 2;
    case ValueKind::U32:
    case ValueKind::Date:
    case ValueKind::TicketPrice:
      return 4;
    case ValueKind::Pointer:
    case ValueKind::Text:
      return 8;
  }
  return 0;
}

// Returns the first match, or null if the name is unknown, so callers must check before using the
// result.
const RelationDef* relation_named(std::span<const RelationDef> relations, std::string_view name) {
  for (const RelationDef& r : relations) {
    if (r.name == name) return &r;
  }
  return nullptr;
}

// Ratings are one byte each, so valid offsets run from 0 to 14; s_role_tech_dir at 0xE is the last
// that fits.
constexpr std::uint64_t kRoleRecordSize = 15;

TEST(CatalogueIntegrity, ListSizes) {
  for (const Release& rel : releases()) {
    SCOPED_TRACE(rel.name);
    EXPECT_EQ(rel.schema.player_fields.size(), rel.counts[0]);
    EXPECT_EQ(rel.schema.staff_fields.size(), rel.counts[1]);
    EXPECT_EQ(rel.schema.club_fields.size(), rel.counts[2]);
    EXPECT_EQ(rel.schema.stadium_fields.size(), rel.counts[3]);
  }
}

TEST(CatalogueIntegrity, KeysUniqueAcrossTheFourLists) {
  for (const Release& rel : releases()) {
    SCOPED_TRACE(rel.name);
    // One set for all four lists, since find_field searches by key alone. It starts empty for each
    // release, because releases share keys.
    std::set<std::string_view> seen;
    for (const List& list : lists_of(rel.schema)) {
      for (const FieldDef& def : list.fields) {
        EXPECT_TRUE(seen.insert(def.key).second) << def.key;
      }
    }
  }
}

TEST(CatalogueIntegrity, KeysAndLabelsWellFormed) {
  for (const Release& rel : releases()) {
    SCOPED_TRACE(rel.name);
    for (const List& list : lists_of(rel.schema)) {
      for (const FieldDef& def : list.fields) {
        EXPECT_FALSE(def.key.empty());
        EXPECT_FALSE(def.label.empty()) << def.key;
        for (char c : def.key) {
          EXPECT_TRUE((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_') << def.key;
        }
        EXPECT_EQ(def.entity, list.entity) << def.key;
      }
    }
  }
}

// Each definition is stored in exactly one of the three forms, and its bytes lie where they are
// read: a field outside its record or sub-record would be read from (and written to) whatever
// follows it in game memory.
TEST(CatalogueIntegrity, EveryFieldInsideItsRecord) {
  for (const Release& rel : releases()) {
    SCOPED_TRACE(rel.name);
    for (const List& list : lists_of(rel.schema)) {
      for (const FieldDef& def : list.fields) {
        SCOPED_TRACE(std::string(def.key));
        const std::uint64_t width = stored_width(def.kind);
        ASSERT_NE(width, 0u);
        switch (def.location) {
          case FieldLocation::Absent:
            EXPECT_EQ(def.offset, 0u);
            EXPECT_TRUE(def.relation.empty());
            EXPECT_EQ(def.kind, ValueKind::RawByte);
            break;
          case FieldLocation::Own:
            EXPECT_TRUE(def.relation.empty());
            // Rating offsets count within the block of ratings, so the staff record size is not
            // their limit.
            if (def.kind == ValueKind::RoleRating) {
              EXPECT_EQ(def.entity, EntityKind::Staff);
              EXPECT_LT(def.offset, kRoleRecordSize);
            } else {
              EXPECT_LE(def.offset + width, list.record_size);
            }
            break;
          case FieldLocation::Relation: {
            EXPECT_NE(def.kind, ValueKind::RoleRating);
            const RelationDef* r = relation_named(list.relations, def.relation);
            // Must be an ASSERT, because the next line reads through the pointer.
            ASSERT_NE(r, nullptr) << "no relation " << def.relation;
            EXPECT_LE(def.offset + width, r->size);
            break;
          }
          default:
            ADD_FAILURE() << "location " << static_cast<int>(def.location);
        }
      }
    }
  }
}

// No two fields share a byte of the same record: a write to one would change the other.
TEST(CatalogueIntegrity, NoFieldsOverlap) {
  for (const Release& rel : releases()) {
    SCOPED_TRACE(rel.name);
    for (const List& list : lists_of(rel.schema)) {
      for (std::size_t i = 0; i < list.fields.size(); ++i) {
        const FieldDef& a = list.fields[i];
        // Absent rows all have offset 0 and would seem to collide.
        if (a.location == FieldLocation::Absent) continue;
        for (std::size_t j = i + 1; j < list.fields.size(); ++j) {
          const FieldDef& b = list.fields[j];
          // Offsets can be compared only if they count from the same start: both in the entity's
          // record or both in the same relation.
          if (b.location != a.location || b.relation != a.relation) continue;
          // Byte 0xE of the ratings is not byte 0xE of the staff record, though both kinds are
          // Own.
          if ((a.kind == ValueKind::RoleRating) != (b.kind == ValueKind::RoleRating)) continue;
          // Fields may touch. In FM27 p_intl_caps takes two bytes from 0x3BC and ends at 0x3BE,
          // just where p_intl_goals starts.
          const bool apart = a.offset + stored_width(a.kind) <= b.offset ||
                             b.offset + stored_width(b.kind) <= a.offset;
          EXPECT_TRUE(apart) << a.key << " and " << b.key;
        }
      }
    }
  }
}

TEST(CatalogueIntegrity, BoundOnlyOnBoundedFields) {
  for (const Release& rel : releases()) {
    SCOPED_TRACE(rel.name);
    for (const List& list : lists_of(rel.schema)) {
      for (const FieldDef& def : list.fields) {
        if (def.kind == ValueKind::BoundedU16) {
          // A bound of 0 fails here too, so a bounded row cannot leave it out.
          EXPECT_TRUE(def.max == 200 || def.max == 10000) << def.key << " max " << def.max;
        } else {
          EXPECT_EQ(def.max, 0u) << def.key;
        }
      }
    }
  }
}

// Relation parents must exist too, or a chain read would stop short.
TEST(CatalogueIntegrity, RelationParentsExist) {
  for (const Release& rel : releases()) {
    SCOPED_TRACE(rel.name);
    for (const List& list : lists_of(rel.schema)) {
      for (const RelationDef& r : list.relations) {
        // An empty parent names no other relation, so there is nothing to look up.
        if (!r.parent.empty()) {
          EXPECT_NE(relation_named(list.relations, r.parent), nullptr) << r.name;
        }
      }
    }
  }
}

TEST(CatalogueIntegrity, ReleaseShape) {
  const auto rels = releases();
  // Rows follow the order of releases(), columns that of players, staff, clubs and stadiums.
  const std::array<std::array<std::size_t, 4>, 3> relation_counts{{
      {5, 3, 7, 0},
      {3, 3, 7, 0},
      {7, 5, 7, 0},
  }};
  for (std::size_t i = 0; i < rels.size(); ++i) {
    SCOPED_TRACE(rels[i].name);
    const ReleaseSchema& s = rels[i].schema;
    EXPECT_EQ(s.player_relations.size(), relation_counts[i][0]);
    EXPECT_EQ(s.staff_relations.size(), relation_counts[i][1]);
    EXPECT_EQ(s.club_relations.size(), relation_counts[i][2]);
    EXPECT_EQ(s.stadium_relations.size(), relation_counts[i][3]);
  }
  // FM26 has no detail layouts and no level labels; FM24 has no staff detail layout.
  EXPECT_NE(fm24_schema().player_details, nullptr);
  // A null pointer is how a schema says that it has no such layout, so code that uses it must test
  // for null first.
  EXPECT_EQ(fm24_schema().staff_details, nullptr);
  EXPECT_EQ(fm26_schema().player_details, nullptr);
  EXPECT_EQ(fm26_schema().staff_details, nullptr);
  EXPECT_TRUE(fm26_schema().level_labels.empty());
  EXPECT_NE(fm27_schema().player_details, nullptr);
  EXPECT_NE(fm27_schema().staff_details, nullptr);
}

}  // namespace
}  // namespace velquor::fields
