// The club page drawn headless: every tab of every release, with and without the trial, and the
// edits its facility, money and trial rows hand back.
#include <gtest/gtest.h>

#include "money/money.hpp"
#include "profile_pages_ui/pages.hpp"
#include "profile_pages_ui/pages_fixture.hpp"

namespace velquor::profile_pages_ui {
namespace {

using testing::full_club;

// Keeps what the page needs from one frame to the next, together with what it handed back. Edits
// pile up over all frames of a test, so an exact count also proves that no other frame produced
// one.
struct ClubPage {
  ui::headless::HeadlessUi ui{ImVec2(1200, 900)};
  shell::UiStore store;
  // Only a reference is held, so the schema that schema_of returns has to outlive the page.
  const fields::ReleaseSchema& schema;
  club::ClubProfile profile;
  ClubTab tab = ClubTab::Overview;
  PolicyPanel panel;
  bool offered = false;
  PolicySection section;
  Edits edits;
  PolicyPanelAction action;

  // Editing is allowed from the start, because most tests here change something. A test of the
  // locked state has to switch it off itself.
  ClubPage(std::string_view build, club::ClubProfile p)
      : schema(testing::schema_of(build)), profile(std::move(p)) {
    shell::store_editing_allowed(store, true);
  }
  // The returned function reads the members when it draws, so a test can change tab or offered
  // between frames. It captures this, so the page must stay where it is while the function is in
  // use.
  std::function<void()> drawer() {
    return [this] {
      testing::in_window(ImVec2(1200, 900), [this] {
        auto got = show_club_page(schema, store, profile, tab, panel, offered, true, section);
        for (auto& e : got.edits) edits.push_back(std::move(e));
        // Frames without an action are skipped, so an action from an earlier frame is not
        // overwritten by an empty one.
        if (!std::holds_alternative<std::monostate>(got.action)) action = got.action;
      });
    };
  }
  void frame() { ui.frame(drawer()); }
};

TEST(ClubPage, EveryTabDrawsForEveryReleaseWithAndWithoutItsSubRecords) {
  for (const char* build : {"FM24_STEAM", "FM26_STEAM", "FM27_STEAM"}) {
    for (const bool bare : {false, true}) {
      club::ClubProfile p = full_club(build);
      if (bare) {
        // The bare club has 16 zero bytes as its record and none of its sub-records, so each tab
        // has to cope with fields that lie outside the data.
        p = club::ClubProfile{};
        p.record = Bytes(16, 0);
      }
      for (const bool offered : {false, true}) {
        ClubPage page(build, p);
        page.offered = offered;
        // Runs through all five tab values even when the trial is not offered. The page must leave
        // the value as it was set and must not produce edits merely by being drawn.
        for (std::uint8_t t = 0; t < 5; ++t) {
          page.tab = static_cast<ClubTab>(t);
          page.frame();
          page.frame();
          EXPECT_EQ(page.tab, static_cast<ClubTab>(t)) << build;
        }
        EXPECT_TRUE(page.edits.empty()) << build;
      }
    }
  }
}

TEST(ClubPage, TheStadiumLinkOpensTheStadiumTab) {
  ClubPage page("FM27_STEAM", full_club("FM27_STEAM"));
  // Scans downward at a fixed x and collects the widgets it meets. The first one in this stretch
  // is the stadium link.
  const auto found = testing::widgets_down(page.ui, page.drawer(), 80, 10, 120);
  ASSERT_FALSE(found.empty());
  page.ui.click(found.front(), page.drawer());
  EXPECT_EQ(page.tab, ClubTab::Stadium);
}

// The labels of the tab row, left to right.
std::vector<ImVec2> tab_labels(ClubPage& page) {
  // One frame is drawn first so that a layout exists before the mouse starts probing it.
  page.frame();
  const auto below_link = testing::widgets_down(page.ui, page.drawer(), 12, 45, 100);
  // An empty result makes the caller's check on the number of labels fail.
  if (below_link.empty()) return {};
  std::vector<ImVec2> found;
  ImGuiID last = 0;
  // The last widget met on the way down gives the height of the tab row, so the scan to the right
  // runs along that line.
  const float y = below_link.back().y;
  for (float x = 4; x < 1100; x += 4) {
    page.ui.mouse_to(ImVec2(x, y));
    // ImGui works out the hovered item while drawing, so a frame must follow the mouse move before
    // HoveredId is read.
    page.frame();
    const ImGuiID id = GImGui->HoveredId;
    // A label is noted once, where the hovered id changes to a new non-zero value. The extra 2
    // pixels move the point off the label's edge, so a later click lands inside it.
    if (id != 0 && id != last) found.push_back(ImVec2(x + 2, y));
    last = id;
  }
  return found;
}

// The trial is the last label when offered, so the positions before it do not shift: index 2 is
// Finances in both cases, while the last label is either the trial or the stadium.
TEST(ClubPage, TheTabRowOffersTheTrialOnlyWhenItIsOfferedAndSelectsByClick) {
  for (const bool offered : {false, true}) {
    ClubPage page("FM27_STEAM", full_club("FM27_STEAM"));
    page.offered = offered;
    const auto labels = tab_labels(page);
    ASSERT_EQ(labels.size(), offered ? 5u : 4u);
    page.ui.click(labels.back(), page.drawer());
    EXPECT_EQ(page.tab, offered ? ClubTab::ContractPolicy : ClubTab::Stadium);
    page.ui.click(labels[2], page.drawer());
    EXPECT_EQ(page.tab, ClubTab::Finances);
  }
}

TEST(ClubPage, DraggingAFacilityWithAFinanceCopyGivesOneGroupOfTwoEdits) {
  ClubPage page("FM27_STEAM", full_club("FM27_STEAM"));
  page.tab = ClubTab::Facilities;
  page.frame();
  // Below the tab bar, FM27: Treinamento, Estrutura da Base, Formação na Base, Captação da Base, Corporativas.
  const auto found = testing::widgets_down(page.ui, page.drawer(), 181, 75, 400);
  ASSERT_GE(found.size(), 5u);
  // Index 2 is Formação na Base, a value kept both in the club's info record and in its finance
  // record. One drag must therefore write the same bytes to both addresses.
  testing::drag_right(page.ui, page.drawer(), found[2], 50);
  ASSERT_EQ(page.edits.size(), 2u);
  EXPECT_EQ(page.edits[0].address, 0x31000000u + 0x12C);
  EXPECT_EQ(page.edits[1].address, 0x32000000u + 0x8A6);
  EXPECT_EQ(page.edits[0].new_bytes, page.edits[1].new_bytes);
  // Checked before the comparison below, since change has to be set before it is followed and two
  // empty groups would also compare equal.
  ASSERT_TRUE(page.edits[0].change && page.edits[0].change->group);
  EXPECT_EQ(page.edits[0].change->group, page.edits[1].change->group);
  // The page updates its own copy of the record too, so the next frame shows the new value without
  // a fresh read.
  EXPECT_EQ(page.profile.info->at(0x12C), page.edits[0].new_bytes[0]);
}

TEST(ClubPage, NothingMovesWhileEditingIsNotAllowed) {
  ClubPage page("FM27_STEAM", full_club("FM27_STEAM"));
  shell::store_editing_allowed(page.store, false);
  page.tab = ClubTab::Facilities;
  // Drags at many heights in the same column as the facility test, so it need not know where each
  // row lies. The stored 10 must survive.
  for (float y = 60; y < 300; y += 6) testing::drag_right(page.ui, page.drawer(), ImVec2(181, y), 50);
  EXPECT_TRUE(page.edits.empty());
  EXPECT_EQ(page.profile.info->at(0x12C), 10);
}

TEST(ClubPage, ATypedBalanceIsOneMoneyEditAndAnUntouchedTextNone) {
  // The display currency is set through a free function and is shared between tests, so each money
  // test picks its own instead of relying on the one before.
  money::set_display_currency(money::Currency::Gbp, 1.0);
  ClubPage page("FM27_STEAM", full_club("FM27_STEAM"));
  page.tab = ClubTab::Finances;
  page.frame();
  const auto found = testing::widgets_down(page.ui, page.drawer(), 176, 75, 300);
  ASSERT_FALSE(found.empty());
  testing::type_into(page.ui, page.drawer(), found.front(), "");
  EXPECT_TRUE(page.edits.empty());  // the shown "£1.000.000" left as it was
  // The dot groups thousands, so this is 2500, or 0x09C4, stored low byte first as C4 09 00 00.
  testing::type_into(page.ui, page.drawer(), found.front(), "2.500");
  ASSERT_EQ(page.edits.size(), 1u);
  EXPECT_EQ(page.edits[0].address, 0x32000000u + 0xC);  // c_balance in the finance record
  EXPECT_EQ(page.edits[0].new_bytes, (Bytes{0xC4, 0x09, 0, 0}));
  EXPECT_EQ(load_le<std::uint32_t>(*page.profile.finance, 0xC), 2500u);
}

TEST(ClubPage, AnAmountTypedInTheDisplayCurrencyIsStoredInPounds) {
  // At a rate of 5 per pound, the typed R$ 10.000 is divided back to 2000 before it is stored.
  money::set_display_currency(money::Currency::Brl, 5.0);
  ClubPage page("FM27_STEAM", full_club("FM27_STEAM"));
  page.tab = ClubTab::Finances;
  page.frame();
  const auto found = testing::widgets_down(page.ui, page.drawer(), 176, 75, 300);
  ASSERT_FALSE(found.empty());
  testing::type_into(page.ui, page.drawer(), found.front(), "R$ 10.000");
  // Put back before the next assertions, because a failing ASSERT leaves the test at once and the
  // other currency would stay set.
  money::set_display_currency(money::Currency::Gbp, 1.0);
  ASSERT_EQ(page.edits.size(), 1u);
  EXPECT_EQ(load_le<std::uint32_t>(*page.profile.finance, 0xC), 2000u);
}

TEST(ClubPage, ATypedPitchLengthIsStoredInTenths) {
  ClubPage page("FM27_STEAM", full_club("FM27_STEAM"));
  page.tab = ClubTab::Stadium;
  page.frame();
  // The pitch length and width are the last two drag values of the tab.
  const auto found = testing::widgets_down(page.ui, page.drawer(), 176, 75, 600);
  ASSERT_GE(found.size(), 2u);
  // The comma is the decimal mark, and the field counts tenths of a metre: 105,5 m becomes 1055.
  // The position is counted from the end because length and width close the tab.
  testing::type_into(page.ui, page.drawer(), found[found.size() - 2], "105,5 m");
  ASSERT_EQ(page.edits.size(), 1u);
  EXPECT_EQ(page.edits[0].address, 0x36000000u + 0x98);  // st_pitch_length
  EXPECT_EQ(page.edits[0].text, "Comprimento do Campo: 105,0 m → 105,5 m");
  EXPECT_EQ(load_le<std::uint16_t>(*page.profile.home_stadium, 0x98), 1055u);
}

TEST(ClubPage, TheTrialTabHandsTheSectionTheClubAndPassesItsActionOn) {
  ClubPage page("FM27_STEAM", full_club("FM27_STEAM"));
  page.tab = ClubTab::ContractPolicy;
  page.offered = true;
  std::optional<club_policy::ClubIdentity> seen;
  // Takes the place of the real section and notes which club it was asked about. The action it
  // returns has to reach the page's caller with request id 7 intact.
  page.section = [&](PolicyPanel&, shell::UiStore&, const club_policy::ClubIdentity& club,
                     std::string_view name, bool ready) -> PolicyPanelAction {
    seen = club;
    EXPECT_EQ(name, "Clube Atlético de Teste");
    EXPECT_TRUE(ready);
    return club_policy_panel::PolicyPrepare{7, club};
  };
  page.frame();
  ASSERT_TRUE(seen);
  EXPECT_EQ(*seen, (club_policy::ClubIdentity{0x30000000, 12, 4242}));
  ASSERT_TRUE(std::holds_alternative<club_policy_panel::PolicyPrepare>(page.action));
  EXPECT_EQ(std::get<club_policy_panel::PolicyPrepare>(page.action).request_id, 7u);

  // Not offered: the empty state, and the section is never asked.
  seen.reset();
  page.offered = false;
  page.frame();
  EXPECT_FALSE(seen);
}

}  // namespace
}  // namespace velquor::profile_pages_ui
