// The board's decisions: layout by width, the shirts and their texts, the boxes around a slot,
// the alternatives of a slot and the texts of the player cards.

#include <gtest/gtest.h>

#include <vector>

#include "best_xi/board.hpp"
#include "squad.hpp"

namespace velquor::best_xi {
namespace {

using testing::lists_of;
using testing::Player;
using testing::schema;

constexpr std::uint32_t kClub = 7;

// The fixed values show up in the texts: 12 is the margin and 17 the familiarity out of 20. The
// score fills two fields at once.
BestXiCandidate candidate(std::uint64_t row, double score = 50.0) {
  return {row, 60.0, score, score, true, 12, 17};
}

TEST(Board, IncompleteLineAndLayoutByWidth) {
  EXPECT_EQ(incomplete_text(0), "Onze incompleto (0/11)");
  EXPECT_EQ(incomplete_text(10), "Onze incompleto (10/11)");
  EXPECT_EQ(incomplete_text(11), std::nullopt);

  struct Case {
    float width;
    bool pitch;
    float pitch_width;
    std::size_t columns;
  };
  // The widths stand in pairs on either side of a limit: 1000 and 999 for three columns, 650 and
  // 649 for two, 620 and 619 for the pitch itself. Above 1000 the pitch stops growing, so 1400
  // still gives 1000.
  for (const Case c : {Case{1400, true, 1000, 3}, Case{1000, true, 1000, 3},
                       Case{999, true, 999, 2}, Case{650, true, 650, 2}, Case{649, true, 649, 1},
                       Case{620, true, 620, 1}, Case{619, false, 0, 1}, Case{0, false, 0, 1}}) {
    const BoardLayout layout = board_layout(c.width);
    EXPECT_EQ(layout.pitch, c.pitch) << c.width;
    EXPECT_EQ(layout.pitch_width, c.pitch_width) << c.width;
    EXPECT_EQ(layout.pitch_height, 600.0f);
    EXPECT_EQ(layout.depth_columns, c.columns) << c.width;
  }
}

// The slots fill the rows from left to right and the last row takes what is left: 11 slots in 3
// columns end in a row of 2. A count of 0 is handled like 1, giving 11 rows.
TEST(Board, DepthRowsInSlotOrder) {
  using Rows = std::vector<std::vector<std::size_t>>;
  EXPECT_EQ(depth_columns(3), (Rows{{0, 1, 2}, {3, 4, 5}, {6, 7, 8}, {9, 10}}));
  EXPECT_EQ(depth_columns(2), (Rows{{0, 1}, {2, 3}, {4, 5}, {6, 7}, {8, 9}, {10}}));
  EXPECT_EQ(depth_columns(1).size(), 11u);
  EXPECT_EQ(depth_columns(0).size(), 11u);
}

TEST(Board, ShirtsColoursAndTexts) {
  const auto lists = lists_of({Player(41, kClub).name("Rui Costa"), Player(42, kClub)});
  BestXiResult result;
  // A candidate's row is an index into the players listed above, so 0 is the named player and 1
  // the one with id 42, whose missing name is replaced by that id.
  result.slots[0] = candidate(0, 64.375);
  result.slots[5] = candidate(1, 58.0);
  BestXiPage page;
  const auto slots = pitch_slots(result, page, lists->players);
  EXPECT_EQ(slots[0].shirt, rgb(235, 179, 55));
  EXPECT_EQ(slots[5].shirt, rgb(48, 104, 190));
  EXPECT_EQ(slots[1].shirt, rgb(87, 99, 103));
  EXPECT_EQ(slots[0].metric, "64.4 de encaixe");
  EXPECT_EQ(slots[0].name, "Rui Costa");
  EXPECT_EQ(slots[0].row, 0u);
  EXPECT_EQ(slots[5].name, "Jogador 42");
  EXPECT_EQ(slots[1].metric, "Vago");
  EXPECT_EQ(slots[1].name, "Nenhum jogador elegível");
  EXPECT_FALSE(slots[1].row);  // an empty shirt is not clickable
  EXPECT_EQ(slots[5].label, "VOL");
  EXPECT_EQ(slots[5].y, 0.56f);

  // The same result is laid out again: the preference swaps the fit for the margin of 12, and the
  // formation renames slot 5.
  page.prefer_growth = true;
  page.formation_index = 4;
  const auto growth = pitch_slots(result, page, lists->players);
  EXPECT_EQ(growth[0].metric, "+12 margem");
  EXPECT_EQ(growth[5].label, "MC (L)");
}

// The slot's fractions are applied to an area of 800 by 400 that starts at (100, 50): x is 100 +
// 0.5 * 800 = 500 and y is 50 + 0.25 * 400 = 150. The shirt reaches 27 points to each side, while
// the text boxes take 23 % of the area's width, 92 to each side.
TEST(Board, BoxesAroundTheSlotPoint) {
  PitchSlot slot;
  slot.x = 0.5f;
  slot.y = 0.25f;
  const PitchSlotBoxes b = pitch_slot_boxes({{100, 50}, {900, 450}}, slot);
  EXPECT_EQ(b.point, (Point{500, 150}));
  EXPECT_EQ(b.shirt, (Box{{473, 115}, {527, 145}}));
  const float hw = 800.0f * 0.23f * 0.5f;
  EXPECT_EQ(b.metric, (Box{{500 - hw, 145.5f}, {500 + hw, 162.5f}}));
  EXPECT_EQ(b.metric_centre, (Point{500, 154}));
  EXPECT_EQ(b.name, (Box{{500 - hw, 163}, {500 + hw, 185}}));
}

// Slot 2 lists four players; two of them start elsewhere.
BestXiResult crowded() {
  BestXiResult r;
  r.options[2] = {candidate(0, 90), candidate(1, 80), candidate(2, 70), candidate(3, 60),
                  candidate(4, 50)};
  // Row 1 is slot 2's own player, while rows 0 and 3 start in slots 3 and 6; rows 2 and 4 start
  // nowhere.
  r.slots[2] = candidate(1, 80);
  r.slots[3] = candidate(0, 85);
  r.slots[6] = candidate(3, 40);
  return r;
}

std::vector<std::uint64_t> rows_of(const std::vector<Alternative>& alts) {
  std::vector<std::uint64_t> out;
  for (const auto& a : alts) out.push_back(a.candidate->row);
  return out;
}

// With the flag true, rows 0, 1 and 3 drop out and 2 and 4 remain. With false only the slot's own
// row 1 is skipped, and the list ends after three, so row 4 no longer fits.
TEST(Board, AlternativesSkipTheSlotsOwnAndOptionallyTheEleven) {
  const BestXiResult r = crowded();
  EXPECT_EQ(rows_of(slot_alternatives(r, 2, true)), (std::vector<std::uint64_t>{2, 4}));
  const auto inside = slot_alternatives(r, 2, false);
  EXPECT_EQ(rows_of(inside), (std::vector<std::uint64_t>{0, 2, 3}));
  EXPECT_EQ(inside[0].placed_slot, 3u);
  EXPECT_FALSE(inside[1].placed_slot);

  BestXiResult alone;
  alone.options[0] = {candidate(0)};
  alone.slots[0] = candidate(0);
  EXPECT_TRUE(slot_alternatives(alone, 0, false).empty());
  // An empty slot may list alternatives, never a player of its own.
  alone.options[1] = {candidate(0), candidate(5)};
  EXPECT_EQ(rows_of(slot_alternatives(alone, 1, false)), (std::vector<std::uint64_t>{0, 5}));
}

TEST(Board, DepthColumnTags) {
  const auto lists = lists_of({Player(1, kClub), Player(2, kClub), Player(3, kClub),
                               Player(4, kClub), Player(5, kClub)});
  BestXiPage page;
  page.alternatives_outside_xi = false;
  const DepthColumn column = depth_column(schema(), lists->players, crowded(), page, 2);
  EXPECT_EQ(column.label, "DC (L)");
  ASSERT_TRUE(column.first);
  EXPECT_EQ(column.first->tag, "Primeira opção");
  std::vector<std::string> tags;
  for (const auto& card : column.alternatives) tags.push_back(card.tag);
  // The numbers keep counting the players who start elsewhere.
  EXPECT_EQ(tags, (std::vector<std::string>{"Começa em DC (R)", "Cobertura 2", "Começa em MC (L)"}));

  page.alternatives_outside_xi = true;
  tags.clear();
  // Rows 2 and 4 are left and numbered from 1, so the player of row 2 moves from "Cobertura 2" to
  // "Cobertura 1".
  for (const auto& card : depth_column(schema(), lists->players, crowded(), page, 2).alternatives) {
    tags.push_back(card.tag);
  }
  EXPECT_EQ(tags, (std::vector<std::string>{"Cobertura 1", "Cobertura 2"}));

  const DepthColumn empty = depth_column(schema(), lists->players, BestXiResult{}, page, 0);
  EXPECT_FALSE(empty.first);
  EXPECT_TRUE(empty.alternatives.empty());
}

TEST(Board, CardTexts) {
  // The second player's abilities, 0 and 201, and professionalism, 21, lie just outside what the
  // card accepts, to bring out the "?" texts.
  const auto lists = lists_of({
      Player(1, kClub).name("Rui").birth_year(1999).ability("p_ca", 120).ability("p_pa", 200)
          .raw("p_professionalism", 18).attribute("determination", 13).raw("p_ambition", 0),
      Player(2, kClub).ability("p_ca", 0).ability("p_pa", 201).raw("p_professionalism", 21)
          .attribute("determination", 10).raw("p_ambition", 10),
  });
  // The margin of 80 agrees with the abilities, 200 - 120. Both 61.375 and 52.0625 are exact in
  // binary, so one decimal gives 61.4 and 52.1.
  BestXiCandidate rui{0, 61.375, 52.0625, 52.0625, true, 80, 17};
  const PlayerCard card = best_xi_player_card(schema(), lists->players, rui, true, "Cobertura 1");
  EXPECT_EQ(card.tag, "Cobertura 1");
  EXPECT_EQ(card.name, "Rui");
  EXPECT_EQ(card.row, 0u);
  EXPECT_EQ(card.fit, "Encaixe 52.1 · atributos 61.4 · familiaridade 17/20");
  EXPECT_EQ(card.abilities, "CA 120 · CP 200 · margem +80");
  EXPECT_EQ(card.personality, "Prof 18 · Det 13 · Amb ?");
  EXPECT_EQ(card.birth, "Nascido em 1999");

  BestXiCandidate unknown{1, 50.0, 50.0, 50.0, false, 0, 20};
  const PlayerCard plain = best_xi_player_card(schema(), lists->players, unknown, false, "x");
  EXPECT_EQ(plain.name, "Jogador 2");
  EXPECT_EQ(plain.abilities, "CA ? · CP ? · margem ?");
  EXPECT_FALSE(plain.personality || plain.birth);
  const PlayerCard details = best_xi_player_card(schema(), lists->players, unknown, true, "x");
  EXPECT_EQ(details.personality, "Prof ? · Det 10 · Amb 10");
  EXPECT_EQ(details.birth, "Ano de nascimento desconhecido");
}

TEST(Board, AbilityAndAttributeTexts) {
  // The readable values run from 1 to 200. The last one, 0x100 + 50, is 306: reading just its low
  // byte would show 50, so this row proves that the high byte counts.
  for (const auto& [value, text] : std::vector<std::pair<std::uint16_t, std::string>>{
           {0, "?"}, {1, "1"}, {200, "200"}, {201, "?"}, {0x100 + 50, "?"}}) {
    const auto row = Player(1, kClub).ability("p_ca", value).row();
    EXPECT_EQ(ability_text(schema(), row.image, "p_ca"), text) << value;
  }
  const auto row = Player(1, kClub).raw("determination", 98).row();  // scaled: 20
  EXPECT_EQ(attribute_text(schema(), row, "determination"), "20");
  // An image without bytes and a key the schema lacks both give the unknown mark rather than a
  // failure.
  EXPECT_EQ(ability_text(schema(), ByteView{}, "p_ca"), "?");
  EXPECT_EQ(ability_text(schema(), row.image, "no_such_key"), "?");
  EXPECT_EQ(attribute_text(schema(), Player(1, kClub).raw("determination", 103), "determination"),
            "?");
}

}  // namespace
}  // namespace velquor::best_xi
