// The search pages' side of the App: the frame's memoised searches, the order after a header
// click, the store entries, the advanced window's footer, and opening a filtered result.
#include "shell/search_step.hpp"

#include <gtest/gtest.h>

#include "search/player_search.hpp"
#include "search/staff_search.hpp"
#include "shell/app_fixture.hpp"

namespace velquor::shell {
namespace {

using testing::connect_with_lists;
using testing::Harness;

// Players whose PA falls with the row, so the default order (PA, highest first) is list order
// and a UID sort reverses it.
search_lists::SharedSearchLists ranked_lists() {
  auto lists = std::make_shared<search_lists::SearchLists>(*testing::small_lists(5, 3, 3));
  for (std::size_t i = 0; i < lists->players.size(); ++i) {
    lists->players[i].pa = static_cast<std::uint8_t>(150 - 10 * i);
    lists->players[i].uid = static_cast<std::uint32_t>(900 - i);
  }
  lists->players[3].name = "Zé Silva";
  lists->players[4].name = "Ana Silva";
  return lists;
}

FrameResults publish(Harness& h) { return frame_publish(h.app, h.store); }

std::vector<std::size_t> rows_of(const MatchList& list) {
  std::vector<std::size_t> out;
  for (std::size_t m = 0; m < list.size(); ++m) out.push_back(list[m]);
  return out;
}

TEST(SearchStep, TheFrameSearchesThePagesFilterAndKeepsOneResultWhileNothingChanges) {
  Harness h;
  connect_with_lists(h, ranked_lists());
  h.app.page = Page::Players;
  h.app.player_search.query = "silva";
  const FrameResults first = publish(h);
  EXPECT_EQ(rows_of(first.players), (std::vector<std::size_t>{3, 4}));
  EXPECT_TRUE(first.staff.empty() && first.clubs.empty());  // only the current page searches
  // Unchanged inputs: the very same result, not a copy.
  EXPECT_EQ(publish(h).players.result(), first.players.result());
  // Any input changed: a new one.
  h.app.player_search.descending = false;
  const FrameResults resorted = publish(h);
  EXPECT_NE(resorted.players.result(), first.players.result());
  EXPECT_EQ(std::vector<RowIndex>(resorted.players.order().begin(), resorted.players.order().end()),
            (std::vector<RowIndex>{1, 0}));  // PA ascending: Ana (row 4) first
  h.app.game_date = fields::GameDate{100, 2030};
  EXPECT_NE(publish(h).players.result(), resorted.players.result());
}

TEST(SearchStep, ReplacedListsAreSearchedAfreshNeverAnsweredFromTheOldOnes) {
  Harness h;
  connect_with_lists(h, ranked_lists());
  h.app.page = Page::Players;
  h.app.player_search.query = "silva";
  ASSERT_EQ(publish(h).players.size(), 2u);
  // Same contents at first sight, but new lists: Silva is gone from them.
  auto replaced = std::make_shared<search_lists::SearchLists>(*ranked_lists());
  replaced->players[3].name = "Zé Souza";
  h.app.search_lists = replaced;
  const FrameResults after = publish(h);
  EXPECT_EQ(rows_of(after.players), (std::vector<std::size_t>{4}));
  EXPECT_EQ(after.lists, replaced);
  // Lists dropped: nothing, on every page.
  h.app.search_lists.reset();
  EXPECT_TRUE(publish(h).players.empty());
  // No build: no player or staff search, while clubs still search.
  h.app.search_lists = replaced;
  h.app.game_build.reset();
  EXPECT_TRUE(publish(h).players.empty());
  h.app.page = Page::Staff;
  EXPECT_TRUE(publish(h).staff.empty());
  h.app.page = Page::Clubs;
  EXPECT_EQ(publish(h).clubs.size(), 3u);
}

TEST(SearchStep, AHeaderClickedDuringTheFrameReordersTheFramesOwnMatches) {
  Harness h;
  connect_with_lists(h, ranked_lists());
  h.app.page = Page::Players;
  const FrameResults frame = publish(h);
  // The filter field is edited after the search, then a header is clicked: the order changes
  // at once, over the frame's matches (the query waits for the next frame).
  h.app.player_search.query = "silva";
  h.app.player_search.sort_column = search::PlayerSortColumn::Uid;
  h.app.player_search.descending = false;
  const std::span<const RowIndex> order = player_order_now(h.app, frame.players);
  EXPECT_EQ(std::vector<RowIndex>(order.begin(), order.end()),
            (std::vector<RowIndex>{4, 3, 2, 1, 0}));  // UIDs fall with the row
  EXPECT_EQ(rows_of(publish(h).players), (std::vector<std::size_t>{3, 4}));

  h.app.page = Page::Staff;
  const FrameResults staff = publish(h);
  h.app.staff_search.descending = true;  // by UID, largest first
  const std::span<const RowIndex> staff_order = staff_order_now(h.app, staff.staff);
  EXPECT_EQ(std::vector<RowIndex>(staff_order.begin(), staff_order.end()),
            (std::vector<RowIndex>{2, 1, 0}));

  h.app.page = Page::Clubs;
  const FrameResults clubs = publish(h);
  search::ClubResultsState by_uid{std::nullopt, true, search::ClubSortColumn::Uid};
  const std::span<const RowIndex> club_order = club_order_now(h.app, clubs.clubs, by_uid);
  EXPECT_EQ(std::vector<RowIndex>(club_order.begin(), club_order.end()),
            (std::vector<RowIndex>{2, 1, 0}));
  // The club page's sort comes from the store.
  set_club_results_state(h.store, by_uid);
  const FrameResults stored = publish(h);
  EXPECT_EQ(std::vector<RowIndex>(stored.clubs.order().begin(), stored.clubs.order().end()),
            (std::vector<RowIndex>{2, 1, 0}));
}

TEST(SearchStep, ATestHookReplacesAPagesSearchAndKeepsItsOrder) {
  Harness h;
  connect_with_lists(h, ranked_lists());
  h.app.page = Page::Players;
  h.app.search.players = [](const App&, const search_lists::SearchLists&) {
    return std::vector<std::size_t>{4, 1};
  };
  const FrameResults r = publish(h);
  EXPECT_EQ(rows_of(r.players), (std::vector<std::size_t>{4, 1}));
  EXPECT_EQ(std::vector<RowIndex>(r.players.order().begin(), r.players.order().end()),
            (std::vector<RowIndex>{0, 1}));
  h.app.player_search.sort_column = search::PlayerSortColumn::Name;
  const std::span<const RowIndex> order = player_order_now(h.app, r.players);
  EXPECT_EQ(std::vector<RowIndex>(order.begin(), order.end()), (std::vector<RowIndex>{0, 1}));
}

TEST(SearchStep, OpeningAFilteredResultOpensTheRowOfThatMatch) {
  Harness h;
  connect_with_lists(h, ranked_lists());
  h.app.page = Page::Players;
  h.app.player_search.query = "silva";
  h.frame();
  FrameRequests open;
  open.open_player_result = 1;  // the second match: row 4
  h.frame_with(std::move(open));
  ASSERT_EQ(h.app.profile_tabs.size(), 1u);
  EXPECT_EQ(h.app.profile_tabs[0].title, "Ana Silva");
  EXPECT_EQ(h.app.profile_tabs[0].entity.address, 0x104000u);
  ASSERT_EQ(h.worker().all<bridge::Command::LoadPlayer>().size(), 1u);
  EXPECT_EQ(h.worker().all<bridge::Command::LoadPlayer>()[0].entity.address, 0x104000u);
  // A match index beyond the frame's matches opens nothing.
  FrameRequests beyond;
  beyond.open_player_result = 2;
  h.frame_with(std::move(beyond));
  EXPECT_EQ(h.app.profile_tabs.size(), 1u);
}

TEST(SearchStep, SelectionsAreKeptPerPageAndTheClubStateReadsAsDefaultUntilStored) {
  UiStore store;
  EXPECT_FALSE(search_selection(store, Page::Players));
  EXPECT_EQ(club_results_state(store), search::ClubResultsState{});
  set_search_selection(store, Page::Players, 0x100000);
  set_search_selection(store, Page::Staff, 0x200000);
  set_search_selection(store, Page::Clubs, 0x300000);
  set_search_selection(store, Page::Manager, 0x1);  // no table: nothing kept
  EXPECT_EQ(search_selection(store, Page::Players), 0x100000u);
  EXPECT_EQ(search_selection(store, Page::Staff), 0x200000u);
  EXPECT_EQ(search_selection(store, Page::Clubs), 0x300000u);
  EXPECT_EQ(club_results_state(store).selected, 0x300000u);
  EXPECT_FALSE(search_selection(store, Page::Manager));
}

TEST(SearchStep, TheAdvancedWindowsFooterKeepsRestoresOrClears) {
  Harness h;
  search::PlayerSearchFilter& f = h.app.player_search;
  open_advanced_search(h.app);
  ASSERT_TRUE(h.app.advanced_search_open);
  ASSERT_EQ(h.app.advanced_search_snapshot, search::PlayerSearchFilter{});
  // Cancel undoes the window's edits and the page's own made meanwhile.
  f.ca_max_text = "90";
  f.query = "silva";
  f.sort_column = search::PlayerSortColumn::Name;
  apply_advanced_search_action(h.app, search::AdvancedSearchAction::Cancel);
  EXPECT_EQ(f, search::PlayerSearchFilter{});
  EXPECT_FALSE(h.app.advanced_search_open);
  EXPECT_FALSE(h.app.advanced_search_snapshot);

  // Limpar Tudo clears the window's fields and nothing else, and the window stays.
  f.query = "silva";
  f.my_clubs = true;
  open_advanced_search(h.app);
  f.age_min_text = "20";
  f.club_uid_text = "12";
  search::set_position_selected(f, 3, true);
  search::set_min_familiarity(f, 3, 15);
  apply_advanced_search_action(h.app, search::AdvancedSearchAction::ClearAll);
  EXPECT_TRUE(h.app.advanced_search_open);
  EXPECT_TRUE(f.age_min_text.empty() && f.club_uid_text.empty());
  EXPECT_EQ(f.position_mask, 0);
  EXPECT_EQ(f.min_familiarity, search::PlayerSearchFilter::filled_familiarity());
  EXPECT_EQ(f.query, "silva");
  EXPECT_TRUE(f.my_clubs);

  // A second "Avançada" while open keeps the first snapshot; OK keeps the edits.
  f.pa_max_text = "100";
  open_advanced_search(h.app);
  EXPECT_TRUE(h.app.advanced_search_snapshot->pa_max_text.empty());
  apply_advanced_search_action(h.app, search::AdvancedSearchAction::Ok);
  EXPECT_EQ(f.pa_max_text, "100");
  EXPECT_FALSE(h.app.advanced_search_open);
  EXPECT_FALSE(h.app.advanced_search_snapshot);

  // The title bar's close keeps the edits and the snapshot.
  open_advanced_search(h.app);
  f.ca_min_text = "80";
  close_advanced_search(h.app);
  EXPECT_FALSE(h.app.advanced_search_open);
  EXPECT_EQ(f.ca_min_text, "80");
  EXPECT_TRUE(h.app.advanced_search_snapshot);
}

}  // namespace
}  // namespace velquor::shell
