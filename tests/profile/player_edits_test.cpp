/*
 * Checks the functions that turn a player's injury, suspension or reputation value into one edit
 * holding old bytes, new bytes, address and display text, or into nothing when there is nothing to
 * change. Small builders make an entry with a fixed address, the function under test runs against
 * a fixed game date, and the result is compared field by field. The remaining cases cover the
 * absence wording and the shift applied to addresses when a record has an inserted block.
 * Reputation edits also write into the record image, so the order of calls in that test matters.
 */
#include "profile/player_edits.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "fields/details_layouts.hpp"
#include "profile/profile_fixture.hpp"

namespace velquor::profile {
namespace {

// Day numbers count from 1, so day 200 of 2027 is 19 July, the date the absence texts below print.
// An entry starting on day 190 is ten days old.
constexpr fields::GameDate kToday{200, 2027};

// The raw date packs the year into the high 16 bits and the day into the low 16.
player::InjuryEntry injury(std::uint16_t start_day, std::uint16_t full, std::uint16_t light) {
  player::InjuryEntry e;
  e.name = "Entorse";
  e.start = player::RawDate::of((2027u << 16) | start_day);
  e.days_address = 0x7000100;
  e.days = full;
  e.light_days = light;
  return e;
}

// Splits an edit's bytes into the full-day word and the light-day word. Both loads are
// dereferenced unchecked, so the edit must hold at least four bytes.
std::pair<std::uint16_t, std::uint16_t> words(const Bytes& b) {
  return {*load_le<std::uint16_t>(b, 0), *load_le<std::uint16_t>(b, 2)};
}

// Full and light days both run from the start date, and a cure cuts each to the days already
// elapsed. With ten days gone, 30 and 20 become 10 and 10, while 5 light days stay 5 because they
// have run out. A start on day 210 has no elapsed days, so both words become 0.
TEST(CureInjury, LeavesNoDaysAfterTheProfileDate) {
  const struct {
    std::uint16_t start_day, full, light;
    std::pair<std::uint16_t, std::uint16_t> new_words;
    std::string_view before;
  } cases[] = {
      {190, 30, 20, {10, 10}, "20 dias completos / 10 leves restantes"},
      {190, 30, 5, {10, 5}, "20 dias completos / 0 leves restantes"},
      {210, 30, 20, {0, 0}, "30 dias completos / 20 leves restantes"},  // starts after today
  };
  for (const auto& c : cases) {
    const auto edit = cure_injury_edit(injury(c.start_day, c.full, c.light), kToday);
    ASSERT_TRUE(edit) << c.before;
    EXPECT_EQ(words(edit->old_bytes), (std::pair<std::uint16_t, std::uint16_t>{c.full, c.light}));
    EXPECT_EQ(words(edit->new_bytes), c.new_words);
    EXPECT_EQ(edit->address, 0x7000100u);
    EXPECT_EQ(edit->text, "Curar lesão: Entorse");
    ASSERT_TRUE(edit->change);
    EXPECT_EQ(edit->change->label, "Curar lesão: Entorse");
    EXPECT_EQ(edit->change->before, c.before);
    EXPECT_EQ(edit->change->after, "0 dias completos / 0 leves restantes");
  }
  // Ten full days from day 190 end on day 200, which leaves nothing to cut.
  EXPECT_FALSE(cure_injury_edit(injury(190, 10, 5), kToday)) << "already healed by today";
  EXPECT_FALSE(cure_injury_edit(injury(190, 30, 20), std::nullopt)) << "no game date";
}

player::AbsenceEntry absence(std::uint8_t kind, std::uint16_t start_day, std::uint16_t days) {
  player::AbsenceEntry e;
  e.kind = kind;
  e.start = player::RawDate::of((2027u << 16) | start_day);
  e.days_address = 0x7000200;
  e.days = days;
  return e;
}

// The length becomes the days served: from day 199 to day 200 is one day, so 3 becomes 1 and the
// two remaining days disappear.
TEST(CancelSuspension, EndsItTodayUnlessOpenEndedOrOver) {
  const auto edit = cancel_suspension_edit(absence(25, 199, 3), kToday);
  ASSERT_TRUE(edit);
  EXPECT_EQ(edit->old_bytes, (Bytes{3, 0}));
  EXPECT_EQ(edit->new_bytes, (Bytes{1, 0}));
  EXPECT_EQ(edit->address, 0x7000200u);
  EXPECT_EQ(edit->text, "Cancelar suspensão");
  EXPECT_EQ(edit->change->label, "Suspensão");
  EXPECT_EQ(edit->change->before, "2 dias restantes");
  EXPECT_EQ(edit->change->after, "0 dias restantes");
  EXPECT_FALSE(cancel_suspension_edit(absence(25, 199, kOpenEnded), kToday));
  // Day 190 plus 10 is day 200, so a suspension that ends today already counts as over.
  EXPECT_FALSE(cancel_suspension_edit(absence(25, 190, 10), kToday));
  EXPECT_FALSE(cancel_suspension_edit(absence(25, 199, 3), std::nullopt));
}

// The end date is the start plus the length: 19 July plus 3 days is 22 July. Kind 31 leaves out
// its start date, and a kind without a name of its own shows its code.
TEST(AbsenceText, ByKindWithAndWithoutAnEnd) {
  const fields::PlayerDetailsLayout& layout = *fields::fm27_schema().player_details;
  const struct {
    std::uint8_t kind;
    std::uint16_t days;
    std::string_view text;
  } cases[] = {
      {25, kOpenEnded, "Suspenso (sem data)"},
      {25, 3, "Suspenso de 19 Jul 2027 até 22 Jul 2027"},
      {31, kOpenEnded, "De férias (sem data)"},
      {31, 10, "De férias até 29 Jul 2027"},
      {7, kOpenEnded, "Indisponível (código 7) (sem data)"},
      {7, 1, "Indisponível (código 7) de 19 Jul 2027 até 20 Jul 2027"},
  };
  for (const auto& c : cases) EXPECT_EQ(absence_text(absence(c.kind, 200, c.days), layout), c.text);
  EXPECT_TRUE(is_suspension(absence(25, 1, 1), layout));
  EXPECT_FALSE(is_suspension(absence(31, 1, 1), layout));
}

// Targets from offset 648 up to, but not including, 992 move by the inserted 248 bytes, so 648
// becomes 896. Addresses outside that range must stay put, even those just below the record.
TEST(PlayerCoachTargets, OnlyPlayerBlockTargetsFromTheInsertOffsetMove) {
  const fields::ReleaseSchema& fm27 = fields::fm27_schema();
  constexpr std::uint64_t base = 0x20000000;
  const struct {
    std::uint64_t target;
    std::uint64_t expected;
  } cases[] = {
      {base + 647, base + 647},
      {base + 648, base + 648 + 248},
      {base + 991, base + 991 + 248},
      {base + 992, base + 992},  // at the record size: not in the block
      {base - 8, base - 8},      // below the record (a contract sub-record, say)
      {0x30000000, 0x30000000},
  };
  std::vector<edit_history::PendingEdit> edits;
  for (const auto& c : cases) edits.push_back(edit_history::PendingEdit{{1}, {2}, "x", {}, c.target});
  correct_player_coach_targets(fm27, base, 248, edits);
  // The edits were pushed in case order and are corrected in place, so one index serves both
  // lists.
  for (std::size_t i = 0; i < edits.size(); ++i) {
    EXPECT_EQ(edits[i].address, cases[i].expected) << std::hex << cases[i].target;
  }
  // A plain player keeps every target.
  std::vector<edit_history::PendingEdit> plain{edit_history::PendingEdit{{1}, {2}, "x", {}, base + 700}};
  correct_player_coach_targets(fm27, base, 0, plain);
  EXPECT_EQ(plain[0].address, base + 700);
}

TEST(ReputationEdit, ClampsToTheBoundAndLeavesOutOfRangeValuesAlone) {
  player::PlayerProfile p = testing::player_of("FM27_STEAM");
  testing::set_u16(p, "p_home_rep", 500);
  const auto& def = testing::def_of(p, "p_home_rep");
  const auto edit = reputation_edit(*p.schema(), p.record, p.address, "p_home_rep", 20000);
  ASSERT_TRUE(edit);
  EXPECT_EQ(edit->old_bytes, (Bytes{0xF4, 0x01}));
  EXPECT_EQ(edit->new_bytes, (Bytes{0x10, 0x27}));  // 10000
  EXPECT_EQ(edit->address, p.address + def.offset);
  EXPECT_EQ(edit->text, fmt::format("{}: 500 → 10000", def.label));
  // The call also updates the record image. That is why asking for 10000 again on the next line
  // gives no edit.
  EXPECT_EQ(load_le<std::uint16_t>(p.record, def.offset), 10000);
  EXPECT_FALSE(reputation_edit(*p.schema(), p.record, p.address, "p_home_rep", 10000));
  testing::set_u16(p, "p_world_rep", 12000);  // shown read-only
  // The stored 12000 is above the bound, so even the valid request for 5 is refused.
  EXPECT_FALSE(reputation_edit(*p.schema(), p.record, p.address, "p_world_rep", 5));
  EXPECT_FALSE(reputation_edit(*p.schema(), p.record, p.address, "p_no_such_field", 5));
}

}  // namespace
}  // namespace velquor::profile
