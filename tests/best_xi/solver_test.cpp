// The solver on hand-made squads: the formation and weight tables, the 1-to-20 reads, the
// candidate filter, growth mode, the order of the slot lists and the assignment's choices.

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "best_xi/solver.hpp"
#include "squad.hpp"

namespace velquor::best_xi {
namespace {

using testing::lists_of;
using testing::Player;
using testing::schema;

constexpr std::uint32_t kClub = 7;

// A copy of the FM27 player fields with one field changed (or dropped), so the schema is scanned
// rather than indexed.
struct EditedSchema {
  std::vector<fields::FieldDef> player_fields;
  fields::ReleaseSchema schema;
  // The edit receives a copy of the matching field, which it may change, and returns false to
  // leave that field out. The release's own schema is untouched.
  template <class Edit>
  EditedSchema(std::string_view key, Edit edit) : schema(fields::fm27_schema()) {
    for (fields::FieldDef def : fields::fm27_schema().player_fields) {
      // The edit runs only for the matching key, because the comparison on the left fails first
      // for all others.
      if (def.key == key && !edit(def)) continue;
      player_fields.push_back(def);
    }
    schema.player_fields = player_fields;
    schema.staff_fields = {};
    schema.club_fields = {};
    schema.stadium_fields = {};
  }
};

// Rows are indexes into the list of players, counted from 0, so the player with uid 1 is usually
// row 0 in these tests.
std::vector<std::uint64_t> rows_of(const std::vector<BestXiCandidate>& list) {
  std::vector<std::uint64_t> out;
  for (const auto& c : list) out.push_back(c.row);
  return out;
}

std::vector<std::optional<std::uint64_t>> placed(const BestXiResult& r) {
  std::vector<std::optional<std::uint64_t>> out;
  for (const auto& s : r.slots) out.push_back(s ? std::optional(s->row) : std::nullopt);
  return out;
}

TEST(Formations, EverySlotRatesAndReadsInEveryRelease) {
  for (const Formation& f : kFormations) {
    // The tests below read options[0] as the goalkeeper's list, which holds only while each
    // formation puts the keeper first.
    EXPECT_EQ(f.slots[0].position_key, "pos_gk") << f.name;
    for (const FormationSlot& slot : f.slots) {
      // A slot whose key has no weight row could not be rated for anyone and would stay empty in
      // every eleven.
      ASSERT_NE(position_weights(slot.position_key), nullptr) << f.name << " " << slot.label;
      EXPECT_GT(slot.x, 0.0f);
      EXPECT_LT(slot.x, 1.0f);
      EXPECT_GT(slot.y, 0.0f);
      EXPECT_LT(slot.y, 1.0f);
    }
  }
  // Every key the ratings read is a one-byte own field of each release.
  for (const auto* release : {&fields::fm24_schema(), &fields::fm26_schema(), &fields::fm27_schema()}) {
    for (const PositionWeights& row : kPositionRatingWeights) {
      std::vector<std::string_view> keys{row.position_key};
      for (const auto& a : row.weights) keys.push_back(a.key);
      for (auto key : keys) {
        const fields::FieldDef* def = fields::find_field(*release, key);
        ASSERT_NE(def, nullptr) << key;
        // The rating refuses a field that lies elsewhere or is wider than a byte, so one wrong key
        // here would cost a whole position in that release.
        EXPECT_EQ(def->location, fields::FieldLocation::Own) << key;
        EXPECT_TRUE(def->kind == fields::ValueKind::RawByte ||
                    def->kind == fields::ValueKind::ScaledByte)
            << key;
      }
    }
  }
}

TEST(Formations, ChosenEntriesAndWeightSums) {
  EXPECT_EQ(kFormations[4].name, "3-4-2-1");
  EXPECT_EQ(kFormations[4].slots[2].label, "ZAG");
  EXPECT_EQ(kFormations[4].slots[4].position_key, "pos_wbl");
  EXPECT_EQ(kFormations[3].slots[9].y, 0.1f);
  EXPECT_EQ(kFormations[1].slots[5].label, "DM (L)");
  EXPECT_EQ(kFormations[1].slots[5].x, 0.36f);
  EXPECT_EQ(kFormations[1].slots[5].y, 0.53f);
  EXPECT_EQ(kFormations[2].slots[10].label, "ST (R)");
  EXPECT_EQ(kFormations[0].slots[5].label, "VOL");
  // Compares addresses, so an index past the end must return the last table entry itself and not a
  // copy.
  EXPECT_EQ(&formation_at(7), &kFormations[4]);

  const std::vector<std::pair<std::string_view, unsigned>> sums{
      {"pos_gk", 23}, {"pos_dc", 25}, {"pos_dl", 20}, {"pos_dr", 20}, {"pos_sw", 23},
      {"pos_dm", 23}, {"pos_mc", 22}, {"pos_ml", 21}, {"pos_mr", 21}, {"pos_aml", 21},
      {"pos_amr", 21}, {"pos_amc", 22}, {"pos_st", 18}, {"pos_wbl", 20}, {"pos_wbr", 20}};
  // With equal sizes and each listed key found, no row of the table can go without a checked sum.
  ASSERT_EQ(kPositionRatingWeights.size(), sums.size());
  for (const auto& [key, sum] : sums) {
    const PositionWeights* row = position_weights(key);
    ASSERT_NE(row, nullptr) << key;
    unsigned total = 0;
    // The sum is the divisor of the rating, so a changed weight shifts every rating of that
    // position even where the attribute itself stays the same.
    for (const auto& a : row->weights) total += a.weight;
    EXPECT_EQ(total, sum) << key;
  }
  EXPECT_EQ(position_weights("pos_gk")->weights[11].key, "agility");
  EXPECT_EQ(position_weights("pos_st")->weights[0].key, "finishing");
}

TEST(PositionRating, WeightedMeanOnTheHundredScale) {
  // With every attribute equal the weights cancel out: 20 * 25 * 5 / 25 = 100, and 1 * 25 * 5 / 25
  // = 5 is the lowest possible rating.
  EXPECT_EQ(position_rating("pos_dc", schema(), Player(1, kClub, 20)), 100.0);
  EXPECT_EQ(position_rating("pos_dc", schema(), Player(1, kClub, 1)), 5.0);
  // Finishing (weight 3) at 20, the other 15 weight points at 10: the sums as integers, then
  // times 5 over the weight sum, in that order.
  const auto striker = Player(1, kClub, 10).attribute("finishing", 20);
  // The weighted sum is 3 * 20 + 15 * 10 = 210 and the result about 58.33. The comparison is
  // exact, so regrouping the arithmetic can break it through rounding.
  EXPECT_EQ(position_rating("pos_st", schema(), striker), (210.0 * 5.0) / 18.0);
  // A key without a weight row gives no rating at all, rather than a rating of 0.
  EXPECT_EQ(position_rating("pos_xx", schema(), striker), std::nullopt);
}

TEST(PositionRating, OneUnreadableAttributeLosesThePosition) {
  const auto zero = Player(1, kClub).attribute("finishing", 0);
  // The raw byte bypasses the scale: (105 + 2) / 5 = 21, one above the highest value that can be
  // read.
  const auto above = Player(1, kClub).raw("finishing", 105);  // scaled: 21
  EXPECT_EQ(position_rating("pos_st", schema(), zero), std::nullopt);
  EXPECT_EQ(position_rating("pos_st", schema(), above), std::nullopt);
  EXPECT_TRUE(position_rating("pos_gk", schema(), zero).has_value());  // finishing is not used

  auto short_row = Player(1, kClub).row();
  // Cutting the image at the field's offset leaves finishing's byte just past the end, so the read
  // has to fail instead of running over.
  short_row.image.resize(fields::find_field(schema(), "finishing")->offset);
  EXPECT_EQ(position_rating("pos_st", schema(), short_row), std::nullopt);

  // Three ways for the schema to make the attribute unusable: the field is absent, it is not
  // stored in the player's own data, or it is two bytes wide.
  const EditedSchema missing("finishing", [](fields::FieldDef&) { return false; });
  const EditedSchema elsewhere("finishing", [](fields::FieldDef& d) {
    d.location = fields::FieldLocation::Relation;
    return true;
  });
  const EditedSchema wide("finishing", [](fields::FieldDef& d) {
    d.kind = fields::ValueKind::U16;
    return true;
  });
  for (const auto* s : {&missing.schema, &elsewhere.schema, &wide.schema}) {
    EXPECT_EQ(position_rating("pos_st", *s, Player(1, kClub)), std::nullopt);
    // Centre-backs are rated without finishing, so the loss must stay with the positions that
    // weigh it.
    EXPECT_TRUE(position_rating("pos_dc", *s, Player(1, kClub)).has_value());
  }
}

TEST(Familiarity, BoundsAndTheMinimum) {
  struct Case {
    std::uint8_t stored;
    std::uint8_t minimum;
    bool eligible;
  };
  for (const Case c : {Case{0, 1, false}, Case{21, 1, false}, Case{255, 1, false},
                       Case{20, 20, true}, Case{14, 15, false}, Case{15, 15, true},
                       Case{1, 1, true}}) {
    // The stored byte is written last, over the 0 set for goalkeeper, so values off the scale such
    // as 21 and 255 reach the solver as they are.
    const auto lists = lists_of({Player(1, kClub).only({{"pos_gk", 0}}).raw("pos_gk", c.stored)});
    const auto r = solve_best_xi(schema(), *lists, kClub, 0, false, c.minimum);
    EXPECT_EQ(r.options[0].size(), c.eligible ? 1u : 0u) << int(c.stored) << " " << int(c.minimum);
    // A player counts as considered once he passes the club and address filter, even if his
    // familiarity keeps him out of the list.
    EXPECT_EQ(r.considered, 1u);
  }
  // A familiarity kept as a scaled byte: 3 reads 1, 103 reads 21.
  const EditedSchema scaled("pos_gk", [](fields::FieldDef& d) {
    d.kind = fields::ValueKind::ScaledByte;
    return true;
  });
  // The second number is the expected reading, with 0 for a refusal: (103 + 2) / 5 = 21 is off the
  // scale, while (100 + 2) / 5 = 20 is the highest accepted.
  for (const auto& [stored, fam] : {std::pair<std::uint8_t, int>{3, 1}, {103, 0}, {100, 20}}) {
    const auto lists = lists_of({Player(1, kClub).raw("pos_gk", stored)});
    const auto r = solve_best_xi(scaled.schema, *lists, kClub, 0, false, 1);
    if (fam == 0) {
      EXPECT_TRUE(r.options[0].empty()) << int(stored);
    } else {
      ASSERT_EQ(r.options[0].size(), 1u) << int(stored);
      EXPECT_EQ(r.options[0][0].familiarity, fam);
    }
  }
}

TEST(Candidates, AddressClubAndFirstRowOfAnAddress) {
  auto at = [](std::uint32_t uid, std::uint64_t address) {
    return Player(uid, kClub).address(address).row();
  };
  const auto lists = lists_of({
      at(1, 0x10000),               // below the game's addresses
      at(2, 0x10001),               // the lowest one
      at(3, 0x7FFFFFFFFFFE),        // the highest one
      at(4, 0x7FFFFFFFFFFF),        // above
      Player(5, kClub).club(std::nullopt),
      Player(6, kClub + 1),
      Player(7, kClub + 1).address(0x500000),  // a refused row claims no address
      at(8, 0x500000),
      at(9, 0x500000),  // the first row of an address wins
  });
  // The filter remembers the addresses it has accepted, so rows must go through it once and in
  // list order; a second pass over the same rows would refuse them all.
  BestXiCandidateFilter filter = make_candidate_filter(*lists, kClub);
  std::vector<std::uint32_t> accepted;
  for (const auto& row : lists->players) {
    if (best_xi_candidate_filter(filter, row)) accepted.push_back(row.uid);
  }
  EXPECT_EQ(accepted, (std::vector<std::uint32_t>{2, 3, 8}));
  // The solver has to agree with the filter run by hand above: uids 2, 3 and 8.
  EXPECT_EQ(solve_best_xi(schema(), *lists, kClub, 0, false, 1).considered, 3u);
}

TEST(Candidates, ManagedClubsWithoutAChosenClub) {
  // One player in each of the clubs 3, 4 and 5, so the count of considered players tells which
  // clubs were accepted.
  std::vector<search_lists::PlayerRow> rows{Player(1, 3), Player(2, 4), Player(3, 5)};
  EXPECT_EQ(solve_best_xi(schema(), *lists_of(rows, std::set<std::uint32_t>{3, 5}), std::nullopt,
                          0, false, 1)
                .considered,
            2u);
  // A chosen club wins over the managed ones.
  EXPECT_EQ(solve_best_xi(schema(), *lists_of(rows, std::set<std::uint32_t>{3, 5}), 4u, 0, false, 1)
                .considered,
            1u);
  // Lists with no managed clubs given and lists with an empty set end the same way in the solver:
  // nobody is considered. Telling the two apart is left to the page.
  for (const auto& lists : {lists_of(rows), lists_of(rows, std::set<std::uint32_t>{})}) {
    const auto r = solve_best_xi(schema(), *lists, std::nullopt, 0, false, 1);
    EXPECT_EQ(r.considered, 0u);
    EXPECT_EQ(filled_slots(r), 0u);
    for (const auto& list : r.options) EXPECT_TRUE(list.empty());
  }
}

TEST(Growth, ModeNeedsBothAbilitiesAndOutweighsStrength) {
  const auto lists = lists_of({
      Player(1, kClub, 20).ability("p_ca", 150).ability("p_pa", 160),  // growth 10, strong
      Player(2, kClub, 5).ability("p_ca", 100).ability("p_pa", 111),   // growth 11, weak
      Player(3, kClub, 20).ability("p_ca", 0),                         // CA invalid
      Player(4, kClub, 20).ability("p_pa", 201),                       // PA invalid
      Player(5, kClub, 20).ability("p_ca", 180).ability("p_pa", 170),  // PA below CA: growth 0
  });
  const auto plain = solve_best_xi(schema(), *lists, kClub, 0, false, 1);
  const auto grow = solve_best_xi(schema(), *lists, kClub, 0, true, 1);
  // Row 1 leads with 11 * 2000 = 22000 plus its strength, ahead of row 0 with 20000 plus at most
  // 100. Row 4 has only its strength. Rows 2 and 3 have an invalid ability and are left out.
  EXPECT_EQ(rows_of(grow.options[0]), (std::vector<std::uint64_t>{1, 0, 4}));
  EXPECT_EQ(grow.options[0][0].score, 11 * 2000.0 + grow.options[0][0].strength);
  EXPECT_EQ(grow.options[0][2].growth, 0);
  // A growth of 0 from valid abilities is a real value; has_growth is what separates it from
  // unknown abilities.
  EXPECT_TRUE(grow.options[0][2].has_growth);
  // Without growth mode everyone is listed, the growth still recorded.
  ASSERT_EQ(plain.options[0].size(), 5u);
  EXPECT_EQ(plain.options[0][0].score, plain.options[0][0].strength);
  const auto invalid = std::find_if(plain.options[0].begin(), plain.options[0].end(),
                                    [](const BestXiCandidate& c) { return c.row == 2; });
  // Row 2 has a current ability of 0, so its growth is unknown, yet it keeps its place in the list
  // outside growth mode.
  EXPECT_FALSE(invalid->has_growth);
  // Growth mode removes players from the slot lists, not from the count: two of these five are
  // missing above.
  EXPECT_EQ(grow.considered, 5u);
}

TEST(Growth, AbilitiesCountFromOneTo200) {
  struct Case {
    std::uint16_t ca, pa;
    std::optional<std::uint16_t> growth;
  };
  // Both ends of the range are covered: 1 and 200 are valid, 0 and 201 are not, and one invalid
  // ability is enough to leave the growth unknown.
  for (const Case& c : {Case{1, 200, 199}, Case{200, 200, 0}, Case{0, 150, std::nullopt},
                        Case{100, 0, std::nullopt}, Case{100, 201, std::nullopt},
                        Case{201, 250, std::nullopt}}) {
    const auto lists = lists_of({Player(1, kClub).ability("p_ca", c.ca).ability("p_pa", c.pa)});
    const auto result = solve_best_xi(schema(), *lists, kClub, 0, false, 1);
    ASSERT_EQ(result.options[0].size(), 1u);
    const BestXiCandidate& got = result.options[0][0];
    // Whether the growth is known is checked first; the number itself is compared only where one
    // is expected.
    EXPECT_EQ(got.has_growth, c.growth.has_value()) << c.ca << "/" << c.pa;
    if (c.growth) {
      EXPECT_EQ(got.growth, *c.growth) << c.ca << "/" << c.pa;
    }
  }
}

TEST(Order, ScoreThenUidThenAddress) {
  const auto lists = lists_of({
      Player(30, kClub, 10).address(0x30000),
      Player(20, kClub, 10).address(0x50000),
      Player(20, kClub, 10).address(0x40000),
      Player(40, kClub, 12).address(0x60000),
  });
  const auto r = solve_best_xi(schema(), *lists, kClub, 0, false, 1);
  // Row 3 has the best score. Rows 2 and 1 share uid 20, so the lower address 0x40000 goes first.
  // Row 0 has the lowest address of all but loses on uid 30, because the uid is compared before
  // the address.
  EXPECT_EQ(rows_of(r.options[0]), (std::vector<std::uint64_t>{3, 2, 1, 0}));
  // A negative result means that the first candidate goes first. The players are passed in because
  // a candidate holds a row index but neither uid nor address.
  EXPECT_TRUE(best_xi_candidate_order(lists->players, r.options[0][1], r.options[0][2]) < 0);
}

TEST(Assignment, FillsTheMostSlotsBeforeTheBestTotal) {
  // The star plays VOL and ATA; the other player only VOL, and weaker. The star must go up front
  // so both slots are filled, though he would score more at VOL.
  const auto lists = lists_of({
      Player(1, kClub, 20).only({{"pos_dm", 20}, {"pos_st", 10}}),
      Player(2, kClub, 8).only({{"pos_dm", 20}}),
  });
  const auto r = solve_best_xi(schema(), *lists, kClub, 0, false, 1);
  // The star is worth 100 at VOL and 20 * 50 / 10 / 2 = 50 up front; the other player is worth 40
  // at VOL. Placing the star alone at VOL gives 100, but the two filled slots with 90 win.
  EXPECT_EQ(placed(r), (std::vector<std::optional<std::uint64_t>>{
                           std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, 1,
                           std::nullopt, std::nullopt, std::nullopt, std::nullopt, 0}));
  // Listed in both lists, placed once.
  EXPECT_EQ(rows_of(r.options[5]), (std::vector<std::uint64_t>{0, 1}));
  EXPECT_EQ(rows_of(r.options[10]), (std::vector<std::uint64_t>{0}));
  // The placed player carries the values of the slot he fills, here his familiarity of 10 up front
  // and not the 20 he has at VOL.
  EXPECT_EQ(r.slots[10], r.options[10][0]);
}

TEST(Assignment, OneMoreFilledSlotOutweighsAnyTotal) {
  // A chain: the weak keeper can only keep goal, which pushes the strong keeper to left back, the
  // left back to right back and the right back up front. Four slots at 15.25 beat three at 300.
  const auto lists = lists_of({
      Player(1, kClub, 20).only({{"pos_gk", 20}, {"pos_dl", 1}}),
      Player(2, kClub, 20).only({{"pos_dl", 20}, {"pos_dr", 1}}),
      Player(3, kClub, 20).only({{"pos_dr", 20}, {"pos_st", 1}}),
      Player(4, kClub, 1).only({{"pos_gk", 1}}),
  });
  const auto r = solve_best_xi(schema(), *lists, kClub, 0, false, 1);
  // Slots 0, 1, 4 and 10 are GK, DL, DR and ST. A solver that picks the best player slot by slot
  // would put row 0 in goal and leave row 3 without a place.
  EXPECT_EQ(placed(r), (std::vector<std::optional<std::uint64_t>>{
                           3, 0, std::nullopt, std::nullopt, 1, std::nullopt, std::nullopt,
                           std::nullopt, std::nullopt, std::nullopt, 2}));
  // The keeper's rating is 5 and his familiarity 1, so he scores 1 * 5 / 20 = 0.25. The other
  // three score 1 * 100 / 20 = 5 each, which makes up the 15.25.
  EXPECT_EQ(r.slots[0]->score, 0.25);
}

TEST(Assignment, EqualTotalsGoToTheEarlierSlotAndTheEarlierRow) {
  // One centre-back for two DC slots: the left one. Two equal centre-backs: the earlier row on
  // the left. Two equal keepers: the earlier row (lower uid breaks the list tie the other way).
  const auto one = lists_of({Player(1, kClub).only({{"pos_dc", 20}})});
  const auto r1 = solve_best_xi(schema(), *one, kClub, 0, false, 1);
  // Either centre-back slot would give the same count and total, so this pins the tie rule and not
  // the score.
  EXPECT_TRUE(r1.slots[2].has_value());
  EXPECT_FALSE(r1.slots[3].has_value());

  const auto two = lists_of({Player(9, kClub).only({{"pos_dc", 20}}),
                             Player(8, kClub).only({{"pos_dc", 20}})});
  const auto r2 = solve_best_xi(schema(), *two, kClub, 0, false, 1);
  EXPECT_EQ(r2.slots[2]->row, 0u);
  EXPECT_EQ(r2.slots[3]->row, 1u);
  // The list puts row 1 first because uid 8 is below 9, while the placement above prefers row 0.
  // The two tie rules differ on purpose here, so the assignment must not take its order from the
  // lists.
  EXPECT_EQ(rows_of(r2.options[2]), (std::vector<std::uint64_t>{1, 0}));

  const auto keepers = lists_of({Player(9, kClub).only({{"pos_gk", 20}}),
                                 Player(8, kClub).only({{"pos_gk", 20}})});
  EXPECT_EQ(solve_best_xi(schema(), *keepers, kClub, 0, false, 1).slots[0]->row, 0u);
}

TEST(Assignment, NoCandidatesAndFormationsPastTheLast) {
  const auto empty = lists_of({});
  const auto r = solve_best_xi(schema(), *empty, kClub, 0, false, 1);
  // With no candidates the result must equal a default one: every slot empty, every list empty and
  // nobody considered.
  EXPECT_EQ(r, BestXiResult{});

  // 3-4-2-1 has three DC slots; index 7 is solved as it.
  const auto lists = lists_of({Player(1, kClub).only({{"pos_dc", 20}}),
                               Player(2, kClub).only({{"pos_dc", 20}}),
                               Player(3, kClub).only({{"pos_dc", 20}})});
  const auto r7 = solve_best_xi(schema(), *lists, kClub, 7, false, 1);
  // The whole results are compared, so the lists and counts must match as well as the placed
  // players.
  EXPECT_EQ(r7, solve_best_xi(schema(), *lists, kClub, 4, false, 1));
  EXPECT_EQ(filled_slots(r7), 3u);
  // Slots 1 to 3 are the centre-backs of this formation, while slot 1 is the left back in
  // formation 0, so these checks also show which formation was used.
  EXPECT_TRUE(r7.slots[1] && r7.slots[2] && r7.slots[3]);
}

// Calls the last step of the assignment directly with a hand-made matching, so it can be tested on
// a state that a solved squad need not produce.
TEST(Assignment, SlotsComeFromTheSortedListsOfTheirSlot) {
  // Sorted by score, so row 5 comes before row 3, the reverse of the candidate order below. Mixing
  // up list positions and candidate numbers would pick the wrong player.
  const std::vector<BestXiCandidate> gk{{5, 50.0, 50.0, 50.0, false, 0, 20},
                                        {3, 40.0, 40.0, 40.0, true, 2, 20}};
  std::array<std::vector<BestXiCandidate>, kSlotCount> lists;
  lists[0] = gk;
  ScoreMatrix scores(2);
  // Only slot 0 gets scores; every cell of slot 1 stays absent, which the second check relies on.
  scores.set(0, 0, 40.0);
  scores.set(0, 1, 50.0);
  const std::vector<std::uint64_t> candidates{3, 5};
  // Indexed by column counted from 1, holding the slot counted from 1, with 0 for a free column.
  // There is room for the two candidates, kSlotCount further columns and index 0.
  std::vector<std::size_t> p(2 + kSlotCount + 1, 0);
  p[2] = 1;  // slot 0 took column 2: row 5
  p[1] = 2;  // slot 1 "took" column 1, whose cell is absent: stays empty
  const auto slots = assigned_slots(p, candidates, scores, lists);
  // Column 2 is candidates[1], row 5, and the slot must receive that row's complete entry from the
  // list, not just its score.
  EXPECT_EQ(slots[0], gk[0]);
  EXPECT_FALSE(slots[1].has_value());
}

}  // namespace
}  // namespace velquor::best_xi
