// The player page and the advanced window, typed into and clicked under a headless toolkit.
#include <gtest/gtest.h>

#include "page_bench.hpp"
#include "search/player_search.hpp"
#include "shell/search_step.hpp"

namespace velquor::search_pages {
namespace {

using search::PlayerSortColumn;
using testing::PageBench;

constexpr std::uint64_t row_address(std::size_t i) { return 0x100000 + 0x1000 * i; }

// Five players whose PA falls with the row and whose UID rises with it; two Silvas.
search_lists::SharedSearchLists players(std::size_t n = 5) {
  auto lists = std::make_shared<search_lists::SearchLists>(*shell::testing::small_lists(n, 3, 3));
  for (std::size_t i = 0; i < n; ++i) {
    lists->players[i].pa = static_cast<std::uint8_t>(200 - (i % 200));
    lists->players[i].ca = static_cast<std::uint8_t>(50 + i % 100);
    lists->players[i].uid = static_cast<std::uint32_t>(500 + i);
  }
  lists->players[1].name = "Zé Silva";
  lists->players[3].name = "ana silva";
  return lists;
}

struct PlayerPage : PageBench {
  explicit PlayerPage(std::size_t n = 5) {
    shell::testing::connect_with_lists(h, players(n));
    h.app.page = shell::Page::Players;
    frames(2);
  }
};

TEST(PlayerPage, TypingANameNarrowsTheRowsAndClickingOneOpensItsProfile) {
  PlayerPage p;
  EXPECT_EQ(p.drawn_rows().size(), 5u);
  p.type_into("query", "SILVA");
  EXPECT_EQ(p.h.app.player_search.query, "SILVA");
  p.frame();  // the search of a frame runs before its fields are edited
  ASSERT_EQ(p.drawn_rows(), (std::vector<std::uint64_t>{row_address(1), row_address(3)}));
  p.h.worker().sent.clear();
  p.click("row:" + std::to_string(row_address(3)));
  ASSERT_EQ(p.h.app.profile_tabs.size(), 1u);
  EXPECT_EQ(p.h.app.profile_tabs[0].title, "ana silva");
  EXPECT_EQ(p.h.app.selected_tab, 0u);
  const auto loads = p.h.worker().all<bridge::Command::LoadPlayer>();
  ASSERT_EQ(loads.size(), 1u);  // one click both selects and opens
  EXPECT_EQ(loads[0].entity.address, row_address(3));
  EXPECT_EQ(shell::search_selection(p.h.store, shell::Page::Players), row_address(3));
}

TEST(PlayerPage, HeaderClicksPickAColumnAscendingThenFlipIt) {
  PlayerPage p;
  // PA, highest first, at start: list order.
  EXPECT_EQ(p.drawn_rows().front(), row_address(0));
  p.click("header:UID");
  EXPECT_EQ(p.h.app.player_search.sort_column, PlayerSortColumn::Uid);
  EXPECT_FALSE(p.h.app.player_search.descending);
  EXPECT_EQ(p.drawn_rows().front(), row_address(0));  // smallest UID first
  p.click("header:UID");
  EXPECT_TRUE(p.h.app.player_search.descending);
  EXPECT_EQ(p.drawn_rows().front(), row_address(4));
  // Another column after a descending one starts ascending again.
  p.click("header:PA");
  EXPECT_EQ(p.h.app.player_search.sort_column, PlayerSortColumn::Pa);
  EXPECT_FALSE(p.h.app.player_search.descending);
  EXPECT_EQ(p.drawn_rows(), (std::vector<std::uint64_t>{row_address(4), row_address(3),
                                                         row_address(2), row_address(1),
                                                         row_address(0)}));
}

TEST(PlayerPage, ListKeysMoveAndOpenOnlyWhileNoFieldHasTheKeyboard) {
  PlayerPage p;
  p.h.worker().sent.clear();
  p.press(ImGuiKey_DownArrow);  // no selection: the first row
  EXPECT_EQ(shell::search_selection(p.h.store, shell::Page::Players), row_address(0));
  p.press(ImGuiKey_DownArrow);
  EXPECT_EQ(shell::search_selection(p.h.store, shell::Page::Players), row_address(1));
  p.press(ImGuiKey_UpArrow);
  p.press(ImGuiKey_UpArrow);  // stays on the first
  EXPECT_EQ(shell::search_selection(p.h.store, shell::Page::Players), row_address(0));
  EXPECT_TRUE(p.h.app.profile_tabs.empty());
  p.press(ImGuiKey_Enter);
  ASSERT_EQ(p.h.app.profile_tabs.size(), 1u);
  EXPECT_EQ(p.h.app.profile_tabs[0].entity.address, row_address(0));

  // Typing in the search box never moves the selection.
  p.h.app.selected_tab.reset();
  p.click("query");
  p.press(ImGuiKey_DownArrow);
  EXPECT_EQ(shell::search_selection(p.h.store, shell::Page::Players), row_address(0));
}

// Under a sort that reverses the list, the keys walk the drawn order and Enter opens the row
// selected, not the one at that place in the list.
TEST(PlayerPage, ListKeysFollowTheSortedOrder) {
  PlayerPage p;
  p.click("header:PA");  // ascending: the rows from the last up
  p.press(ImGuiKey_DownArrow);
  p.press(ImGuiKey_DownArrow);
  EXPECT_EQ(shell::search_selection(p.h.store, shell::Page::Players), row_address(3));
  p.press(ImGuiKey_Enter);
  ASSERT_EQ(p.h.app.profile_tabs.size(), 1u);
  EXPECT_EQ(p.h.app.profile_tabs[0].entity.address, row_address(3));
}

TEST(PlayerPage, OnlyTheRowsInViewAreLaidOutAndAMoveScrollsToTheSelection) {
  PlayerPage p(3000);
  const std::size_t drawn = p.drawn_rows().size();
  EXPECT_GT(drawn, 10u);
  EXPECT_LT(drawn, 60u);
  // Up with nothing selected: the last row, brought into view.
  p.press(ImGuiKey_UpArrow);
  EXPECT_EQ(shell::search_selection(p.h.store, shell::Page::Players), row_address(2999));
  p.frame();
  const auto rows = p.drawn_rows();
  ASSERT_FALSE(rows.empty());
  EXPECT_LT(rows.size(), 60u);
  EXPECT_NE(std::find(rows.begin(), rows.end(), row_address(2999)), rows.end());
}

TEST(PlayerPage, AnInvalidBoundEmptiesTheResults) {
  PlayerPage p;
  p.type_into("ca_min", "201");
  p.frames(2);
  EXPECT_EQ(p.h.app.player_search.ca_min_text, "201");
  EXPECT_TRUE(p.drawn_rows().empty());
  EXPECT_TRUE(p.last_results.players.empty());
  // "Limpar tudo" empties it and keeps the sort.
  p.click("header:Nome");
  p.click("Limpar tudo");
  p.frame();
  EXPECT_TRUE(p.h.app.player_search.ca_min_text.empty());
  EXPECT_EQ(p.h.app.player_search.sort_column, PlayerSortColumn::Name);
  EXPECT_EQ(p.drawn_rows().size(), 5u);
}

TEST(PlayerPage, ATenThousandCharacterQueryIsKeptWholeAndFindsNothing) {
  PlayerPage p;
  const std::string pasted(10'000, 'x');
  p.type_into("query", pasted);
  p.frames(2);
  EXPECT_EQ(p.h.app.player_search.query, pasted);
  EXPECT_TRUE(p.drawn_rows().empty());
}

TEST(AdvancedWindow, CancelRestoresOkKeepsAndClearAllEmptiesOnlyTheWindowsFields) {
  PlayerPage p;
  p.type_into("query", "silva");
  p.click("Avançada");
  ASSERT_TRUE(p.h.app.advanced_search_open);
  ASSERT_TRUE(p.h.app.advanced_search_snapshot);
  p.type_into("ca_max", "90");
  EXPECT_EQ(p.h.app.player_search.ca_max_text, "90");
  p.click("advanced:Cancelar");
  EXPECT_FALSE(p.h.app.advanced_search_open);
  EXPECT_TRUE(p.h.app.player_search.ca_max_text.empty());
  EXPECT_EQ(p.h.app.player_search.query, "silva");

  // The list keys are off while the window is open.
  p.click("Avançada");
  p.frame();
  p.press(ImGuiKey_DownArrow);
  EXPECT_FALSE(shell::search_selection(p.h.store, shell::Page::Players));
  p.click("position:ZAG");
  p.type_into("age_min", "20");
  p.click("advanced:Limpar Tudo");
  EXPECT_TRUE(p.h.app.advanced_search_open);
  EXPECT_TRUE(p.h.app.player_search.age_min_text.empty());
  EXPECT_EQ(p.h.app.player_search.position_mask, 0);
  EXPECT_EQ(p.h.app.player_search.query, "silva");

  p.click("position:ZAG");
  p.click("advanced:OK");
  EXPECT_FALSE(p.h.app.advanced_search_open);
  EXPECT_FALSE(p.h.app.advanced_search_snapshot);
  EXPECT_EQ(p.h.app.player_search.position_mask, 1u << 3);
}

TEST(AdvancedWindow, OkStaysDisabledWhileTheFilterIsInvalid) {
  PlayerPage p;
  p.click("Avançada");
  p.frame();
  p.type_into("pa_min", "300");
  p.click("advanced:OK");
  EXPECT_TRUE(p.h.app.advanced_search_open);
  EXPECT_TRUE(p.drawn_rows().empty());
  p.click("advanced:Cancelar");
  EXPECT_TRUE(p.h.app.player_search.pa_min_text.empty());
}

}  // namespace
}  // namespace velquor::search_pages
