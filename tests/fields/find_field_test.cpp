/*
 * Checks how a key leads to a field definition and to that field's offset. A missing key gives a
 * null definition, while a field marked Absent is found but has no offset, so callers can tell the
 * two apart. The built-in schemas are looked up through an index and other schema objects by a
 * scan of their lists; the later tests hold both ways to the same answers.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "fields/schema.hpp"

namespace velquor::fields {
namespace {

// Returns the addresses of the built-in objects themselves, because a copy would be looked up by
// the scan.
std::array<const ReleaseSchema*, 3> builtin() {
  return {&fm24_schema(), &fm26_schema(), &fm27_schema()};
}

TEST(FindField, KeyOnlyAnotherReleaseLists) {
  EXPECT_NE(find_field(fm24_schema(), "p_weight"), nullptr);
  EXPECT_EQ(find_field(fm26_schema(), "p_weight"), nullptr);
  EXPECT_EQ(find_field(fm27_schema(), "p_weight"), nullptr);
  EXPECT_EQ(field_offset(fm27_schema(), "p_weight"), std::nullopt);
}

TEST(FindField, AbsentFieldIsFoundButHasNoOffset) {
  const FieldDef* def = find_field(fm27_schema(), "p_name2");
  ASSERT_NE(def, nullptr);
  EXPECT_EQ(def->location, FieldLocation::Absent);
  EXPECT_EQ(field_offset(fm27_schema(), "p_name2"), std::nullopt);
  EXPECT_EQ(field_offset(fm26_schema(), "p_name2"), 0x3C0u);
  // Absent in every release.
  for (const ReleaseSchema* s : builtin()) {
    EXPECT_NE(find_field(*s, "st_standing"), nullptr);
    EXPECT_EQ(field_offset(*s, "st_standing"), std::nullopt);
  }
}

TEST(FindField, ExactKeyOnly) {
  const ReleaseSchema& s = fm26_schema();
  ASSERT_NE(find_field(s, "p_name"), nullptr);
  EXPECT_EQ(find_field(s, "p_name")->key, "p_name");
  EXPECT_EQ(find_field(s, "p_name2")->key, "p_name2");
  EXPECT_EQ(field_offset(s, "p_name"), 0x2C8u);
  EXPECT_EQ(field_offset(s, "p_name2"), 0x3C0u);
  EXPECT_EQ(find_field(s, "p_nam"), nullptr);
  EXPECT_EQ(find_field(s, "p_name "), nullptr);
  EXPECT_EQ(find_field(s, "P_NAME"), nullptr);
  EXPECT_EQ(find_field(s, ""), nullptr);
  // A key with an embedded zero byte is not the key before it.
  EXPECT_EQ(find_field(s, std::string_view("p_name\0", 7)), nullptr);
}

TEST(FindField, RelationFieldOffsetIsWithinItsSubRecord) {
  // The number alone does not say which record it counts from, so a caller must also look at the
  // definition's location and relation.
  EXPECT_EQ(field_offset(fm26_schema(), "p_contract_wage"), 0x20u);
  EXPECT_EQ(field_offset(fm24_schema(), "p_contract_wage"), 0x18u);
  EXPECT_EQ(field_offset(fm27_schema(), "c_reputation"), 0xA8u);
  EXPECT_EQ(field_offset(fm27_schema(), "s_role_coach"), 0x2u);
}

// A schema that is not one of the three built-in objects is scanned; for a copy of a built-in
// one the scan must give the same definitions as the index.
TEST(FindField, CopiedSchemaIsScannedAndAgrees) {
  for (const ReleaseSchema* s : builtin()) {
    // The copy's lists still view the same definitions, which is why results can be compared by
    // address. The comparison also requires keys to be unique across the four lists of a built-in
    // schema: a second definition with the same key would get the first one's address and fail.
    const ReleaseSchema copy = *s;
    for (auto list : {s->player_fields, s->staff_fields, s->club_fields, s->stadium_fields}) {
      for (const FieldDef& def : list) {
        EXPECT_EQ(find_field(copy, def.key), &def) << def.key;
        EXPECT_EQ(find_field(*s, def.key), &def) << def.key;
      }
    }
    EXPECT_EQ(find_field(copy, "p_nam"), nullptr);
    EXPECT_EQ(find_field(copy, "no_such_key"), nullptr);
  }
}

TEST(FindField, ScanTakesTheFirstOfEqualKeys) {
  const std::array<FieldDef, 1> players{{{FieldLocation::Own, ValueKind::RawByte, 0, 1, {}, "k",
                                          "first", EntityKind::Player, FieldSection::General}}};
  const std::array<FieldDef, 1> clubs{{{FieldLocation::Own, ValueKind::RawByte, 0, 2, {}, "k",
                                        "second", EntityKind::Club, FieldSection::General}}};
  // The lists are views of the local arrays, so those must outlive custom. All four lists are
  // replaced, otherwise keys of the copied release could still be found.
  ReleaseSchema custom = fm24_schema();
  custom.player_fields = players;
  custom.staff_fields = {};
  custom.club_fields = clubs;
  custom.stadium_fields = {};
  ASSERT_NE(find_field(custom, "k"), nullptr);
  // Player fields are scanned before club fields, so offset 1 wins over offset 2.
  EXPECT_EQ(find_field(custom, "k")->label, "first");
  EXPECT_EQ(field_offset(custom, "k"), 1u);
  EXPECT_EQ(find_field(custom, "crossing"), nullptr);
}

}  // namespace
}  // namespace velquor::fields
