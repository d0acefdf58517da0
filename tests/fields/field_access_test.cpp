/*
 * Checks the functions that read one field's value out of raw record bytes, either from a field
 * definition or from a key looked up in a schema. The fixture supplies a player image and a
 * contract image; the tests overwrite a few bytes, read them back and compare with numbers worked
 * out from the little-endian layout. The width readers go by their own width, the record and
 * plain-image readers go by the field's kind, and the key readers find the definition first. A
 * value that cannot be read is expected as std::nullopt, which keeps it apart from a stored 0.
 */
#include "fields/field_access.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>
#include <optional>

#include "core/bytes.hpp"

namespace velquor::fields {
namespace {

// Only the kind and the offset vary. The relation stays empty, and the key, label, entity and
// section are fillers.
FieldDef own(ValueKind kind, std::uint64_t offset) {
  return {FieldLocation::Own, kind, 0, offset, {}, "test", "Test", EntityKind::Player,
          FieldSection::General};
}
// The definition keeps the relation name as a view, so pass a string that outlives it; the tests
// pass literals.
FieldDef related(std::string_view relation, ValueKind kind, std::uint64_t offset) {
  return {FieldLocation::Relation, kind, 0, offset, relation, "test", "Test", EntityKind::Player,
          FieldSection::General};
}
// Kind RawByte and offset 0 would be readable in any non-empty image, so only the location can
// make a reader refuse this field.
FieldDef absent() {
  return {FieldLocation::Absent, ValueKind::RawByte, 0, 0, {}, "test", "Test", EntityKind::Player,
          FieldSection::General};
}

// An FM27 player image and contract image, both filled with their own byte pattern so that every
// read shows where it came from.
class FieldAccess : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture for each test, so bytes changed in one test never reach
  // another. The casts wrap at 256: record[0x101] is 0x01 and contract[3] is 0x83. At a shared
  // offset the two patterns differ by 0x80, so an untouched byte taken from the wrong image cannot
  // match.
  FieldAccess() : record(992), contract(196) {
    for (std::size_t i = 0; i < record.size(); ++i) record[i] = static_cast<std::uint8_t>(i);
    for (std::size_t i = 0; i < contract.size(); ++i) {
      contract[i] = static_cast<std::uint8_t>(0x80 + i);
    }
  }

  RecordImages with_contract() const { return {&fm27_schema(), record, ByteView(contract)}; }
  // std::nullopt means that the profile has no contract image at all, which is a different case
  // from an image that is too short.
  RecordImages without_contract() const { return {&fm27_schema(), record, std::nullopt}; }

  // The raw pointer carries no length, so the caller must keep offset + 2 within the 992 bytes of
  // the record.
  void put_u16(std::size_t offset, std::uint16_t v) { store_le(record.data() + offset, v); }
  void put_u32_contract(std::size_t offset, std::uint32_t v) {
    store_le(contract.data() + offset, v);
  }

  Bytes record;
  Bytes contract;
};

TEST_F(FieldAccess, ScaledByteOnlyThroughTheByteReader) {
  const FieldDef* crossing = find_field(fm27_schema(), "crossing");  // own 0x15F, ScaledByte
  ASSERT_NE(crossing, nullptr);
  record[0x15F] = 75;
  // The byte is in range here, so the two empty results come from the kind alone. The byte reader
  // converts it: (75 + 2) / 5 = 15.
  EXPECT_EQ(read_record_field(with_contract(), record, *crossing), std::nullopt);
  EXPECT_EQ(read_field_in_bytes(record, *crossing), std::nullopt);
  EXPECT_EQ(read_byte_by_key(with_contract(), "crossing"), 15);
}

TEST_F(FieldAccess, ScaledByteToTwentyScale) {
  // The pairs follow (stored + 2) / 5 in whole numbers, which rounds to the nearest step: 7 gives
  // 9 / 5 = 1 and 8 gives 10 / 5 = 2. With 8-bit wrapping 254 + 2 becomes 0 and 255 + 2 becomes 1,
  // and both end at 0.
  const std::array<std::array<std::uint8_t, 2>, 11> cases{{
      {0, 0}, {2, 0}, {3, 1}, {7, 1}, {8, 2}, {50, 10}, {97, 19}, {98, 20}, {100, 20},
      {254, 0}, {255, 0},  // the sum wraps on 8 bits
  }};
  for (const auto& [stored, shown] : cases) {
    record[0x15F] = stored;
    // int{stored} makes a failure print the number; a std::uint8_t would be streamed as a
    // character.
    EXPECT_EQ(read_byte_by_key(with_contract(), "crossing"), shown) << int{stored};
  }
}

TEST_F(FieldAccess, ByteReaderGivesOtherKindsUnchanged) {
  // The low byte comes first in memory, so reading one byte of 0x01C8 gives 0xC8 and drops the
  // 0x01.
  put_u16(0x264, 0x01C8);  // p_ca, U16
  EXPECT_EQ(read_byte_by_key(with_contract(), "p_ca"), 0xC8);
  record[0x150] = 17;  // pos_gk, RawByte
  EXPECT_EQ(read_byte_by_key(with_contract(), "pos_gk"), 17);
  contract[0x5D] = 9;  // p_squad_number, contract RawByte
  EXPECT_EQ(read_byte_by_key(with_contract(), "p_squad_number"), 9);
  EXPECT_EQ(read_byte_by_key(without_contract(), "p_squad_number"), std::nullopt);
}

TEST_F(FieldAccess, ByteReaderMissingFields) {
  EXPECT_EQ(read_byte_by_key(with_contract(), "p_weight"), std::nullopt);     // not listed
  EXPECT_EQ(read_byte_by_key(with_contract(), "p_sharpness"), std::nullopt);  // Absent
  EXPECT_EQ(read_byte_by_key(with_contract(), "p_current_club"), std::nullopt);  // club
  const RecordImages no_schema{nullptr, record, ByteView(contract)};
  EXPECT_EQ(read_byte_by_key(no_schema, "crossing"), std::nullopt);
  // The image ends just before offset 0x15F, so the crossing byte is the first one missing.
  const RecordImages short_record{&fm27_schema(), ByteView(record).first(0x15F), std::nullopt};
  EXPECT_EQ(read_byte_by_key(short_record, "crossing"), std::nullopt);
}

TEST_F(FieldAccess, WidthReadersAtTheImageEnd) {
  const ByteView image = ByteView(record).first(0x102);
  const RecordImages profile{&fm27_schema(), image, std::nullopt};
  // Offsets 0x100 and 0x101 hold 0x00 and 0x01, the last two bytes of the image, which makes
  // 0x0100. One offset further, only one byte is left.
  EXPECT_EQ(read_u16_field(profile, image, own(ValueKind::U16, 0x100)), 0x0100);
  EXPECT_EQ(read_u16_field(profile, image, own(ValueKind::U16, 0x101)), std::nullopt);
  // The bytes FE FF 00 01 run across the point where the pattern wraps, and the value ends exactly
  // at the image end.
  EXPECT_EQ(read_u32_field(profile, image, own(ValueKind::U32, 0xFE)), 0x0100FFFEu);
  EXPECT_EQ(read_u32_field(profile, image, own(ValueKind::U32, 0xFF)), std::nullopt);
  EXPECT_EQ(read_u16_field(profile, image, own(ValueKind::U16, 0x102)), std::nullopt);
  // This is 2^64 - 2. Adding a width of 2 wraps to 0 and a width of 4 wraps to 2, so a bounds
  // check that computes offset + width would let these reads through.
  const std::uint64_t huge = std::numeric_limits<std::uint64_t>::max() - 1;
  EXPECT_EQ(read_u16_field(profile, image, own(ValueKind::U16, huge)), std::nullopt);
  EXPECT_EQ(read_u32_field(profile, image, own(ValueKind::U32, huge)), std::nullopt);
  EXPECT_EQ(read_record_field(profile, image, own(ValueKind::RawByte, huge)), std::nullopt);
  EXPECT_EQ(read_field_in_bytes(image, own(ValueKind::U32, huge)), std::nullopt);
}

// The width readers read their width whatever the field's kind.
TEST_F(FieldAccess, WidthReadersIgnoreTheKind) {
  const FieldDef* uid = find_field(fm26_schema(), "p_uid");  // U16 in FM26, at 0x294
  ASSERT_NE(uid, nullptr);
  // In memory this is 45 23 01 00. The 32-bit reader takes all four bytes, while the 16-bit reader
  // and the reader that follows the U16 kind stop after 45 23.
  store_le(record.data() + 0x294, std::uint32_t{0x00012345});
  EXPECT_EQ(read_u32_field(with_contract(), record, *uid), 0x00012345u);
  EXPECT_EQ(read_u16_field(with_contract(), record, *uid), 0x2345);
  EXPECT_EQ(read_record_field(with_contract(), record, *uid), 0x2345u);
}

TEST_F(FieldAccess, ContractFields) {
  const FieldDef* wage = find_field(fm27_schema(), "p_contract_wage");  // contract 0x20, U32
  ASSERT_NE(wage, nullptr);
  put_u32_contract(0x20, 123456);
  EXPECT_EQ(read_u32_field(with_contract(), record, *wage), 123456u);
  EXPECT_EQ(read_record_field(with_contract(), record, *wage), 123456u);
  EXPECT_EQ(read_u32_by_key(with_contract(), "p_contract_wage"), 123456u);
  // No contract image: absent, never 0.
  EXPECT_EQ(read_u32_field(without_contract(), record, *wage), std::nullopt);
  EXPECT_EQ(read_record_field(without_contract(), record, *wage), std::nullopt);
  EXPECT_EQ(read_u32_by_key(without_contract(), "p_contract_wage"), std::nullopt);
  // A contract image too short for the value.
  const RecordImages short_contract{&fm27_schema(), record, ByteView(contract).first(0x23)};
  // The shortened image keeps offsets 0x20 to 0x22, three bytes of the wage: too few for 32 bits
  // but enough for 16.
  EXPECT_EQ(read_u32_field(short_contract, record, *wage), std::nullopt);
  EXPECT_EQ(read_u16_field(short_contract, record, *wage), 0xE240);  // 123456 = 0x0001E240
  // Plain images have no contract.
  EXPECT_EQ(read_field_in_bytes(contract, *wage), std::nullopt);
}

// Only the contract relation is served; a value behind any other relation is never read from the
// images, even when a contract image is at hand.
TEST_F(FieldAccess, OtherRelationsAreNeverServed) {
  // Offset 0x10 lies inside both images, so an empty result can only come from the relation. The
  // name contract_team starts with contract, so matching by prefix would show up here.
  for (const FieldDef& def : {related("club", ValueKind::U32, 0x10),
                              related("club", ValueKind::RawByte, 0x10),
                              related("contract_team", ValueKind::U16, 0x10),
                              related("employment", ValueKind::U16, 0x10)}) {
    EXPECT_EQ(read_u16_field(with_contract(), record, def), std::nullopt);
    EXPECT_EQ(read_u32_field(with_contract(), record, def), std::nullopt);
    EXPECT_EQ(read_record_field(with_contract(), record, def), std::nullopt);
    EXPECT_EQ(read_field_in_bytes(record, def), std::nullopt);
  }
}

TEST_F(FieldAccess, AbsentFieldsGiveNothing) {
  const FieldDef def = absent();
  EXPECT_EQ(read_u16_field(with_contract(), record, def), std::nullopt);
  EXPECT_EQ(read_u32_field(with_contract(), record, def), std::nullopt);
  EXPECT_EQ(read_record_field(with_contract(), record, def), std::nullopt);
  EXPECT_EQ(read_field_in_bytes(record, def), std::nullopt);
  EXPECT_EQ(read_u32_by_key(with_contract(), "p_weekly_wage"), std::nullopt);  // Absent in FM27
}

TEST_F(FieldAccess, RecordFieldByKind) {
  record[0x40] = 0xAB;
  record[0x41] = 0xCD;
  record[0x42] = 0xEF;
  record[0x43] = 0x12;
  // Keeps one expected result for each of the two kind-driven readers, so a kind that only one of
  // them serves can be written down too.
  struct Case {
    ValueKind kind;
    std::optional<std::uint32_t> profile_value;  // read_record_field
    std::optional<std::uint32_t> plain_value;    // read_field_in_bytes
  };
  const Case cases[] = {
      {ValueKind::RawByte, 0xAB, 0xAB},
      {ValueKind::U16, 0xCDAB, 0xCDAB},
      {ValueKind::BoundedU16, 0xCDAB, 0xCDAB},
      {ValueKind::U32, 0x12EFCDAB, 0x12EFCDAB},
      {ValueKind::ScaledByte, std::nullopt, std::nullopt},
      {ValueKind::Date, std::nullopt, std::nullopt},
      {ValueKind::Pointer, std::nullopt, std::nullopt},
      {ValueKind::Text, std::nullopt, std::nullopt},
      {ValueKind::TicketPrice, std::nullopt, std::nullopt},
      {ValueKind::RoleRating, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    // Both readers get the same offset, so a difference between kinds cannot come from the bytes.
    // The stored AB CD EF 12 reads as 0xCDAB in 16 bits and 0x12EFCDAB in 32.
    EXPECT_EQ(read_record_field(with_contract(), record, own(c.kind, 0x40)), c.profile_value);
    EXPECT_EQ(read_field_in_bytes(record, own(c.kind, 0x40)), c.plain_value);
  }
  // Contract bytes by kind.
  EXPECT_EQ(read_record_field(with_contract(), record, related("contract", ValueKind::RawByte, 3)),
            0x83u);
  // Contract offsets 3 and 4 hold 0x83 and 0x84, and the low byte comes first.
  EXPECT_EQ(read_record_field(with_contract(), record, related("contract", ValueKind::U16, 3)),
            0x8483u);
  EXPECT_EQ(read_record_field(with_contract(), record, related("contract", ValueKind::Date, 3)),
            std::nullopt);
  // The separate image is the one read for Own fields, not the profile's record.
  const Bytes other(0x50, 0x11);
  // The profile's own record holds 0xAB at 0x40, so 0x11 proves which image was read. Offset 0x50
  // is one past the end of this image though still inside the longer profile record, so the bounds
  // must come from the separate image as well.
  EXPECT_EQ(read_record_field(with_contract(), other, own(ValueKind::RawByte, 0x40)), 0x11u);
  EXPECT_EQ(read_record_field(with_contract(), other, own(ValueKind::RawByte, 0x50)),
            std::nullopt);
}

// A role rating's offset indexes the separate role-rating record; read from the staff record it
// would give the bytes of the record's class pointer. No profile reader serves it.
TEST_F(FieldAccess, RoleRatingsAreNotInTheRecordImage) {
  const FieldDef* manager = find_field(fm27_schema(), "s_role_manager");  // role byte 0
  ASSERT_NE(manager, nullptr);
  ASSERT_EQ(manager->kind, ValueKind::RoleRating);
  // A reader that wrongly served the rating from here would return 0x78, 0x5678 or 0x12345678,
  // depending on its width.
  store_le(record.data(), std::uint64_t{0x00007FF712345678});  // what a class pointer looks like
  const RecordImages staff{&fm27_schema(), record, std::nullopt};
  EXPECT_EQ(read_byte_by_key(staff, "s_role_manager"), std::nullopt);
  EXPECT_EQ(read_u16_field(staff, record, *manager), std::nullopt);
  EXPECT_EQ(read_u32_field(staff, record, *manager), std::nullopt);
  EXPECT_EQ(read_u32_by_key(staff, "s_role_manager"), std::nullopt);
}

TEST_F(FieldAccess, U32ByKey) {
  // 4000123 is 0x003D097B, too large for 16 bits, so a reader that stopped after two bytes would
  // give 0x097B.
  store_le(record.data() + 0x294, std::uint32_t{4000123});  // p_uid, U32 in FM27
  EXPECT_EQ(read_u32_by_key(with_contract(), "p_uid"), 4000123u);
  EXPECT_EQ(read_u32_by_key(with_contract(), "no_such_key"), std::nullopt);
  EXPECT_EQ(read_u32_by_key(with_contract(), "p_current_club"), std::nullopt);
  const RecordImages no_schema{nullptr, record, ByteView(contract)};
  EXPECT_EQ(read_u32_by_key(no_schema, "p_uid"), std::nullopt);
}

}  // namespace
}  // namespace velquor::fields
