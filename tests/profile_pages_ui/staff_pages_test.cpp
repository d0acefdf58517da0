// The staff and own-manager pages drawn headless: every tab of every release at each column
// count, the tab that falls back without a contract, and the edits of a human manager's record.
#include <gtest/gtest.h>

#include "profile_pages_ui/pages.hpp"
#include "profile_pages_ui/pages_fixture.hpp"

namespace velquor::profile_pages_ui {
namespace {

using testing::full_staff;

struct StaffPage {
  ui::headless::HeadlessUi ui{ImVec2(1400, 900)};
  shell::UiStore store;
  shell::NameRecords names;
  staff::StaffProfile profile;
  StaffTab tab = StaffTab::Overview;
  bool manager = false;
  float width = 1400;
  Edits edits;

  explicit StaffPage(staff::StaffProfile p) : profile(std::move(p)) {
    shell::store_editing_allowed(store, true);
  }
  std::function<void()> drawer() {
    return [this] {
      testing::in_window(ImVec2(width, 900), [this] {
        const auto got =
            manager ? show_manager_profile(*profile.schema(), fields::GameDate{200, 2027}, store,
                                           profile, names)
                    : show_staff_profile(*profile.schema(), fields::GameDate{200, 2027}, store,
                                         profile, tab, names);
        edits.insert(edits.end(), got.begin(), got.end());
      });
    };
  }
  void frame() { ui.frame(drawer()); }
};

TEST(StaffPages, EveryTabDrawsForEveryReleaseAndWidth) {
  for (const char* build : {"FM24_STEAM", "FM26_STEAM", "FM27_STEAM"}) {
    for (const float width : {1400.0f, 959.0f, 479.0f}) {
      for (const bool manager : {false, true}) {
        StaffPage page(full_staff(build));
        page.manager = manager;
        page.width = width;
        for (StaffTab t : {StaffTab::Overview, StaffTab::Contract}) {
          page.tab = t;
          page.frame();
          page.frame();
          EXPECT_EQ(page.tab, t) << build;
        }
        page.profile.role_ratings.reset();
        page.frame();
        EXPECT_TRUE(page.edits.empty()) << build << " " << width;
      }
    }
  }
}

TEST(StaffPages, WithoutAContractTheRememberedContractTabFallsBack) {
  auto p = full_staff("FM27_STEAM");
  p.contract.reset();
  p.contract_address.reset();
  StaffPage page(std::move(p));
  page.tab = StaffTab::Contract;
  page.frame();
  EXPECT_EQ(page.tab, StaffTab::Overview);
}

// Drags the day of the birth date, the first editable field of the identity section, and
// returns the edits.
Edits drag_birth_day(StaffPage& page) {
  page.frame();
  // "DOB" and then the day, right under the header (and the staff page's tab bar).
  for (const ImVec2 at : testing::widgets_down(page.ui, page.drawer(), 50, 45, 120)) {
    page.edits.clear();
    testing::drag_right(page.ui, page.drawer(), at, 40);
    if (!page.edits.empty()) break;
  }
  return page.edits;
}

TEST(StaffPages, AHumanManagersEditsInsideTheMovedRangesMoveByTheBlock) {
  const fields::FieldDef* dob = fields::find_field(fields::fm27_schema(), "s_dob");
  ASSERT_NE(dob, nullptr);
  for (const std::uint64_t block : {std::uint64_t{0}, std::uint64_t{832}}) {
    for (const bool manager : {false, true}) {
      auto p = full_staff("FM27_STEAM", block);
      store_le<std::uint16_t>(p.record.data() + dob->offset, 100);
      store_le<std::uint16_t>(p.record.data() + dob->offset + 2, 1980);
      StaffPage page(std::move(p));
      page.manager = manager;
      const Edits edits = drag_birth_day(page);
      ASSERT_FALSE(edits.empty()) << block;
      // s_dob (0x188) lies in one of the ranges a human manager keeps after its block.
      EXPECT_EQ(edits.front().address, 0x20000000u + dob->offset + block) << manager;
    }
  }
}

}  // namespace
}  // namespace velquor::profile_pages_ui
