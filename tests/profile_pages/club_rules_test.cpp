/*
 * Checks the rules for showing and editing a club's values, which are spread over a main record
 * and separately addressed sub-records. An edit function reads the old value from an image, holds
 * the request to its range, and returns nothing if the stored value is out of range or would not
 * change. Otherwise it writes the new value into the image and returns the bytes and address for
 * the same write. A facility may also have a copy in the finance sub-record, and the two edits
 * then share a group. Later edits on one image therefore start from what earlier ones left.
 */
#include "profile_pages/club_rules.hpp"

#include <bit>
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "money/money.hpp"
#include "money/number_text.hpp"

namespace velquor::profile_pages {
namespace {

using edit_history::PendingEdit;

constexpr std::uint64_t kClub = 0x3ABC0000;
constexpr std::uint64_t kInfo = 0x31000000;
constexpr std::uint64_t kFinance = 0x32000000;

const fields::ReleaseSchema& fm27() { return fields::fm27_schema(); }

// Only info and finance get both an image and an address. Their sizes cover the highest offsets
// used below, 0x12D and 0x8A7.
club::ClubProfile club_with_parts() {
  club::ClubProfile p;
  p.address = kClub;
  p.record = Bytes(0x200, 0);
  p.info = Bytes(0x130, 0);
  p.info_address = kInfo;
  p.finance = Bytes(0x900, 0);
  p.finance_address = kFinance;
  return p;
}

// An unknown key records a failure but still returns an empty row, so the calling test runs on.
FacilityRow row(std::string_view key) {
  for (const FacilityRow& r : facility_rows()) {
    if (r.key == key) return r;
  }
  ADD_FAILURE() << key;
  return {};
}

// Showing a part needs only its image, while editing also needs the address to write to. The
// stadium has both here and is still refused for editing.
TEST(ClubSubRecords, EditablePartsNeedImageAndAddressAndNeverTheStadium) {
  auto p = club_with_parts();
  p.stadium = Bytes(0x80, 0);
  p.stadium_address = 0x33000000;
  p.budget = Bytes(8, 0);  // image without a known address
  EXPECT_TRUE(club_sub_record(p, "stadium"));
  EXPECT_TRUE(club_sub_record(p, "budget"));
  EXPECT_FALSE(club_sub_record(p, "senior_team"));
  EXPECT_FALSE(club_sub_record(p, "nation"));
  EXPECT_FALSE(club_detail_part(p, "stadium"));
  EXPECT_FALSE(club_detail_part(p, "budget"));
  ASSERT_TRUE(club_detail_part(p, "finance"));
  EXPECT_EQ(club_detail_part(p, "finance")->address, kFinance);
  // The part points at the profile's own bytes, not a copy, so a change made through it shows in
  // the profile.
  EXPECT_EQ(club_detail_part(p, "finance")->image, &*p.finance);
}

TEST(ClubValues, ReadOnlyRowsNeedTheWholeValueInsideItsImage) {
  auto p = club_with_parts();
  store_le<std::uint16_t>(p.info->data() + 0xD8, 1899);  // c_year_founded
  EXPECT_EQ(club_value(fm27(), p, "c_year_founded", 2), 1899u);
  // The value takes two bytes at 0xD8, and a size of 0xD9 keeps only the first. Half a value must
  // read as none.
  p.info->resize(0xD9);
  EXPECT_EQ(club_value(fm27(), p, "c_year_founded", 2), std::nullopt);
  EXPECT_EQ(club_value(fm27(), p, "c_owner_status", 2), std::nullopt);  // absent in FM27
  EXPECT_EQ(club_value(fm27(), p, "no_such_key", 2), std::nullopt);
}

TEST(ClubValues, GenderText) {
  auto p = club_with_parts();
  const auto off = fields::find_field(fm27(), "c_gender")->offset;
  EXPECT_EQ(club_gender_text(fm27(), p), "Masculino");
  p.record[off] = 1;
  EXPECT_EQ(club_gender_text(fm27(), p), "Feminino");
  // Cutting the record right before the byte makes it unreadable, which is told apart from a
  // stored 0.
  p.record.resize(off);
  EXPECT_EQ(club_gender_text(fm27(), p), "Desconhecido");
}

// Stored values 0 and 21 lie just outside 1 to 20 and are left alone, even though the requested 10
// would be valid.
TEST(FacilityEdits, OutOfRangeOrUnchangedBytesGiveNoEdit) {
  for (std::uint8_t stored : {std::uint8_t{0}, std::uint8_t{21}}) {
    auto p = club_with_parts();
    (*p.info)[0x120] = stored;
    EXPECT_TRUE(facility_edits(fm27(), p, row("c_training"), 10).empty()) << int(stored);
    EXPECT_EQ((*p.info)[0x120], stored);
  }
  auto p = club_with_parts();
  (*p.info)[0x120] = 12;
  // A request is rounded to a whole step first, so 12.2 equals the stored 12 and changes nothing.
  EXPECT_TRUE(facility_edits(fm27(), p, row("c_training"), 12.2).empty());
  EXPECT_TRUE(facility_edits(fm27(), p, row("c_youth_improve"), 5).empty());  // absent in FM27
}

TEST(FacilityEdits, PlainFacilityIsOneEditWithoutGroup) {
  auto p = club_with_parts();
  (*p.info)[0x120] = 12;
  const auto edits = facility_edits(fm27(), p, row("c_training"), 25);  // held to 20
  ASSERT_EQ(edits.size(), 1u);
  EXPECT_EQ(edits[0].old_bytes, Bytes{12});
  EXPECT_EQ(edits[0].new_bytes, Bytes{20});
  EXPECT_EQ(edits[0].address, kInfo + 0x120);
  EXPECT_EQ(edits[0].text, "Treinamento: 12 → 20");
  ASSERT_TRUE(edits[0].change);
  EXPECT_FALSE(edits[0].change->group);
  EXPECT_EQ((*p.info)[0x120], 20);
}

// The main byte comes first and its finance copy second, each with its own old value, here 8 and
// 7. The shared group takes its label and its before and after texts from the main edit.
TEST(FacilityEdits, FinanceCopyFollowsInOneGroup) {
  auto p = club_with_parts();
  (*p.info)[0x12C] = 8;      // c_youth_coach
  (*p.finance)[0x8A6] = 7;   // c_youth_coach_fin
  const auto edits = facility_edits(fm27(), p, row("c_youth_coach"), 14);
  ASSERT_EQ(edits.size(), 2u);
  EXPECT_EQ(edits[1].old_bytes, Bytes{7});
  EXPECT_EQ(edits[1].new_bytes, Bytes{14});
  EXPECT_EQ(edits[1].address, kFinance + 0x8A6);
  EXPECT_EQ(edits[1].text, "Formação na Base (cópia das finanças): 7 → 14");
  EXPECT_EQ((*p.finance)[0x8A6], 14);
  ASSERT_TRUE(edits[0].change->group && edits[1].change->group);
  EXPECT_EQ(*edits[0].change->group, *edits[1].change->group);
  // The key is made of the club's own address in lower-case hex, not that of the sub-record, and
  // the row key.
  EXPECT_EQ(edits[0].change->group->key, "facility:3abc0000:c_youth_coach");
  EXPECT_EQ(edits[0].change->group->label, edits[0].change->label);
  EXPECT_EQ(edits[0].change->group->before, edits[0].change->before);
  EXPECT_EQ(edits[0].change->group->after, edits[0].change->after);
}

// A group is made only when there are two edits. A copy that already holds 14 needs none, and a
// copy without a known address is skipped.
TEST(FacilityEdits, CopyAlreadyHoldingTheValueOrUnreachableGivesOneEditWithoutGroup) {
  auto held = club_with_parts();
  (*held.info)[0x12D] = 8;     // c_youth_recruit
  (*held.finance)[0x8A7] = 14;
  auto edits = facility_edits(fm27(), held, row("c_youth_recruit"), 14);
  ASSERT_EQ(edits.size(), 1u);
  EXPECT_FALSE(edits[0].change->group);

  auto unknown = club_with_parts();
  unknown.finance_address.reset();
  (*unknown.info)[0x12D] = 8;
  edits = facility_edits(fm27(), unknown, row("c_youth_recruit"), 14);
  ASSERT_EQ(edits.size(), 1u);
  // The finance image stays unchanged too, so it does not show a value that has no matching write.
  EXPECT_EQ((*unknown.finance)[0x8A7], 0);
}

// The steps share one image. The first edit leaves 2500, which the second shows as its old value,
// and the second leaves the 32-bit maximum, so asking for that maximum again gives no edit.
TEST(U32Edits, MoneyAndPlainChangeTexts) {
  money::set_display_currency(money::Currency::Gbp, 1.0);
  Bytes image(8, 0);
  // The same four bytes read as 4294967196 unsigned. The money text gives the raw number and its
  // hex form, because the sign cannot be told from the bytes.
  store_le<std::uint32_t>(image.data() + 4, 0xFFFFFF9Cu);  // -100 as signed
  auto edit = u32_value_edit("Saldo", image, 4, 0x5000, true, 2500);
  ASSERT_TRUE(edit);
  EXPECT_EQ(edit->address, 0x5004u);
  EXPECT_EQ(edit->text, "Saldo: 4294967196 → 2500");
  EXPECT_EQ(edit->change->before, "u32 bruto 4294967196 (0xFFFFFF9C; sinal não verificado)");
  EXPECT_EQ(edit->change->after, money::field_money_text_u32("Saldo", 2500));
  EXPECT_EQ(load_le<std::uint32_t>(image, 4), 2500u);
  EXPECT_EQ(edit->new_bytes, (Bytes{0xC4, 0x09, 0, 0}));

  edit = u32_value_edit("Capacidade", image, 4, 0x5000, false, 1e12);  // held to the top
  ASSERT_TRUE(edit);
  EXPECT_EQ(edit->change->before, "2.500");
  EXPECT_EQ(edit->change->after, "4.294.967.295");
  EXPECT_FALSE(u32_value_edit("Capacidade", image, 4, 0x5000, false, 4294967295.0));
  // Four bytes from offset 5 would end at 9, past the eight-byte image.
  EXPECT_FALSE(u32_value_edit("Capacidade", image, 5, 0x5000, false, 1));  // does not fit
  EXPECT_FALSE(u32_value_edit("Capacidade", image, 4, 0x5000, false,
                              std::numeric_limits<double>::quiet_NaN()));
}

// Prices from 0 to 100000 inclusive can be edited, and NaN cannot. A move of 0.0009 is too small
// to count, while 0.002 is enough.
TEST(TicketPrices, EditableRangeAndTheSmallestMove) {
  EXPECT_TRUE(ticket_price_editable(100000.0f));
  EXPECT_TRUE(ticket_price_editable(0.0f));
  EXPECT_FALSE(ticket_price_editable(100000.5f));
  EXPECT_FALSE(ticket_price_editable(-1.0f));
  EXPECT_FALSE(ticket_price_editable(std::nanf("")));

  Bytes image(4, 0);
  store_le(image.data(), std::bit_cast<std::uint32_t>(20.0f));
  EXPECT_FALSE(ticket_price_edit("Preço", image, 0, 0x100, 20.0009));
  EXPECT_TRUE(ticket_price_edit("Preço", image, 0, 0x100, 20.002));
  // The edit just above wrote 20.002 into the image, so the price is set back before the next
  // case.
  store_le(image.data(), std::bit_cast<std::uint32_t>(20.0f));
  const auto edit = ticket_price_edit("Preço", image, 0, 0x100, 35.6);
  ASSERT_TRUE(edit);
  // The text rounds to whole units, but the stored float keeps 35.6.
  EXPECT_EQ(edit->text, "Preço: 20 → 36");
  EXPECT_EQ(std::bit_cast<float>(*load_le<std::uint32_t>(image, 0)), 35.6f);

  store_le(image.data(), std::bit_cast<std::uint32_t>(-1.0f));
  // The stored -1 is outside the editable range, so a valid new price is refused as well.
  EXPECT_FALSE(ticket_price_edit("Preço", image, 0, 0x100, 10));
}

// Lengths are stored in tenths of a metre, from 300 to 2000. A request of 25 m would be 250 and is
// held to 300, and 250 m is held to 2000. 100.04 m rounds to the stored 1000, so there is no edit.
TEST(PitchEdits, TenthsHeldToTheirRange) {
  struct Case {
    double metres;
    std::optional<std::uint16_t> stored;
  };
  const Case cases[] = {{105.5, 1055}, {25, 300}, {250, 2000}, {100.0, std::nullopt}, {100.04, std::nullopt}};
  for (const Case& c : cases) {
    Bytes image(2, 0);
    store_le<std::uint16_t>(image.data(), 1000);
    const auto edit = pitch_edit("Comprimento", image, 0, 0x900, c.metres);
    EXPECT_EQ(edit.has_value(), c.stored.has_value()) << c.metres;
    if (edit) {
      EXPECT_EQ(load_le<std::uint16_t>(image, 0), c.stored);
      EXPECT_EQ(edit->change->before, "100,0 m");
    }
  }
  EXPECT_EQ(money::parse_metres("105,5 m"), 105.5);
}

}  // namespace
}  // namespace velquor::profile_pages
