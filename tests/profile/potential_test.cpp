/*
 * Checks how a player's ratings are projected from the gap between p_ca and p_pa, and how the
 * overview page divides its width. An estimate takes a rating, its growth class and a margin, and
 * is kept only when it ends above the current value. potential_image applies such estimates to a
 * copy of the record, choosing the goalkeeper or outfield class list by the stored pos_gk value.
 * Ratings are stored as 5 x value - 2, so the expected bytes follow that form.
 */
#include "profile/potential.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "profile/profile_fixture.hpp"

namespace velquor::profile {
namespace {

using testing::player_of;
using testing::set_rating;
using testing::set_u16;

// Returns a copy, not a pointer, because callers pass a temporary vector that is gone once the
// full expression ends.
std::optional<PotentialEstimate> estimate_of(const std::vector<PotentialEstimate>& all,
                                             std::string_view key) {
  const auto it = std::find_if(all.begin(), all.end(),
                               [key](const PotentialEstimate& e) { return e.key == key; });
  if (it == all.end()) return std::nullopt;
  return *it;
}

struct EstimateCase {
  std::string_view key;
  std::uint8_t current;
  float margin;
  std::optional<std::uint8_t> expected;  // none: not kept
};

TEST(EstimatePotential, RaisesByClassAndMarginRoundingHalvesAway) {
  const EstimateCase cases[] = {
      {"finishing", 10, 50.0f, 16},      // class 0: 10 + 10 x 0.6
      {"pace", 10, 50.0f, 14},           // class 1: 13.5 rounds up
      {"consistency", 10, 50.0f, 12},    // class 2: 11.5 rounds up
      {"determination", 10, 50.0f, {}},  // class 3: no growth
      {"heading", 5, 199.0f, 20},        // 41 before the clamp
      {"finishing", 20, 199.0f, {}},     // cannot exceed 20
      {"finishing", 19, 1.0f, {}},       // 19.12 rounds back to 19
  };
  for (const EstimateCase& c : cases) {
    // A fresh all-zero record for each case leaves the tested key as the one rating set.
    player::PlayerProfile p = player_of("FM27_STEAM");
    set_rating(p, c.key, c.current);
    const auto got = estimate_of(estimate_potential(p, outfield_growth_classes(), c.margin), c.key);
    if (c.expected) {
      ASSERT_TRUE(got) << c.key;
      EXPECT_EQ(got->current, c.current) << c.key;
      EXPECT_EQ(got->estimate, *c.expected) << c.key;
    } else {
      EXPECT_FALSE(got) << c.key;
    }
  }
}

// Five ratings are set but two survive: a stored zero, a value beyond 20 and a class without
// growth each drop out. The survivors come in the order of the class list.
TEST(EstimatePotential, SkipsStoredZeroAndOutOfScaleValuesAndKeepsListOrder) {
  player::PlayerProfile p = player_of("FM27_STEAM");
  set_rating(p, "crossing", 8);
  set_rating(p, "dribbling", 0);                              // stored 0: skipped
  p.record.at(testing::def_of(p, "finishing").offset) = 120;  // scaled 24: skipped
  set_rating(p, "reflexes", 4);                               // outfield class 3: no growth
  set_rating(p, "strength", 6);
  const auto all = estimate_potential(p, outfield_growth_classes(), 100.0f);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].key, "crossing");
  EXPECT_EQ(all[1].key, "strength");
}

// Keys are looked up by name in each release's schema, so a key renamed in one of these three
// catalogues shows up here.
TEST(EstimatePotential, BothClassListsHoldFiftyTwoKnownKeysOfEveryRelease) {
  for (const auto list : {outfield_growth_classes(), goalkeeper_growth_classes()}) {
    ASSERT_EQ(list.size(), 52u);
    for (const GrowthRow& row : list) {
      EXPECT_LE(row.growth_class, 3u);
      for (const char* build : {"FM24_STEAM", "FM26_STEAM", "FM27_STEAM"}) {
        const player::PlayerProfile p = player_of(build);
        EXPECT_NE(fields::find_field(*p.schema(), row.key), nullptr) << build << " " << row.key;
      }
    }
  }
}

// A value of 16 still uses the outfield list and 17 switches to the goalkeeper one. The margin is
// 150 - 100 = 50 in both runs, so only the class of handling differs: 5 x 10 - 2 = 48 stays, or
// becomes 78.
TEST(PotentialImage, GoalkeeperClassesNeedAGoalkeeperRatingAbove16) {
  for (const int gk : {16, 17}) {
    player::PlayerProfile p = player_of("FM27_STEAM");
    set_u16(p, "p_ca", 100);
    set_u16(p, "p_pa", 150);
    p.record.at(testing::def_of(p, "pos_gk").offset) = static_cast<std::uint8_t>(gk);
    set_rating(p, "handling", 10);
    const Bytes image = potential_image(p);
    const std::uint8_t stored = image.at(testing::def_of(p, "handling").offset);
    // Goalkeeper: class 0, 10 -> 16, stored as 5 x 16 - 2. Outfield: class 3, unchanged.
    EXPECT_EQ(stored, gk == 17 ? 78 : 48) << gk;
  }
}

// The margin is p_pa minus p_ca and must be positive. A p_ca of 0 also counts as no margin,
// although 150 - 0 would be large.
TEST(PotentialImage, LeavesTheCopyAloneWithoutAnAbilityMargin) {
  struct Case {
    std::uint16_t ca, pa;
  };
  for (const Case c : {Case{0, 150}, Case{150, 150}, Case{150, 100}}) {
    player::PlayerProfile p = player_of("FM27_STEAM");
    set_u16(p, "p_ca", c.ca);
    set_u16(p, "p_pa", c.pa);
    set_rating(p, "finishing", 10);
    EXPECT_EQ(potential_image(p), p.record) << c.ca << " " << c.pa;
  }
  player::PlayerProfile p = player_of("FM27_STEAM");
  set_u16(p, "p_ca", 100);
  set_u16(p, "p_pa", 150);
  set_rating(p, "finishing", 10);
  const Bytes image = potential_image(p);
  EXPECT_EQ(image.at(testing::def_of(p, "finishing").offset), 5 * 16 - 2);
  EXPECT_EQ(p.record.at(testing::def_of(p, "finishing").offset), 48) << "the record is untouched";
}

// Each breakpoint is tested at its first width and one below it, since the limits are inclusive.
TEST(OverviewLayout, ColumnsByWidthAndTheWidthCap) {
  struct Case {
    float width;
    std::size_t columns;
  };
  for (const Case c : {Case{1200, 5}, Case{1199, 4}, Case{880, 4}, Case{879, 3}, Case{720, 3},
                       Case{719, 2}, Case{600, 2}, Case{599, 1}, Case{0, 1}}) {
    EXPECT_EQ(overview_layout(c.width).columns, c.columns) << c.width;
  }
  // With fewer columns the items are regrouped, not dropped: four columns put items 3 and 4
  // together in the last one, and two columns put 1, 3 and 4 in the second.
  EXPECT_EQ(overview_layout(1199).items[3], (std::vector<std::uint8_t>{3, 4}));
  EXPECT_EQ(overview_layout(700).items[1], (std::vector<std::uint8_t>{1, 3, 4}));
  // The result is the smaller of the two arguments, capped at 1450 and never below 0.
  EXPECT_EQ(overview_width(2000, 1800), 1450.0f);
  EXPECT_EQ(overview_width(900, 700), 700.0f);
  EXPECT_EQ(overview_width(-5, 700), 0.0f);
}

}  // namespace
}  // namespace velquor::profile
