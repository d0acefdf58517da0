// The page's decisions: when it is unavailable, when the eleven is solved again, what survives new
// lists, the summary and the club picker.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <vector>

#include "best_xi/page.hpp"
#include "squad.hpp"

namespace velquor::best_xi {
namespace {

using testing::lists_of;
using testing::Player;

constexpr std::uint32_t kClub = 7;

// The lookup is dereferenced at once, so the name has to be one of the recorded builds.
game_identity::GameBuild build_named(std::string_view name) {
  return game_identity::game_build_of(*game_identity::recorded_build_named(name));
}

search_lists::ClubRow club_row(std::string name, std::uint32_t uid) {
  search_lists::ClubRow row;
  row.name = std::move(name);
  row.uid = uid;
  return row;
}

// A squad of the club kClub (the managed club) and one player of club 8.
std::shared_ptr<search_lists::SearchLists> squad() {
  // Club 7 gives two considered players and club 8 gives one, so the counts in the tests show
  // which club was solved. The second player can only keep goal. The result is not const, so a
  // test can edit the lists before sharing them.
  auto lists = lists_of({Player(1, kClub, 15), Player(2, kClub, 12).only({{"pos_gk", 20}}),
                         Player(3, 8, 18)},
                        std::set<std::uint32_t>{kClub});
  lists->clubs = {club_row("Benfica", kClub), club_row("Porto", 8)};
  lists->club_names = {{kClub, "Benfica"}, {8, "Porto"}};
  return lists;
}

// One whole frame with no control touched.
BestXiFrame frame(BestXiPage& page, const game_identity::GameBuild& build,
                  const search_lists::SharedSearchLists& lists) {
  // A text from the begin step means the page is blocked; the finish step is then skipped and a
  // default frame, with recomputed false, comes back.
  if (begin_best_xi_frame(page, build, lists)) return {};
  return finish_best_xi_frame(page, build, lists);
}

TEST(BestXiPage, StartsAndResetsToTheDefaults) {
  BestXiPage page;
  EXPECT_EQ(page.formation_index, 0u);
  EXPECT_FALSE(page.prefer_growth);
  EXPECT_TRUE(page.alternatives_outside_xi);
  EXPECT_EQ(page.min_familiarity, 15);
  const auto build = build_named("FM27_STEAM");
  const search_lists::SharedSearchLists lists = squad();
  // Every setting is moved off its default first, so a field that the reset forgets shows up
  // below.
  page.club_filter = "ben";
  page.selected_club = kClub;
  page.formation_index = 3;
  page.prefer_growth = true;
  page.alternatives_outside_xi = false;
  page.min_familiarity = 5;
  frame(page, build, lists);
  // Makes sure the frame really filled the cache; otherwise the check that the reset clears it
  // would prove nothing.
  ASSERT_TRUE(page.cached_result);
  reset_best_xi_page(page);
  EXPECT_TRUE(page.club_filter.empty());
  EXPECT_FALSE(page.cached_result || page.selected_club || page.cache_snapshot ||
               page.cached_inputs || page.prefer_growth);
  EXPECT_EQ(page.formation_index, 0u);
  EXPECT_TRUE(page.alternatives_outside_xi);
  EXPECT_EQ(page.min_familiarity, 15);
}

TEST(BestXiPage, UnavailableBuildsAndMissingListsResetThePage) {
  // The recorded build and the storefront are mixed on purpose. For FM27 a Game Pass value in
  // either one blocks the page, while FM24 on Game Pass stays available.
  auto fm27_on_game_pass = build_named("FM27_STEAM");
  fm27_on_game_pass.store = game_identity::Storefront::GamePass;
  auto game_pass_map_on_steam = build_named("FM27_GAMEPASS");
  game_pass_map_on_steam.store = game_identity::Storefront::Steam;
  auto fm24_on_game_pass = build_named("FM24_STEAM");
  fm24_on_game_pass.store = game_identity::Storefront::GamePass;
  // A release without the players' "club" relation.
  fields::ReleaseSchema no_club = fields::fm27_schema();
  std::vector<fields::RelationDef> relations;
  for (const auto& r : no_club.player_relations) {
    if (r.name != "club") relations.push_back(r);
  }
  no_club.player_relations = relations;
  game_identity::RecordedBuild no_club_build = *game_identity::recorded_build_named("FM27_STEAM");
  // The build points at this local schema, so the schema has to stay alive until the last case has
  // been checked.
  no_club_build.schema = &no_club;

  struct Case {
    game_identity::GameBuild build;
    bool available;
  };
  const std::vector<Case> cases{
      {build_named("FM27_STEAM"), true},
      {build_named("FM24_STEAM"), true},
      {build_named("FM24_EPIC"), true},
      {build_named("FM26_STEAM"), true},
      {fm24_on_game_pass, true},
      {build_named("FM27_GAMEPASS"), false},
      {build_named("FM27_GAMEPASS_27_1"), false},
      {fm27_on_game_pass, false},
      {game_pass_map_on_steam, false},
      {game_identity::game_build_of(no_club_build), false},
      {game_identity::GameBuild{}, false},  // no recorded build at all
  };
  const search_lists::SharedSearchLists lists = squad();
  for (const Case& c : cases) {
    // The last case has no recorded build to describe, so its trace borrows the text of
    // FM24_STEAM; a failure labelled that way may belong to either case.
    SCOPED_TRACE(game_identity::game_build_debug(c.build.recorded ? c.build : build_named("FM24_STEAM")));
    EXPECT_EQ(best_xi_available(c.build), c.available);
    BestXiPage page;
    // Index 2 serves as a marker: it survives an available begin step and falls back to 0 when the
    // page is blocked and reset.
    page.formation_index = 2;
    const auto blocked = begin_best_xi_frame(page, c.build, lists);
    if (c.available) {
      EXPECT_FALSE(blocked);
      EXPECT_EQ(page.formation_index, 2u);
    } else {
      EXPECT_EQ(blocked, kUnavailableText);
      EXPECT_EQ(page.formation_index, 0u);
    }
  }
  BestXiPage page;
  page.formation_index = 2;
  // With an available build but no lists the text is a different one, yet the page is reset just
  // the same.
  EXPECT_EQ(begin_best_xi_frame(page, build_named("FM27_STEAM"), nullptr), kNoListsText);
  EXPECT_EQ(page.formation_index, 0u);
}

TEST(BestXiPage, SolvesOnceUntilAnInputOrTheListsChange) {
  const auto build = build_named("FM27_STEAM");
  const search_lists::SharedSearchLists lists = squad();
  BestXiPage page;
  EXPECT_TRUE(frame(page, build, lists).recomputed);
  EXPECT_FALSE(frame(page, build, lists).recomputed);
  // The arguments are the page's defaults: no chosen club, so the managed ones, then formation 0,
  // no growth and a minimum of 15.
  EXPECT_EQ(*page.cached_result, solve_best_xi(fields::fm27_schema(), *lists, std::nullopt, 0,
                                               false, 15));

  // Each control the solver reads solves again; the alternatives toggle alone does not.
  const std::vector<std::pair<const char*, void (*)(BestXiPage&)>> controls{
      {"formation", [](BestXiPage& p) { p.formation_index = 2; }},
      {"growth", [](BestXiPage& p) { p.prefer_growth = !p.prefer_growth; }},
      {"familiarity", [](BestXiPage& p) { p.min_familiarity = 3; }},
      {"club", [](BestXiPage& p) { p.selected_club = 8; }},
      {"managed", [](BestXiPage& p) { p.selected_club.reset(); }},
  };
  // The changes pile up on one page, so their order matters. The "managed" step is a change only
  // because the "club" step before it chose club 8.
  for (const auto& [name, change] : controls) {
    ASSERT_FALSE(begin_best_xi_frame(page, build, lists));
    // The change falls between begin and finish, where a control would be touched during a frame,
    // and the same frame must already solve with it.
    change(page);
    EXPECT_TRUE(finish_best_xi_frame(page, build, lists).recomputed) << name;
    // The next untouched frame must reuse the result, which shows that the new inputs were stored
    // along with it.
    EXPECT_FALSE(frame(page, build, lists).recomputed) << name;
  }
  ASSERT_FALSE(begin_best_xi_frame(page, build, lists));
  page.alternatives_outside_xi = !page.alternatives_outside_xi;
  EXPECT_FALSE(finish_best_xi_frame(page, build, lists).recomputed);

  // New lists are noticed by identity, even with the same contents.
  const search_lists::SharedSearchLists reloaded = squad();
  // Copied by value, because the next frame replaces the cached result.
  const auto before = *page.cached_result;
  EXPECT_TRUE(frame(page, build, reloaded).recomputed);
  // This compares pointers: the page must now hold the reloaded lists themselves, so that the
  // following frame finds them unchanged.
  EXPECT_EQ(page.cache_snapshot, reloaded);
  EXPECT_EQ(*page.cached_result, before);
}

TEST(BestXiPage, ChosenClubSurvivesReloadsThatStillHoldIt) {
  const auto build = build_named("FM27_STEAM");
  BestXiPage page;
  page.selected_club = 8;
  frame(page, build, squad());
  EXPECT_EQ(page.selected_club, 8u);
  EXPECT_EQ(page.cached_result->considered, 1u);

  auto without_porto = squad();
  // Porto is the last entry. Only the club row goes; the player of club 8 stays, so the choice is
  // dropped because of `clubs`, not for lack of players.
  without_porto->clubs.pop_back();
  const search_lists::SharedSearchLists shared = without_porto;
  frame(page, build, shared);
  EXPECT_FALSE(page.selected_club);  // back to the managed clubs
  // The count moves from 1 to 2, which shows that the same frame solved again for the managed club
  // after dropping the choice.
  EXPECT_EQ(page.cached_result->considered, 2u);
  EXPECT_EQ(club_combo_text(page, *shared), "Clubes dirigidos");
}

TEST(BestXiPage, ManagedClubsMissingOnlyMattersWithoutAChosenClub) {
  const auto build = build_named("FM27_STEAM");
  auto lists = squad();
  // Resetting the optional means that the managed clubs are unknown, which is not the same as a
  // known but empty set.
  lists->managed_clubs.reset();
  const search_lists::SharedSearchLists shared = lists;
  BestXiPage page;
  const BestXiFrame missing = frame(page, build, shared);
  EXPECT_TRUE(missing.managed_clubs_missing);
  // Without a club to solve for, the page flags the problem and leaves the cache empty instead of
  // storing an eleven with nobody in it.
  EXPECT_FALSE(page.cached_result);

  page.selected_club = kClub;
  const BestXiFrame chosen = frame(page, build, shared);
  EXPECT_FALSE(chosen.managed_clubs_missing);
  EXPECT_TRUE(chosen.managed_label.empty());
  EXPECT_EQ(chosen.summary, "Força atual · 2/11 posições preenchidas · 2 jogadores considerados");
  EXPECT_EQ(club_combo_text(page, *shared), "Benfica");

  BestXiPage managed;
  managed.prefer_growth = true;
  const BestXiFrame shown = frame(managed, build, squad());
  EXPECT_EQ(shown.managed_label, "Meu Clube (UID 1)");
  EXPECT_EQ(shown.summary,
            "Margem de crescimento · 2/11 posições preenchidas · 2 jogadores considerados");
  EXPECT_EQ(formation_combo_text(managed), "4-1-2-2-1");
  managed.formation_index = 9;
  // An index past the last formation shows the name of the last one, in line with how the solver
  // treats it.
  EXPECT_EQ(formation_combo_text(managed), "3-4-2-1");
}

TEST(ClubPicker, MatchesNamesByCaseAndUidsExactly) {
  const auto lists = lists_of({});
  lists->clubs = {club_row("Clube 123 FC", 5), club_row("Sporting", 123),
                  club_row("Unión Española", 1234), club_row("ÁGUIAS", 9)};
  auto uids = [&](std::string_view filter) {
    std::vector<std::uint32_t> out;
    for (const auto& e : best_xi_club_list(*lists, filter).entries) out.push_back(e.uid);
    return out;
  };
  // "123" is found inside the name of uid 5 and equals the uid 123, but uid 1234 does not match,
  // because a uid has to match whole.
  EXPECT_EQ(uids("123"), (std::vector<std::uint32_t>{5, 123}));
  EXPECT_EQ(uids("  SPORT \t"), (std::vector<std::uint32_t>{123}));
  EXPECT_EQ(uids("\u00a0Sport\u3000"), (std::vector<std::uint32_t>{123}));  // Unicode spaces
  EXPECT_EQ(uids("unión"), (std::vector<std::uint32_t>{1234}));
  // Ignoring case has to work beyond ASCII as well, since the stored name is in capitals with an
  // accented first letter.
  EXPECT_EQ(uids("águias"), (std::vector<std::uint32_t>{9}));
  // Only the name "Clube 123 FC" contains "12"; the uids 123 and 1234 merely begin with it.
  EXPECT_EQ(uids("12"), (std::vector<std::uint32_t>{5}));
  // A filter of blanks is empty after trimming and lists every club. The accented name comes last
  // because its first byte is above the ASCII letters.
  EXPECT_EQ(uids("   "), (std::vector<std::uint32_t>{5, 123, 1234, 9}));
  EXPECT_EQ(best_xi_club_list(*lists, "sport").entries,
            (std::vector<ClubListEntry>{{"Sporting (123)", 123}}));
}

TEST(ClubPicker, OrderedByRawBytesThenUidAndCutAt150) {
  const auto lists = lists_of({});
  lists->clubs = {club_row("benfica", 3), club_row("Benfica B", 2), club_row("Benfica", 4),
                  club_row("Benfica", 1), club_row("Ávila", 6)};
  std::vector<std::uint32_t> order;
  for (const auto& e : best_xi_club_list(*lists, "").entries) order.push_back(e.uid);
  // Upper case before lower case, a prefix before the longer name, bytes past ASCII last.
  EXPECT_EQ(order, (std::vector<std::uint32_t>{1, 4, 2, 3, 6}));

  for (std::uint32_t n : {150u, 151u}) {
    lists->clubs.clear();
    // Names are added in falling order, with C001 last. Cutting before sorting would lose C001 at
    // 151 clubs and fail the check on the first entry.
    for (std::uint32_t k = 0; k < n; ++k) lists->clubs.push_back(club_row(fmt::format("C{:03}", n - k), k));
    const ClubList list = best_xi_club_list(*lists, "");
    EXPECT_EQ(list.entries.size(), 150u);
    // Exactly 150 clubs fit without a remainder, so the flag must be set only from 151 on.
    EXPECT_EQ(list.more, n > 150);
    EXPECT_EQ(list.entries.front().text, fmt::format("C001 ({})", n - 1));
  }
}

}  // namespace
}  // namespace velquor::best_xi
