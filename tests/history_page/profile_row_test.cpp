// What the history's "Abrir perfil" opens: the row of the item's kind with its address, tab key
// and UID, only under the build it was recorded with; and the next-undo text.

#include <gtest/gtest.h>

#include "edit_history/change_description.hpp"
#include "history_page/history_page.hpp"
#include "game_identity/builds.hpp"

namespace velquor::history_page {
namespace {

using edit_history::EditTargetKind;

game_identity::GameBuild fm27() {
  return game_identity::game_build_of(*game_identity::recorded_build_named("FM27_STEAM"));
}

// One findable record per kind, placed last in its list. The player is row 2 behind a decoy in row
// 1, so a search that stopped at the first matching address would return the wrong index. Rows
// left at their defaults match none of the actions below.
search_lists::SearchLists lists() {
  search_lists::SearchLists l;
  l.players.resize(3);
  l.players[2].address = 0x30000000;
  l.players[2].index = 7;
  l.players[2].uid = 12345;
  l.players[1] = l.players[2];
  l.players[1].uid = 1;  // the same address with another UID: not this record
  l.staff.resize(2);
  l.staff[1].address = 0x40000000;
  l.staff[1].index = 3;
  l.staff[1].uid = 555;
  l.clubs.resize(1);
  l.clubs[0].address = 0x50000000;
  l.clubs[0].index = 9;
  l.clubs[0].uid = 77;
  return l;
}

// Takes only the values that the row lookup is tested on; the title is a filler, and the build is
// the recorded one.
OpenProfile action(EditTargetKind kind, std::uint64_t address, std::uint64_t index,
                   std::uint32_t uid) {
  return {"x", uid, fm27(), {address, index}, kind};
}

TEST(HistoryProfileRow, FindsTheRowOfItsKind) {
  const auto l = lists();
  const auto build = fm27();
  // The flag says that the game is connected. The result pairs the list's kind with the row's
  // index in that list.
  EXPECT_EQ(history_profile_row(action(EditTargetKind::Player, 0x30000000, 7, 12345), true, &l, &build),
            (ProfileRow{ProfileRowKind::Player, 2}));
  EXPECT_EQ(history_profile_row(action(EditTargetKind::Staff, 0x40000000, 3, 555), true, &l, &build),
            (ProfileRow{ProfileRowKind::Staff, 1}));
  // The user's own manager is a staff row too.
  EXPECT_EQ(history_profile_row(action(EditTargetKind::Manager, 0x40000000, 3, 555), true, &l, &build),
            (ProfileRow{ProfileRowKind::Staff, 1}));
  EXPECT_EQ(history_profile_row(action(EditTargetKind::Club, 0x50000000, 9, 77), true, &l, &build),
            (ProfileRow{ProfileRowKind::Club, 0}));
}

TEST(HistoryProfileRow, AnythingElseOpensNothing) {
  const auto l = lists();
  const auto build = fm27();
  // Differs from the recorded build only in how it was recognised, which is enough to refuse the
  // row.
  auto scanned = fm27();
  scanned.recognition = game_identity::BuildRecognition::detected(game_identity::DetectionQuality::MatchesRecorded);
  // This action does find a row when connected with lists and the recorded build, as the test
  // above shows, so each failure below comes from what its case changes.
  const OpenProfile good = action(EditTargetKind::Player, 0x30000000, 7, 12345);
  OpenProfile no_uid = good;
  no_uid.uid.reset();
  struct Case {
    const char* what;
    OpenProfile a;
    bool connected;
    const search_lists::SearchLists* lists;
    const game_identity::GameBuild* build;
  };
  // "staff as a player" names a record that exists in the staff list: the lookup stays within the
  // list of the action's kind. "other kind" does the reverse with a player's address and UID.
  // 0x8000 lies below the lowest usable address, and no row has it either.
  const std::vector<Case> cases{
      {"offline", good, false, &l, &build},
      {"no lists", good, true, nullptr, &build},
      {"no build", good, true, &l, nullptr},
      {"recognised otherwise", good, true, &l, &scanned},
      {"no uid", no_uid, true, &l, &build},
      {"other tab key", action(EditTargetKind::Player, 0x30000000, 8, 12345), true, &l, &build},
      {"other kind", action(EditTargetKind::Club, 0x30000000, 7, 12345), true, &l, &build},
      {"outside user space", action(EditTargetKind::Player, 0x8000, 7, 12345), true, &l, &build},
      {"staff as a player", action(EditTargetKind::Player, 0x40000000, 3, 555), true, &l, &build},
  };
  for (const Case& c : cases) {
    const auto row = history_profile_row(c.a, c.connected, c.lists, c.build);
    // Stops here if a row was found, because error() may be read only on a failed result.
    ASSERT_FALSE(row.has_value()) << c.what;
    // Every cause gives the same message, so callers cannot tell from it which check failed.
    EXPECT_EQ(row.error(), kProfileGone) << c.what;
  }
}

TEST(HistoryNextUndo, TitleAndLabelOfTheItemTheUndoTakes) {
  edit_history::EditHistory history = edit_history::edit_history_new();
  EXPECT_EQ(next_undo_label(history), std::nullopt);
  edit_history::EditBatch batch{"Zé Ninguém", 12345u, fm27(), {0x30000000, 7}, EditTargetKind::Player};
  edit_history::WriteRequest request;
  request.write.old_bytes = {1};
  request.write.new_bytes = {2};
  request.write.address = 0x30000010;
  request.change = edit_history::describe_change_u8("Finalização", 1, 2);
  // One change holding one request yields one write, whose id is needed for the report below.
  const auto writes = edit_history::record_batch(history, batch, {{"Finalização", "1", "2", {request}}});
  ASSERT_EQ(writes.size(), 1u);
  // Ties the outcome to the recorded write through its id. The label is read only after this
  // report.
  edit_history::report_outcome(history, writes[0].write_id, true, std::nullopt, false);
  EXPECT_EQ(next_undo_label(history), "Zé Ninguém: Finalização");
}

}  // namespace
}  // namespace velquor::history_page
