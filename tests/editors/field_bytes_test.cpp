// The widths the editors read and write, against the three releases' catalogues.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "editors/field_bytes.hpp"
#include "fields/schema.hpp"

namespace velquor::editors {
namespace {

using fields::FieldDef;
using fields::FieldLocation;
using fields::ValueKind;

const std::array<const fields::ReleaseSchema*, 3> kSchemas{&fields::fm24_schema(),
                                                           &fields::fm26_schema(),
                                                           &fields::fm27_schema()};

bool has_value_editor(ValueKind kind) {
  return kind == ValueKind::RawByte || kind == ValueKind::ScaledByte || kind == ValueKind::U16 ||
         kind == ValueKind::BoundedU16 || kind == ValueKind::U32 || kind == ValueKind::Date;
}

// No editable field of any list reaches into the next field of the same record or sub-record:
// the width an editor writes ends where the next catalogued field begins.
TEST(FieldWidth, NoEditorWritesIntoTheNextField) {
  for (const auto* schema : kSchemas) {
    for (const auto list : {schema->player_fields, schema->staff_fields, schema->club_fields,
                            schema->stadium_fields}) {
      std::vector<const FieldDef*> present;
      for (const auto& def : list) {
        // Role ratings are bytes of their own 15-byte record, not of the staff record.
        if (def.location != FieldLocation::Absent && def.kind != ValueKind::RoleRating) {
          present.push_back(&def);
        }
      }
      for (const FieldDef* def : present) {
        if (!has_value_editor(def->kind)) continue;
        const std::uint64_t end = def->offset + field_width(*def);
        for (const FieldDef* other : present) {
          if (other == def || other->relation != def->relation) continue;
          if (other->location != def->location) continue;
          const bool starts_inside = other->offset > def->offset && other->offset < end;
          EXPECT_FALSE(starts_inside) << def->key << " reaches into " << other->key;
        }
      }
    }
  }
}

TEST(FieldWidth, TheReadersWidthWinsOverTheCatalogueKind) {
  struct Case {
    const fields::ReleaseSchema* schema;
    std::string_view key;
    std::size_t width;
  };
  const std::array cases{
      Case{&fields::fm26_schema(), "c_gender", 1},  // U16 at an odd offset
      Case{&fields::fm27_schema(), "c_gender", 1},
      Case{&fields::fm24_schema(), "p_uid", 4},     // U16 in the catalogue, 32-bit in the game
      Case{&fields::fm27_schema(), "p_uid", 4},     // U32 already
      Case{&fields::fm27_schema(), "s_id", 4},
      Case{&fields::fm27_schema(), "c_uid", 4},
      Case{&fields::fm24_schema(), "c_balance", 4},
      Case{&fields::fm27_schema(), "c_transfer_budget", 4},
      Case{&fields::fm24_schema(), "c_wage_budget", 4},
      Case{&fields::fm27_schema(), "c_max_attendance", 4},
      Case{&fields::fm27_schema(), "c_reputation", 2},  // an ordinary 16-bit field
      Case{&fields::fm27_schema(), "p_ca", 2},
      Case{&fields::fm27_schema(), "p_dob", 4},
  };
  for (const auto& c : cases) {
    const FieldDef* def = fields::find_field(*c.schema, c.key);
    ASSERT_NE(def, nullptr) << c.key;
    EXPECT_EQ(field_width(*def), c.width) << c.key;
  }
}

TEST(FieldBytes, ValuesAreLittleEndianOfTheirWidthAndMustFitWhole) {
  const Bytes image{0x01, 0x02, 0x03, 0x04, 0x05};
  EXPECT_EQ(read_value(image, 0, 1), 0x01u);
  EXPECT_EQ(read_value(image, 3, 2), 0x0504u);  // ends on the last byte
  EXPECT_EQ(read_value(image, 1, 4), 0x05040302u);
  EXPECT_EQ(read_value(image, 4, 2), std::nullopt);  // one byte past the end
  EXPECT_EQ(read_value(image, 5, 1), std::nullopt);
  EXPECT_EQ(read_value(image, ~std::uint64_t{0}, 2), std::nullopt);  // no wrap-around
  EXPECT_FALSE(fits(~std::uint64_t{0} - 1, 4, 8));
  EXPECT_EQ(value_bytes(0x12345678u, 2), (Bytes{0x78, 0x56}));
  EXPECT_EQ(value_bytes(0x12345678u, 4), (Bytes{0x78, 0x56, 0x34, 0x12}));
  EXPECT_EQ(width_max(1), 255u);
  EXPECT_EQ(width_max(2), 65535u);
  EXPECT_EQ(width_max(4), 4294967295u);
}

TEST(FieldBytes, AnEditIsWrittenOnlyWhenItChangesSomethingInsideTheImage) {
  Bytes image{0xAA, 0xBB, 0xCC};
  EXPECT_FALSE(write_edit(image, 1, {0xBB}, {0xBB}, 0x1001, "X", "1", "1"));
  EXPECT_FALSE(write_edit(image, 2, {0xCC, 0x00}, {0x01, 0x00}, 0x1002, "X", "a", "b"));
  EXPECT_EQ(image, (Bytes{0xAA, 0xBB, 0xCC}));
  const auto edit = write_edit(image, 1, {0xBB, 0xCC}, {0x01, 0x02}, 0x1001, "Finalização", "a",
                               "b");
  ASSERT_TRUE(edit);
  EXPECT_EQ(image, (Bytes{0xAA, 0x01, 0x02}));
  EXPECT_EQ(edit->text, "Finalização: a → b");
  EXPECT_EQ(edit->change->label, "Finalização");
  EXPECT_EQ(edit->change->before, "a");
  EXPECT_EQ(edit->change->after, "b");
  EXPECT_FALSE(edit->change->group);
  EXPECT_EQ(edit->address, 0x1001u);
}

}  // namespace
}  // namespace velquor::editors
