// The staff and club pages, typed into and clicked under a headless toolkit.
#include <gtest/gtest.h>

#include "page_bench.hpp"
#include "search/club_search.hpp"
#include "search/staff_search.hpp"
#include "shell/search_step.hpp"

namespace velquor::search_pages {
namespace {

using testing::PageBench;

// The 0x1000 step gives each row its own address, as staff_address(3) is 0x203000, still well
// below the first club at 0x300000. The tests name rows by these values, so they have to match the
// addresses the fixture's rows carry.
constexpr std::uint64_t staff_address(std::size_t i) { return 0x200000 + 0x1000 * i; }
constexpr std::uint64_t club_address(std::size_t i) { return 0x300000 + 0x1000 * i; }

// Works on a fresh copy of the fixture's lists, so the rows can be changed here before the result
// is shared with the app.
search_lists::SharedSearchLists lists() {
  auto l = std::make_shared<search_lists::SearchLists>(*shell::testing::small_lists(2, 4, 4));
  // Staff: two scouts (role 4), equal CA on rows 0 and 2.
  const std::uint8_t cas[] = {90, 40, 90, 120};
  for (std::size_t i = 0; i < 4; ++i) {
    l->staff[i].ca = cas[i];
    // UIDs run against the list order, 800 for row 0 down to 797 for row 3, so a sort by UID can
    // be told from plain list order.
    l->staff[i].uid = static_cast<std::uint32_t>(800 - i);
  }
  l->staff[1].role_levels[4] = 10;
  l->staff[3].role_levels[4] = 2;
  // A high level in another role: row 0 has to stay out when the filter asks for role 4.
  l->staff[0].role_levels[0] = 15;
  // Clubs: budgets with one missing; club 2 is a women's club.
  l->clubs[0].transfer_budget = 500;
  l->clubs[1].transfer_budget = std::nullopt;
  l->clubs[2].transfer_budget = 9000;
  l->clubs[3].transfer_budget = 500;
  l->clubs[2].gender = 1;
  l->clubs[3].full_name = "Sociedade Esportiva";
  return l;
}

// The lists are connected and the page chosen before the first frames run, so a test starts with
// rows already drawn and ready to be clicked.
struct Page : PageBench {
  explicit Page(shell::Page page) {
    shell::testing::connect_with_lists(h, lists());
    h.app.page = page;
    frames(2);
  }
};

TEST(StaffPage, TheRoleComboFiltersAndTheCaHeaderKeepsEqualsInListOrder) {
  Page p(shell::Page::Staff);
  // UID ascending at start: the last row has the smallest UID.
  EXPECT_EQ(p.drawn_rows(), (std::vector<std::uint64_t>{staff_address(3), staff_address(2),
                                                         staff_address(1), staff_address(0)}));
  // Rows 0 and 2 tie at 90. Ascending gives 40, 90, 90, 120 and descending 120, 90, 90, 40, with
  // row 0 before row 2 both times. Reversing the ascending list would put row 2 first, and so
  // would breaking the tie by UID, 798 against 800.
  p.click("header:CA");
  EXPECT_EQ(p.h.app.staff_search.sort_column, search::StaffSortColumn::Ca);
  EXPECT_EQ(p.drawn_rows(), (std::vector<std::uint64_t>{staff_address(1), staff_address(0),
                                                         staff_address(2), staff_address(3)}));
  p.click("header:CA");
  EXPECT_EQ(p.drawn_rows(), (std::vector<std::uint64_t>{staff_address(3), staff_address(0),
                                                         staff_address(2), staff_address(1)}));
  p.click("role");
  p.frames(2);  // the list sizes itself before it shows
  p.click("role:Olheiro");
  EXPECT_EQ(p.h.app.staff_search.role_filter, 4);
  p.frame();
  // A level of 2 is enough to pass the role filter. The descending CA sort still holds, so 120
  // comes before 40.
  EXPECT_EQ(p.drawn_rows(), (std::vector<std::uint64_t>{staff_address(3), staff_address(1)}));
  // Emptied so that the count below sees only what the row click sends.
  p.h.worker().sent.clear();
  p.click("row:" + std::to_string(staff_address(1)));
  const auto loads = p.h.worker().all<bridge::Command::LoadStaff>();
  ASSERT_EQ(loads.size(), 1u);
  EXPECT_EQ(loads[0].entity.address, staff_address(1));
  EXPECT_EQ(shell::search_selection(p.h.store, shell::Page::Staff), staff_address(1));
}

TEST(StaffPage, AnAgeRangeTheWrongWayRoundListsNothingAndClearingKeepsTheSort) {
  Page p(shell::Page::Staff);
  p.click("header:Nome");
  p.type_into("age_min", "30");
  p.type_into("age_max", "29");
  p.frames(2);
  EXPECT_TRUE(p.drawn_rows().empty());
  p.click("Limpar tudo");
  p.frame();
  // The whole state is compared with a default one that differs in the sort column alone, so a
  // leftover age bound would fail here.
  search::StaffSearchState cleared;
  cleared.sort_column = search::StaffSortColumn::Name;
  EXPECT_EQ(p.h.app.staff_search, cleared);
  EXPECT_EQ(p.drawn_rows().size(), 4u);
}

TEST(ClubPage, TheBudgetHeaderSortsMissingBudgetsLastAndTheStateStaysInTheStore) {
  Page p(shell::Page::Clubs);
  // Ascending gives 500, 500, 9000, missing and descending 9000, 500, 500, missing: the direction
  // turns the known budgets round but moves neither the missing one nor the order within the tie.
  p.click("header:Orçamento de transferências");
  search::ClubResultsState state = shell::club_results_state(p.h.store);
  EXPECT_EQ(state.sort_column, search::ClubSortColumn::TransferBudget);
  EXPECT_FALSE(state.descending);
  // Equal budgets by UID ascending, the missing one last.
  EXPECT_EQ(p.drawn_rows(), (std::vector<std::uint64_t>{club_address(0), club_address(3),
                                                         club_address(2), club_address(1)}));
  p.click("header:Orçamento de transferências");
  EXPECT_EQ(p.drawn_rows(), (std::vector<std::uint64_t>{club_address(2), club_address(0),
                                                         club_address(3), club_address(1)}));
  // Down with nothing selected: the first row in the new order; Enter opens it.
  p.h.worker().sent.clear();
  p.press(ImGuiKey_DownArrow);
  EXPECT_EQ(shell::search_selection(p.h.store, shell::Page::Clubs), club_address(2));
  p.press(ImGuiKey_Enter);
  ASSERT_EQ(p.h.app.profile_tabs.size(), 1u);
  EXPECT_EQ(p.h.app.profile_tabs[0].entity.address, club_address(2));
  EXPECT_EQ(p.h.worker().all<bridge::Command::LoadClub>().size(), 1u);
}

TEST(ClubPage, ABadUidListsNothingAndWordsMayMatchTheFullName) {
  Page p(shell::Page::Clubs);
  // This is 2^32, one more than 32 bits can hold. It must match no club instead of wrapping round
  // to 0.
  p.type_into("query", "4294967296");
  p.frames(2);
  EXPECT_TRUE(p.drawn_rows().empty());
  p.click("Limpar tudo");
  p.type_into("query", "esportiva");
  p.frames(2);
  EXPECT_EQ(p.drawn_rows(), (std::vector<std::uint64_t>{club_address(3)}));
  // Without this the word typed before would still apply and hide club 2, whose match is wanted
  // next.
  p.click("Limpar tudo");
  p.click("Feminino");
  p.frames(2);
  EXPECT_TRUE(p.h.app.club_search.women_only);
  EXPECT_EQ(p.drawn_rows(), (std::vector<std::uint64_t>{club_address(2)}));
}

}  // namespace
}  // namespace velquor::search_pages
