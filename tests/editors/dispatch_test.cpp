// Which editor a field gets, the fields of a section, the role rows and the rating colours.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editors/colours.hpp"
#include "editors/dispatch.hpp"

namespace velquor::editors {
namespace {

using fields::FieldDef;
using fields::FieldLocation;
using fields::FieldSection;
using fields::ValueKind;

// The editor follows from the value kind alone, except that an absent field never gets one,
// whatever its kind.
TEST(Dispatch, EveryKindHasItsEditorAndAbsentFieldsNone) {
  struct Case {
    ValueKind kind;
    EditorKind editor;
  };
  for (const auto c : {Case{ValueKind::RawByte, EditorKind::Rating},
                       Case{ValueKind::ScaledByte, EditorKind::Rating},
                       Case{ValueKind::U16, EditorKind::U16},
                       Case{ValueKind::BoundedU16, EditorKind::U16},
                       Case{ValueKind::U32, EditorKind::U32Money},
                       Case{ValueKind::Date, EditorKind::DateOfBirth},
                       Case{ValueKind::Pointer, EditorKind::None},
                       Case{ValueKind::Text, EditorKind::None},
                       Case{ValueKind::TicketPrice, EditorKind::None},
                       Case{ValueKind::RoleRating, EditorKind::None}}) {
    FieldDef def{FieldLocation::Own, c.kind, 0, 0, {}, "k", "L", fields::EntityKind::Player,
                 FieldSection::General};
    EXPECT_EQ(editor_kind(def), c.editor) << static_cast<int>(c.kind);
    // A field in a related record gets the same editor as one in the record itself.
    def.location = FieldLocation::Relation;
    EXPECT_EQ(editor_kind(def), c.editor);
    def.location = FieldLocation::Absent;
    EXPECT_EQ(editor_kind(def), EditorKind::None);
  }
  // The bound belongs to the field and not to the 16-bit width: this one stops at 10000, while
  // c_reputation may use the full 65535.
  const FieldDef* rep = fields::find_field(fields::fm27_schema(), "s_home_rep");
  ASSERT_NE(rep, nullptr);
  EXPECT_EQ(u16_bound(*rep), 10000);
  const FieldDef* caps = fields::find_field(fields::fm27_schema(), "c_reputation");
  ASSERT_NE(caps, nullptr);
  EXPECT_EQ(u16_bound(*caps), 65535);
}

// List 1 is the staff list and 2 the club list. Entries come in catalogue order, which the first
// and last role keys pin down.
TEST(Sections, KeepCatalogueOrderAndPickTheListByNumber) {
  const auto& schema = fields::fm27_schema();
  const auto roles = section_fields(schema, 1, FieldSection::StaffRoles);
  ASSERT_EQ(roles.size(), 14u);  // FM27 has no role at byte 8
  EXPECT_EQ(roles.front()->key, "s_role_manager");
  EXPECT_EQ(roles.back()->key, "s_role_tech_dir");
  // An unknown list number is the players' list.
  EXPECT_EQ(section_fields(schema, 9, FieldSection::Technical),
            section_fields(schema, 0, FieldSection::Technical));
  // Without this check, the comparison above would also pass if both lists came back empty.
  EXPECT_FALSE(section_fields(schema, 0, FieldSection::Technical).empty());
  EXPECT_TRUE(section_fields(schema, 3, FieldSection::Traits).empty());
  // Comparing data pointers shows that the catalogue itself is handed out and not a copy, so
  // pointers to its entries stay good as long as the schema does.
  EXPECT_EQ(catalogue_list(schema, 2).data(), schema.club_fields.data());
}

// Each role reads one byte of the record, and the number is padded to two characters so that
// single digits line up. A 0 and a 25 are both outside 1 to 20 and both red.
TEST(RoleRows, ShowEachRoleByteWithItsColour) {
  const auto& schema = fields::fm27_schema();
  Bytes record(16, 0);
  record[0] = 20;   // Técnico
  record[1] = 7;    // Auxiliar Técnico
  record[2] = 25;   // Treinador: beyond 20 is red
  auto rows = role_rows(schema, record, false);
  ASSERT_EQ(rows.size(), 14u);
  EXPECT_EQ(rows[0].label, "Técnico");
  EXPECT_EQ(rows[0].text, "20");
  EXPECT_EQ(rows[0].colour, rgb(0x4C, 0xAF, 0x50));
  EXPECT_EQ(rows[1].text, " 7");
  EXPECT_EQ(rows[1].colour, rgb(0xFF, 0x98, 0x00));
  EXPECT_EQ(rows[2].colour, rgb(0xF4, 0x43, 0x36));
  EXPECT_EQ(rows[3].text, " 0");
  EXPECT_EQ(rows[3].colour, rgb(0xF4, 0x43, 0x36));
  // The last argument picks the short list: three rows instead of fourteen, still in catalogue
  // order, so the third is again the byte at offset 2.
  rows = role_rows(schema, record, true);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[2].label, "Treinador");
  // A short record shows only the roles it holds.
  EXPECT_EQ(role_rows(schema, ByteView(record).first(2), false).size(), 2u);
}

// Role ratings live in a record of fifteen bytes, so 14 is the last valid offset even when the
// buffer behind it is longer.
TEST(RoleRows, ABytePastTheFifteenByteRecordIsNeverShown) {
  // The key doubles as the label, so the surviving row can be told apart by its label alone.
  const auto role = [](std::string_view key, std::uint64_t offset) {
    return FieldDef{FieldLocation::Own, ValueKind::RoleRating, 0, offset, {}, key, key,
                    fields::EntityKind::Staff, FieldSection::StaffRoles};
  };
  // Three entries cover the last offset inside, the first one outside, and an absent role whose
  // offset of 0 would fit if its location were ignored.
  const std::vector<FieldDef> staff{role("a", 14), role("b", 15),
                                    FieldDef{FieldLocation::Absent, ValueKind::RoleRating, 0, 0,
                                             {}, "c", "c", fields::EntityKind::Staff,
                                             FieldSection::StaffRoles}};
  fields::ReleaseSchema schema{};
  schema.staff_fields = staff;
  // Twenty bytes are enough to hold offset 15, so the buffer's size cannot be what drops role "b";
  // only the fixed record length can.
  const Bytes record(20, 9);
  const auto rows = role_rows(schema, record, false);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].label, "a");
}

// Plain bands are 1 to 3 red, 4 to 7 orange, 8 to 11 lime, 12 to 15 light and 16 to 20 green. The
// dark look turns 6 to 10 white, which cuts across the orange and lime bands: 7 is white but 11
// stays lime.
TEST(RatingColours, BandsAndTheDarkLook) {
  const Rgba red = rgb(0xF4, 0x43, 0x36), orange = rgb(0xFF, 0x98, 0x00),
             lime = rgb(0xCD, 0xDC, 0x39), light = rgb(0x8B, 0xC3, 0x4A),
             green = rgb(0x4C, 0xAF, 0x50), white = rgb(0xFF, 0xFF, 0xFF);
  struct Case {
    unsigned v;
    Rgba plain, dark;
  };
  // Values sit on both sides of each band edge, so a limit moved by one fails here.
  for (const auto c : {Case{1, red, red}, Case{3, red, red}, Case{4, orange, orange},
                       Case{5, orange, orange}, Case{6, orange, white}, Case{7, orange, white},
                       Case{8, lime, white}, Case{10, lime, white}, Case{11, lime, lime},
                       Case{12, light, light}, Case{15, light, light}, Case{16, green, green},
                       Case{20, green, green}}) {
    // With no look known the plain colours apply. Only look 0 uses the dark column.
    EXPECT_EQ(rating_colour(c.v, std::nullopt), c.plain) << c.v;
    EXPECT_EQ(rating_colour(c.v, std::uint8_t{1}), c.plain) << c.v;  // light
    EXPECT_EQ(rating_colour(c.v, std::uint8_t{2}), c.plain) << c.v;  // dark blue
    EXPECT_EQ(rating_colour(c.v, std::uint8_t{0}), c.dark) << c.v;
  }
  // Role colours take no look, so the dark column merely repeats the plain one. Unlike the ratings
  // above, these cases also cover 0 and values past 20, which are red instead of falling into the
  // nearest band.
  for (const auto c : {Case{0, red, red}, Case{3, red, red}, Case{4, orange, orange},
                       Case{7, orange, orange}, Case{8, lime, lime}, Case{11, lime, lime},
                       Case{12, light, light}, Case{15, light, light}, Case{16, green, green},
                       Case{20, green, green}, Case{21, red, red}, Case{255, red, red}}) {
    EXPECT_EQ(role_colour(c.v), c.plain) << c.v;
  }
}

}  // namespace
}  // namespace velquor::editors
