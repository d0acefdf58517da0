// The label tables and the invariants of the detail-list and language layouts. The offsets are
// pinned by the loader tests, which lay records out from literal offsets.

#include "fields/details_layouts.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace velquor::fields {
namespace {

using Labels = std::vector<std::pair<std::uint64_t, std::string>>;

// Copies the labels into owned strings so that whole tables can be compared, order included, and
// GoogleTest can print them.
Labels labels(std::span<const CodeLabel> table) {
  Labels out;
  for (const CodeLabel& l : table) out.emplace_back(l.code, std::string(l.label));
  return out;
}

// Widened to int because GoogleTest prints std::uint8_t as a character. The braces pick the
// iterator-range constructor, as the iterators don't convert to int.
std::vector<int> codes(std::span<const std::uint8_t> table) { return {table.begin(), table.end()}; }

TEST(PlayerDetailsLayout, TablesPerRelease) {
  // Dereferenced unchecked, so both releases need a details layout.
  const PlayerDetailsLayout& fm24 = *fm24_schema().player_details;
  const PlayerDetailsLayout& fm27 = *fm27_schema().player_details;
  for (const PlayerDetailsLayout* l : {&fm24, &fm27}) {
    EXPECT_EQ(labels(l->absence_kinds), (Labels{{25, "Suspension/ban"}, {31, "Holiday"}}));
    EXPECT_EQ(labels(l->favourite_reasons), (Labels{{1, "Como torcedor"}, {2, "Como jogador"}}));
    EXPECT_EQ(codes(l->bonus_codes), (std::vector<int>{32, 33, 34, 38, 39}));
    // The day count is two bytes wide and the light-training days follow it directly, as in 40 and
    // 42 of an injury record.
    EXPECT_EQ(l->injury_light_days_offset, l->injury_days_offset + 2);
    EXPECT_EQ(l->suspension_code, 25);
    EXPECT_EQ(l->holiday_code, 31);
    EXPECT_EQ(l->favourite_club_kind, (RelationKind{1, 3}));
    EXPECT_EQ(l->other_nation_kind, (RelationKind{8, 9}));
  }
  // The same five codes as bonus_codes; both clause tables start with them and then add the
  // release's own codes.
  const Labels bonuses{{32, "Appearance Fee"},  {33, "Goal Bonus"},
                       {34, "Clean Sheet Bonus"}, {38, "Unused Substitute Fee"},
                       {39, "Assist Bonus"}};
  // The extra clause comes after 39 although its code is 15: the comparison is by position, so the
  // table isn't sorted by code.
  Labels fm24_clauses = bonuses;
  fm24_clauses.emplace_back(15, "Relegation Wage Drop");
  Labels fm27_clauses = bonuses;
  fm27_clauses.emplace_back(5, "Relegation Wage Drop");
  fm27_clauses.emplace_back(22, "Optional Contract Extension By Club");
  EXPECT_EQ(labels(fm24.clause_labels), fm24_clauses);
  EXPECT_EQ(labels(fm27.clause_labels), fm27_clauses);
  EXPECT_EQ(codes(fm24.relegation_clause_codes), std::vector<int>{15});
  EXPECT_EQ(codes(fm27.relegation_clause_codes), std::vector<int>{5});
  EXPECT_TRUE(fm24.extension_clause_codes.empty());
  EXPECT_EQ(codes(fm27.extension_clause_codes), std::vector<int>{22});
  EXPECT_TRUE(fm24.null_holder_is_empty);
  EXPECT_FALSE(fm27.null_holder_is_empty);
  EXPECT_FALSE(fm24.profile_flag);
  EXPECT_TRUE(fm27.profile_flag);
}

TEST(StaffDetailsLayout, Fm27Tables) {
  const StaffDetailsLayout& l = *fm27_schema().staff_details;
  // Each code is the lowest level for its label: 4 falls to Basic and 6 to Good, while 1 lies
  // below the first entry and gets none.
  EXPECT_EQ(labels(l.language_levels), (Labels{{2, "Basic"}, {5, "Good"}, {7, "Fluent"}}));
  // Codes 0 and 8 share one label, so a label can't be turned back into its code.
  EXPECT_EQ(labels(l.coaching_licences),
            (Labels{{0, "No Qualifications"}, {1, "Continental Pro Licence"},
                    {2, "Continental A Licence"}, {3, "Continental B Licence"},
                    {4, "Continental C Licence"}, {5, "National A Licence"},
                    {6, "National B Licence"}, {7, "National C Licence"},
                    {8, "No Qualifications"}}));
  EXPECT_EQ(labels(l.formations),
            (Labels{{3, "4-4-2"}, {4, "4-3-3 DM Wide"}, {7, "4-4-2 Diamond Narrow"},
                    {22, "4-4-2 2DM"}, {27, "4-3-2-1 DM AM Narrow"}, {28, "4-2-4 DM Wide"},
                    {29, "4-2-3-1 DM AM Wide"}, {30, "5-3-2 DM WB"}, {32, "4-1-4-1 DM"},
                    {33, "4-4-1-1 2DM"}, {35, "5-2-3 DM Wide"}, {62, "4-2-2-2 DM AM Narrow"},
                    {63, "5-2-2-1 DM AM"}, {64, "5-2-1-2 DM AM"}}));
  // Ascending by code: the language labels are looked up from the end.
  for (std::span<const CodeLabel> table : {l.language_levels, l.coaching_licences, l.formations}) {
    // Strictly less, so a duplicate code fails as well; starting at 1 keeps i - 1 in range.
    for (std::size_t i = 1; i < table.size(); ++i) EXPECT_LT(table[i - 1].code, table[i].code);
  }
  EXPECT_EQ(l.staff_person_offset, 256u);
}

}  // namespace
}  // namespace velquor::fields
