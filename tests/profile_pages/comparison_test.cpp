/*
 * Exercises the comparison of two players, from copying a profile into a slot to the texts and
 * rows read back from it. Most snapshot tests build a zeroed profile with player(), write single
 * fields at the offsets def() finds, pass it to build_comparison_snapshot and then inspect the
 * slots, message and window flag of one PlayerComparison. The Selected slot has to be filled
 * before Compared, because the second copy is judged against the first. Time is handed in as a
 * fixed value, so no result depends on the real clock.
 */
#include "profile_pages/comparison.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace velquor::profile_pages {
namespace {

using namespace std::chrono_literals;
using fields::FieldSection;

// Snapshots are stamped with this fixed time, so elapsed time is exact: hover text asked for at
// kNow + 42s must say 42 seconds.
const ComparisonClock::time_point kNow{1000s};

// Looks the key up in the schema of the profile's own build, so p.build has to be set before this
// is called. The offset then fits whichever release the test chose.
const fields::FieldDef& def(const player::PlayerProfile& p, std::string_view key) {
  const fields::FieldDef* d = fields::find_field(*p.schema(), key);
  if (d == nullptr) ADD_FAILURE() << key;
  return *d;
}

// Builds the smallest profile that can be copied. Bytes not written here stay zero, so a test sees
// only the values it stores itself. A uid of 0 gives a profile without an identity.
player::PlayerProfile player(std::uint32_t uid, std::uint64_t address = 0x10000000,
                             std::string_view build = "FM27_STEAM") {
  player::PlayerProfile p;
  // Comes first because the schema() calls below supply the record size and the uid offset for
  // this build.
  p.build = game_identity::game_build_of(*game_identity::recorded_build_named(build));
  p.address = address;
  p.record = Bytes(static_cast<std::size_t>(p.schema()->player_record_size), 0);
  // BasicFacts writes the wage and the expiry into this buffer at their schema offsets, so it must
  // stay large enough for both four-byte values.
  p.contract = Bytes(0x80, 0);
  p.contract_address = 0x40000000;
  store_le<std::uint32_t>(p.record.data() + def(p, "p_uid").offset, uid);
  p.name = fmt::format("Jogador {}", uid);
  return p;
}

// The date is two little-endian 16-bit halves, the day of the year first and the year two bytes
// later.
void set_dob(player::PlayerProfile& p, std::uint16_t day, std::uint16_t year) {
  const auto off = def(p, "p_dob").offset;
  store_le(p.record.data() + off, day);
  store_le(p.record.data() + off + 2, year);
}

// Both address limits are exclusive: 0x10000 is refused and 0x10001 accepted, 0x7FFFFFFFFFFE is
// accepted and 0x7FFFFFFFFFFF refused. A uid of 0 is refused even with a good address.
TEST(ComparisonIdentity, NeedsUidAndUserSpaceAddress) {
  EXPECT_FALSE(player_identity(player(0)));
  EXPECT_FALSE(player_identity(player(7, 0x10000)));
  EXPECT_TRUE(player_identity(player(7, 0x10001)));
  EXPECT_TRUE(player_identity(player(7, 0x7FFFFFFFFFFE)));
  EXPECT_FALSE(player_identity(player(7, 0x7FFFFFFFFFFF)));
}

// Every variation starts again from a fresh copy of base, so exactly one difference is under test
// each time. The last check builds the same player a second time and shows that identities are
// compared by value.
TEST(ComparisonIdentity, BuildsDifferByMapRecognitionOrStore) {
  const auto base = *player_identity(player(7));
  auto other = base;
  other.build.recognition = game_identity::BuildRecognition::detected(
      game_identity::DetectionQuality::MatchesRecorded);
  EXPECT_FALSE(same_identity(base, other));
  other = base;
  other.build.store = game_identity::Storefront::Epic;
  EXPECT_FALSE(same_identity(base, other));
  other = base;
  // Moving a single recorded address by eight bytes is enough to make two builds count as
  // different.
  other.build.addresses.rva_humans_data += 8;
  EXPECT_FALSE(same_identity(base, other));
  EXPECT_TRUE(same_identity(base, *player_identity(player(7))));
}

// Follows the normal order: Compared is refused while Selected is empty, then Selected fills
// without opening the window, and the second player opens it.
TEST(ComparisonSnapshot, SelectThenCompareOpensTheWindow) {
  PlayerComparison c;
  build_comparison_snapshot(c, ComparisonSlot::Compared, player(1), std::nullopt, true, kNow);
  EXPECT_FALSE(c.compared);  // nothing to compare with yet
  build_comparison_snapshot(c, ComparisonSlot::Selected, player(1), std::nullopt, true, kNow);
  ASSERT_TRUE(c.selected);
  EXPECT_FALSE(c.window_open);
  build_comparison_snapshot(c, ComparisonSlot::Compared, player(2, 0x10001000), std::nullopt, true, kNow);
  ASSERT_TRUE(c.compared);
  EXPECT_EQ(c.compared->name, "Jogador 2");
  EXPECT_TRUE(c.window_open);
  EXPECT_EQ(filled_slots(c), 2);

  // A new selection always discards the compared copy.
  build_comparison_snapshot(c, ComparisonSlot::Selected, player(3, 0x10002000), std::nullopt, true, kNow);
  EXPECT_EQ(c.selected->name, "Jogador 3");
  EXPECT_FALSE(c.compared);
}

// Goes through the refusals one after another on the same comparison. A copy that is not allowed
// is dropped silently, while the other refusals leave a message. The slots and window_open keep
// their earlier state in each case.
TEST(ComparisonSnapshot, RefusalsLeaveTheSlotsAsTheyWere) {
  PlayerComparison c;
  build_comparison_snapshot(c, ComparisonSlot::Selected, player(1), std::nullopt, false, kNow);
  EXPECT_FALSE(c.selected);
  EXPECT_FALSE(c.message);

  build_comparison_snapshot(c, ComparisonSlot::Selected, player(0), std::nullopt, true, kNow);
  EXPECT_EQ(c.message, "Seleção indisponível: falta a identidade do jogador.");
  EXPECT_FALSE(c.selected);

  // A successful copy also removes the message left by the refusal before it.
  build_comparison_snapshot(c, ComparisonSlot::Selected, player(1), std::nullopt, true, kNow);
  EXPECT_FALSE(c.message);
  // Same uid, address and build as the selected player, so it is turned away by name instead of
  // being compared with itself.
  build_comparison_snapshot(c, ComparisonSlot::Compared, player(1), std::nullopt, true, kNow);
  EXPECT_EQ(c.message, "Jogador 1 já está selecionado. Escolha outro jogador.");
  EXPECT_FALSE(c.compared);

  // The uid and address differ from player 1, so the only ground for refusal is the build.
  auto epic = player(2, 0x10001000, "FM24_EPIC");
  // A name of blanks counts as no name. The refusal text quotes only the selected player, so the
  // blank name shows up later, when this profile is copied into Selected.
  epic.name = "   ";
  build_comparison_snapshot(c, ComparisonSlot::Compared, epic, std::nullopt, true, kNow);
  EXPECT_EQ(c.message,
            "Não é possível comparar este jogador com Jogador 1: versões diferentes. Selecione este "
            "jogador para começar uma nova comparação.");
  EXPECT_FALSE(c.compared);
  EXPECT_FALSE(c.window_open);

  // Copied anyway into Selected, a nameless player is "Nome indisponível".
  build_comparison_snapshot(c, ComparisonSlot::Selected, epic, std::nullopt, true, kNow);
  EXPECT_EQ(c.selected->name, "Nome indisponível");
  EXPECT_FALSE(c.message);
}

// Noting the identity the message was raised for keeps it, so showing the same player again does
// not wipe it. Noting player 2 instead drops it.
TEST(ComparisonSnapshot, MessageLastsUntilTheShownIdentityChanges) {
  PlayerComparison c;
  const auto one = player(1);
  build_comparison_snapshot(c, ComparisonSlot::Selected, one, std::nullopt, true, kNow);
  build_comparison_snapshot(c, ComparisonSlot::Compared, one, std::nullopt, true, kNow);
  ASSERT_TRUE(c.message);
  note_shown_profile(c, player_identity(one));
  EXPECT_TRUE(c.message);
  note_shown_profile(c, player_identity(player(2, 0x10001000)));
  EXPECT_FALSE(c.message);
}

TEST(ComparisonSnapshot, BasicFacts) {
  auto p = player(5);
  set_dob(p, 200, 2000);
  // CA and PA are checked separately: 150 is kept, while the 201 written next makes only the PA
  // absent.
  store_le<std::uint16_t>(p.record.data() + def(p, "p_ca").offset, 150);
  store_le<std::uint16_t>(p.record.data() + def(p, "p_pa").offset, 201);  // beyond 200
  store_le<std::uint32_t>(p.contract->data() + def(p, "p_contract_wage").offset, 123456);
  const auto expiry = def(p, "p_contract_expiry").offset;
  // The year sits in the upper 16 bits and the day of the year in the lower ones. January takes 31
  // days, so day 32 is 1 February.
  store_le<std::uint32_t>(p.contract->data() + expiry, (2030u << 16) | 32u);
  p.club_name = "Clube";

  PlayerComparison c;
  build_comparison_snapshot(c, ComparisonSlot::Selected, p, std::nullopt, true, kNow);
  ASSERT_TRUE(c.selected);
  EXPECT_EQ(c.selected->age, 27);  // the release's base year 2027
  EXPECT_EQ(c.selected->ca, 150u);
  EXPECT_EQ(c.selected->pa, std::nullopt);
  EXPECT_EQ(c.selected->weekly_wage, 123456u);
  EXPECT_EQ(c.selected->contract_end, "1 Fev 2030");
  EXPECT_EQ(c.selected->club_name, "Clube");

  // With a game date the birthday counts: 2030 - 2000 is 30, but day 198 comes before day 200,
  // which leaves 29.
  build_comparison_snapshot(c, ComparisonSlot::Selected, p, fields::GameDate{198, 2030}, true, kNow);
  EXPECT_EQ(c.selected->age, 29);
  EXPECT_EQ(c.selected->game_date, (fields::GameDate{198, 2030}));

  set_dob(p, 200, 1906);  // 121 years before the base year
  build_comparison_snapshot(c, ComparisonSlot::Selected, p, std::nullopt, true, kNow);
  EXPECT_EQ(c.selected->age, std::nullopt);
  // The oldest age still shown: 2027 - 1907 = 120 is kept, while the 121 above came back empty.
  set_dob(p, 200, 1907);
  build_comparison_snapshot(c, ComparisonSlot::Selected, p, std::nullopt, true, kNow);
  EXPECT_EQ(c.selected->age, 120);
  build_comparison_snapshot(c, ComparisonSlot::Selected, p, fields::GameDate{198, 2030}, true, kNow);

  // Row order matters to these checks: index 0 is the age, 2 the PA and 3 the wage. Compared was
  // never filled, so its cells hold a dash.
  const auto rows = summary_rows(c);
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[0].label, "Idade");
  EXPECT_EQ(rows[2].selected, "—");      // PA out of range
  EXPECT_EQ(rows[3].selected, "123456");  // stored game money, not grouped
  EXPECT_EQ(rows[4].compared, "—");       // empty slot
}

// Days count from 1. Day 60 is 31 + 29 in a leap year, hence 29 February, but one past 31 + 28 in
// 2027, hence 1 March. Day 366 exists only in leap years, and 2050 is the last year accepted.
TEST(ContractEndText, MonthsLeapYearsAndLimits) {
  EXPECT_EQ(contract_end_text({60, 2028}), "29 Fev 2028");
  EXPECT_EQ(contract_end_text({60, 2027}), "1 Mar 2027");
  EXPECT_EQ(contract_end_text({366, 2028}), "31 Dez 2028");
  EXPECT_EQ(contract_end_text({366, 2027}), std::nullopt);
  EXPECT_EQ(contract_end_text({1, 2050}), "1 Jan 2050");
  EXPECT_EQ(contract_end_text({1, 2051}), std::nullopt);
  EXPECT_EQ(contract_end_text({1, 1899}), std::nullopt);
}

// A stored byte is shown as a fifth of itself, rounded: 100 gives 20, and 103 / 5 = 20.6 gives 21,
// which is too high to be valid. A stored 0 is not valid either.
TEST(ComparisonAttributes, ScaledValuesAndValidity) {
  auto p = player(5);
  const auto& crossing = def(p, "crossing");  // ScaledByte, technical
  const auto& dribbling = def(p, "dribbling");
  const auto& finishing = def(p, "finishing");
  p.record[crossing.offset] = 100;
  p.record[dribbling.offset] = 0;
  p.record[finishing.offset] = 103;  // shows 21
  const auto attrs = collect_comparison_attributes(p.schema()->player_fields, p);
  // Returns a copy, so that both return statements yield the same type. A missing key is reported
  // by name and the remaining checks still run.
  const auto find = [&](std::string_view key) {
    for (const auto& a : attrs) {
      if (a.key == key) return a;
    }
    ADD_FAILURE() << key;
    return ComparisonAttribute{};
  };
  EXPECT_TRUE(find("crossing").valid);
  EXPECT_EQ(find("crossing").value, 20);
  EXPECT_FALSE(find("dribbling").valid);
  EXPECT_FALSE(find("finishing").valid);
  // The whole player field table goes in, but only attributes of these five sections may come out.
  for (const auto& a : attrs) {
    EXPECT_TRUE(a.section == FieldSection::Technical || a.section == FieldSection::SetPieces ||
                a.section == FieldSection::Mental || a.section == FieldSection::Physical ||
                a.section == FieldSection::Goalkeeping)
        << a.key;
  }
}

// Rows are paired by key, not by position. The selected player's keys come first in their own
// order, then those found only in Compared, and the mental attribute is left out because another
// section was asked for.
TEST(ComparisonRows, SelectedKeysFirstThenTheComparedOnes) {
  PlayerComparison c;
  c.selected.emplace();
  c.selected->attributes = {{"b", "B", FieldSection::Technical, true, 12},
                            {"a", "A", FieldSection::Technical, false, 0},
                            {"m", "M", FieldSection::Mental, true, 5}};
  c.compared.emplace();
  c.compared->attributes = {{"c", "C", FieldSection::Technical, true, 7},
                            {"b", "B2", FieldSection::Technical, true, 15}};
  const auto rows = attribute_rows(c, FieldSection::Technical);
  ASSERT_EQ(rows.size(), 3u);
  // Both players have key "b" under different labels, and the selected player's label is the one
  // used.
  EXPECT_EQ(rows[0].label, "B");
  EXPECT_EQ(rows[0].selected, "12");
  EXPECT_EQ(rows[0].compared, "15");
  EXPECT_EQ(rows[0].selected_value, 12);  // the values the colours are chosen by
  EXPECT_EQ(rows[0].compared_value, 15);
  EXPECT_EQ(rows[1].label, "A");
  // Selected has this attribute but marks it invalid, so a dash is printed and not its stored 0.
  // Compared lacks the key and gets the same dash.
  EXPECT_EQ(rows[1].selected, "—");
  EXPECT_FALSE(rows[1].selected_valid);
  EXPECT_EQ(rows[1].compared, "—");
  EXPECT_EQ(rows[2].label, "C");
  EXPECT_EQ(rows[2].selected, "—");
  EXPECT_EQ(rows[2].compared, "7");
  EXPECT_TRUE(rows[2].compared_valid);
  EXPECT_EQ(rows[2].compared_value, 7);
  EXPECT_EQ(attribute_rows(c, FieldSection::Physical).size(), 0u);
}

TEST(ComparisonSlots, SwapAndTheTwoClears) {
  PlayerComparison c;
  c.selected.emplace().name = "S";
  c.message = "m";
  swap_comparison(c);  // one slot: nothing to swap
  EXPECT_EQ(c.selected->name, "S");
  EXPECT_TRUE(c.message);
  c.compared.emplace().name = "C";
  // With both slots filled the swap takes place and drops the message, which the call with one
  // slot had left alone.
  swap_comparison(c);
  EXPECT_EQ(c.selected->name, "C");
  EXPECT_EQ(c.compared->name, "S");
  EXPECT_FALSE(c.message);

  c.window_open = true;
  c.shown_identity = player_identity(player(1));
  // Empties the slots only. The window flag and the shown identity survive until clear_comparison
  // resets them as well.
  clear_comparison_slots(c);
  EXPECT_EQ(filled_slots(c), 0);
  EXPECT_TRUE(c.window_open);
  EXPECT_TRUE(c.shown_identity);
  clear_comparison(c);
  EXPECT_FALSE(c.window_open);
  EXPECT_FALSE(c.shown_identity);
}

// Small viewports run into minimums: 50 by 50 still gives a width of 100 and a maximum height of
// 60. For the columns, 216 less four paddings of 8 leaves 184, split into 42% for the label and
// 29% for each player. A width of 10 would go negative and is held at 0.
TEST(ComparisonWindow, SizesColumnsAndHover) {
  const auto size = comparison_window_size(1000, 700);
  EXPECT_FLOAT_EQ(size.width, 720);
  EXPECT_FLOAT_EQ(size.height, 636);
  EXPECT_FLOAT_EQ(size.max_height, 668);
  const auto small = comparison_window_size(50, 50);
  EXPECT_FLOAT_EQ(small.width, 100);
  EXPECT_FLOAT_EQ(small.max_height, 60);
  const auto cols = comparison_columns(216, 8);
  EXPECT_FLOAT_EQ(cols.label, 184 * 0.42f);
  EXPECT_FLOAT_EQ(cols.player, 184 * 0.29f);
  EXPECT_FLOAT_EQ(comparison_columns(10, 8).label, 0);

  PlayerComparison c;
  build_comparison_snapshot(c, ComparisonSlot::Selected, player(9), std::nullopt, true, kNow);
  EXPECT_EQ(snapshot_hover(*c.selected, kNow + 42s),
            "Jogador 9\nUID 9 · FM27\nData do jogo: unavailable\nCapturado há 42 segundos");
  EXPECT_FALSE(game_pass_unverified(c));
  // Replaces the Steam copy in the same slot. One Game Pass player is enough to raise the flag,
  // even with Compared empty.
  build_comparison_snapshot(c, ComparisonSlot::Selected, player(9, 0x10000000, "FM27_GAMEPASS"),
                            std::nullopt, true, kNow);
  EXPECT_TRUE(game_pass_unverified(c));
}

}  // namespace
}  // namespace velquor::profile_pages
