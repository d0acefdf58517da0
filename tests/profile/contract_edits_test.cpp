/*
 * Checks the edits made to a contract image and the texts shown for its codes. The listing edits
 * take field offsets, change the image in place and return the old and new bytes with the address
 * to write them to. An edit that would change nothing, or whose offsets do not fit the image,
 * returns no value. Clause codes are read through a release's layout, so one code can give
 * different rows.
 */
#include "profile/contract_edits.hpp"

#include <gtest/gtest.h>

#include "fields/details_layouts.hpp"

namespace velquor::profile {
namespace {

constexpr std::uint64_t kContract = 0x5000000;

// The write covers offsets 72 to 80: day and year as little-endian 16-bit values, three bytes
// copied as they are, flags, then code. Day 200 of 2024 gives C8 00 E8 07, the flags go from 0x40
// to 0x41 and the code becomes 5.
TEST(TransferListing, Fm24ListingIsOneNineByteWriteFromTheDate) {
  const fields::ReleaseSchema& fm24 = fields::fm24_schema();
  Bytes contract(120, 0);
  contract[72] = 0x11;  // an old date
  contract[76] = 0xA1;  // bytes between date and flags travel unchanged
  contract[78] = 0xA3;
  contract[79] = 0x40;  // a flag bit of the game's own
  const auto at = listing_fields(fm24, contract);
  ASSERT_TRUE(at);
  EXPECT_EQ(at->date, 72u);
  EXPECT_EQ(at->flags, 79u);
  EXPECT_EQ(at->code, 80u);

  const auto listed = transfer_listing_edit(*at, contract, kContract, {200, 2024}, true);
  ASSERT_TRUE(listed);
  EXPECT_EQ(listed->address, kContract + 72);
  const Bytes expected = {200, 0, 0xE8, 0x07, 0xA1, 0, 0xA3, 0x41, 5};
  EXPECT_EQ(listed->new_bytes, expected);
  EXPECT_EQ(listed->old_bytes, (Bytes{0x11, 0, 0, 0, 0xA1, 0, 0xA3, 0x40, 0}));
  EXPECT_EQ(Bytes(contract.begin() + 72, contract.begin() + 81), expected);
  EXPECT_EQ(listed->text, "À venda: true");
  EXPECT_EQ(listed->change->before, "false");
  EXPECT_EQ(listed->change->after, "true");
  // The first call already updated the image, so the same request finds no difference.
  EXPECT_FALSE(transfer_listing_edit(*at, contract, kContract, {200, 2024}, true));

  // Unlisting does not use the date passed in: it writes day 1 of 1900 (0x076C), clears bit 0 of
  // the flags and sets the code to 0.
  const auto unlisted = transfer_listing_edit(*at, contract, kContract, {201, 2024}, false);
  ASSERT_TRUE(unlisted);
  EXPECT_EQ(unlisted->new_bytes, (Bytes{0x01, 0, 0x6C, 0x07, 0xA1, 0, 0xA3, 0x40, 0}));
  EXPECT_EQ(unlisted->text, "À venda: false");
}

TEST(TransferListing, RefusesALayoutOutOfOrderOrPastTheImage) {
  Bytes contract(80, 0);  // the code byte (80) is past the end
  EXPECT_FALSE(transfer_listing_edit({72, 79, 80}, contract, kContract, {1, 2024}, true));
  Bytes wide(120, 0);
  // The date fills 72 to 75, so flags at 75 would overlap its last byte.
  EXPECT_FALSE(transfer_listing_edit({72, 75, 80}, wide, kContract, {1, 2024}, true));
  EXPECT_FALSE(transfer_listing_edit({72, 80, 79}, wide, kContract, {1, 2024}, true));
  EXPECT_FALSE(listing_fields(fields::fm26_schema(), wide)) << "FM26 maps no listing";
}

// 0x01 | 0x02 = 0x03: the transfer listing bit stays set, and the write covers the flags byte
// alone.
TEST(LoanListing, TogglesBitOneOnly) {
  Bytes contract(120, 0);
  contract[79] = 0x01;
  const auto edit = loan_listing_edit({72, 79, 80}, contract, kContract, true);
  ASSERT_TRUE(edit);
  EXPECT_EQ(edit->old_bytes, Bytes{0x01});
  EXPECT_EQ(edit->new_bytes, Bytes{0x03});
  EXPECT_EQ(edit->address, kContract + 79);
  EXPECT_EQ(edit->text, "Disponível para empréstimo: true");
  EXPECT_EQ(contract[79], 0x03);
  EXPECT_FALSE(loan_listing_edit({72, 79, 80}, contract, kContract, true));
}

TEST(SquadStatus, EditableCodesAndTheReadOnlyTexts) {
  // Code 6 has a label but is not editable; code 0 has no label and shows its bare number.
  EXPECT_FALSE(squad_status_editable(6));
  EXPECT_EQ(squad_status_read_only_text(6), "Jogador do Elenco (código 6)");
  EXPECT_FALSE(squad_status_editable(0));
  EXPECT_EQ(squad_status_read_only_text(0), "código 0");
  EXPECT_TRUE(squad_status_editable(22));
  EXPECT_EQ(squad_statuses().back().label, "Dispensável");
  EXPECT_EQ(squad_statuses().size(), 18u);
}

// Code 22 is a contract extension in the FM27 layout but has no label in FM24, where the row falls
// back to the code in hex (0x16) and the raw numbers.
TEST(ClauseRow, ByCodeListOfTheRelease) {
  const auto& fm24 = *fields::fm24_schema().player_details;
  const auto& fm27 = *fields::fm27_schema().player_details;
  const struct {
    const fields::PlayerDetailsLayout* layout;
    std::uint8_t code;
    std::uint16_t value;
    std::string_view label;
    ClauseShape shape;
    std::string_view text;
  } cases[] = {
      {&fm24, 33, 0, "Goal Bonus", ClauseShape::Bonus, ""},
      {&fm24, 15, 25, "Relegation Wage Drop", ClauseShape::Percent, "25%"},
      {&fm27, 22, 1, "Optional Contract Extension By Club", ClauseShape::Years, "1 year"},
      {&fm27, 22, 2, "Optional Contract Extension By Club", ClauseShape::Years, "2 years"},
      {&fm24, 22, 2, "Tipo de cláusula 0x16", ClauseShape::Other, "valor=700, quantia=2"},
      {&fm27, 7, 0, "Tipo de cláusula 0x07", ClauseShape::Other, "valor=700, quantia=0"},
  };
  for (const auto& c : cases) {
    const player::ContractBonusEntry entry{1, 2, 700, c.value, c.code};
    const ClauseRow row = clause_row(entry, *c.layout);
    EXPECT_EQ(row.label, c.label);
    EXPECT_EQ(row.shape, c.shape) << c.label;
    EXPECT_EQ(row.value, c.text);
  }
}

}  // namespace
}  // namespace velquor::profile
