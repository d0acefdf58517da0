// The pages against a save laid out by the builder: a club and a human manager are loaded as the
// worker loads them, an edit is made on the drawn page, its bytes are written where the edit says
// and read back by a fresh load, then the old bytes put back.
#include <gtest/gtest.h>

#include "club/club_loader.hpp"
#include "fixture/fake_process.hpp"
#include "fixture/save_builder.hpp"
#include "fixture/staff_club_builder.hpp"
#include "money/money.hpp"
#include "process/memory.hpp"
#include "profile_pages_ui/pages.hpp"
#include "profile_pages_ui/pages_fixture.hpp"
#include "staff/staff_loader.hpp"

namespace velquor::profile_pages_ui {
namespace {

// Follows an edit all the way round: the builder lays a record out in a save, the loader reads it
// through a fake process, a headless page turns simulated input into edits, and their bytes go
// back into the process. Each test then loads the record again to see the new value, writes the
// old bytes and loads once more. Records are added before attach() sets the game handle that loads
// and writes share. Edits pile up over frames, since typing or dragging takes several.
class PagesEndToEnd : public ::testing::Test {
 protected:
  PagesEndToEnd() : save(*game_identity::recorded_build_named("FM27_STEAM")) {
    shell::store_editing_allowed(store, true);
    // At a rate of 1.0 the amount typed is the amount stored, so "2.500" on the page can be
    // checked as 2500 in the bytes.
    money::set_display_currency(money::Currency::Gbp, 1.0);
  }
  void attach() { game = save.attach_fake(api); }
  void write_all(const Edits& edits, bool undo) {
    for (const PendingEdit& e : edits) {
      const auto written =
          process::write_memory(game.process, e.address, undo ? e.old_bytes : e.new_bytes);
      ASSERT_TRUE(written) << written.error();
    }
  }

  fixture::SaveBuilder save;
  fixture::FakeProcessApi api;
  game_identity::AttachedGame game;
  ui::headless::HeadlessUi ui{ImVec2(1400, 900)};
  shell::UiStore store;
  shell::NameRecords names;
};

TEST_F(PagesEndToEnd, AClubsBalanceReachesTheGameAndIsUndone) {
  fixture::ClubSpec spec;
  spec.uid = 77;
  spec.full_name = "Clube de Teste";
  spec.name = "Teste";
  const fixture::ClubAddresses at = fixture::add_club(save, fixture::fm27_club_layout(), spec);
  attach();
  auto loaded = club::load_club_profile(game, at.record, 0);
  ASSERT_TRUE(loaded) << loaded.error();
  club::ClubProfile profile = std::move(*loaded);
  ASSERT_TRUE(profile.finance);
  const auto before = load_le<std::uint32_t>(*profile.finance, 0xC);

  ClubTab tab = ClubTab::Finances;
  PolicyPanel panel;
  Edits edits;
  const auto draw = [&] {
    testing::in_window(ImVec2(1400, 900), [&] {
      auto got = show_club_page(fields::fm27_schema(), store, profile, tab, panel, true, true);
      edits.insert(edits.end(), got.edits.begin(), got.edits.end());
    });
  };
  const auto found = testing::widgets_down(ui, draw, 176, 75, 300);
  ASSERT_FALSE(found.empty());
  testing::type_into(ui, draw, found.front(), "2.500");
  ASSERT_EQ(edits.size(), 1u);
  EXPECT_EQ(edits[0].address, at.finance + 0xC);

  write_all(edits, false);
  // A fresh load takes the balance from the process, so the check doesn't lean on the profile the
  // page was drawn from.
  auto reloaded = club::load_club_profile(game, at.record, 0);
  ASSERT_TRUE(reloaded) << reloaded.error();
  EXPECT_EQ(load_le<std::uint32_t>(*reloaded->finance, 0xC), 2500u);

  write_all(edits, true);
  reloaded = club::load_club_profile(game, at.record, 0);
  ASSERT_TRUE(reloaded) << reloaded.error();
  EXPECT_EQ(load_le<std::uint32_t>(*reloaded->finance, 0xC), before);
}

TEST_F(PagesEndToEnd, AHumanManagersBirthDateReachesItsMovedPlaceAndIsUndone) {
  fixture::StaffSpec spec;
  spec.human_manager = true;
  spec.name = "Abel Ferreira";
  // Year in the high half, day of the year in the low: in memory 78 00 BA 07, so a 16-bit read at
  // the field's offset gives 120.
  spec.dob = (1978u << 16) | 120u;
  const fixture::StaffAddresses at = fixture::add_staff(save, fixture::fm27_staff_layout(), spec);
  // With a block of 0 the moved and the plain address would be equal, and the address check below
  // would prove nothing.
  ASSERT_NE(at.block, 0u);
  attach();
  auto loaded = staff::load_staff_profile(game, at.record, 0);
  ASSERT_TRUE(loaded) << loaded.error();
  staff::StaffProfile profile = std::move(*loaded);
  ASSERT_EQ(profile.human_manager_block, at.block);
  // This offset indexes profile.record as it is; only the address in the process has the block
  // added.
  const std::uint64_t dob = fields::find_field(fields::fm27_schema(), "s_dob")->offset;
  ASSERT_EQ(load_le<std::uint16_t>(profile.record, dob), 120u);

  Edits edits;
  const auto draw = [&] {
    testing::in_window(ImVec2(1400, 900), [&] {
      const auto got = show_manager_profile(fields::fm27_schema(), std::nullopt, store, profile, names);
      edits.insert(edits.end(), got.begin(), got.end());
    });
  };
  // Some widgets in the column may give no edit, so they are dragged in turn until one does.
  for (const ImVec2 point : testing::widgets_down(ui, draw, 50, 45, 120)) {
    testing::drag_right(ui, draw, point, -40);  // 30 April, the day held at 31: to the left
    if (!edits.empty()) break;
  }
  ASSERT_FALSE(edits.empty());
  EXPECT_EQ(edits.front().address, at.record + dob + at.block);
  // Dragging changes the profile itself, so the day it ended on is read from there instead of
  // being fixed in the test.
  const std::uint16_t day = load_le<std::uint16_t>(profile.record, dob).value_or(0);
  ASSERT_NE(day, 120u);

  write_all(edits, false);
  auto reloaded = staff::load_staff_profile(game, at.record, 0);
  ASSERT_TRUE(reloaded) << reloaded.error();
  EXPECT_EQ(load_le<std::uint16_t>(reloaded->record, dob), day);

  write_all(edits, true);
  reloaded = staff::load_staff_profile(game, at.record, 0);
  ASSERT_TRUE(reloaded) << reloaded.error();
  EXPECT_EQ(load_le<std::uint16_t>(reloaded->record, dob), 120u);
}

}  // namespace
}  // namespace velquor::profile_pages_ui
