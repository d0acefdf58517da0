// What the history window, the best eleven and the trial panel take from the App and give back:
// the resets of the best eleven, the record on view, the history's context, the window's and the
// board's answers as frame requests, and the trial's ready flag.
#include <gtest/gtest.h>

#include <variant>

#include "app_fixture.hpp"
#include "shell/pages.hpp"

namespace velquor::shell {
namespace {

using testing::connect_with_lists;
using testing::fm27_build;
using testing::Harness;

// Gives each field a value that differs from the one expect_reset wants, such as 18 against 15 for
// the familiarity, so a field the reset misses shows up. The cache fields are left to the caller.
void dirty(best_xi::BestXiPage& page) {
  page.club_filter = "ben";
  page.selected_club = 3000;
  page.formation_index = 3;
  page.prefer_growth = true;
  page.min_familiarity = 18;
}

// The familiarity returns to 15, not to zero, so a reset that merely zeroed the fields would fail
// here.
void expect_reset(const best_xi::BestXiPage& page) {
  EXPECT_TRUE(page.club_filter.empty());
  EXPECT_FALSE(page.selected_club);
  EXPECT_EQ(page.formation_index, 0u);
  EXPECT_FALSE(page.prefer_growth);
  EXPECT_EQ(page.min_familiarity, 15);
  EXPECT_FALSE(page.cached_result);
  EXPECT_FALSE(page.cache_snapshot);
}

TEST(ShellPages, TheBestElevenIsResetWithTheListsAndWithTheSave) {
  Harness h;
  connect_with_lists(h);
  dirty(h.app.best_xi_page);
  // Holding the loaded lists as the snapshot gives the reset something to release; dirty does not
  // set this field, so the last check of expect_reset would otherwise prove little.
  h.app.best_xi_page.cache_snapshot = h.app.search_lists;
  FrameRequests reload;
  reload.load_lists = true;
  h.frame_with(reload);
  expect_reset(h.app.best_xi_page);

  connect_with_lists(h);
  // Dirtied only after connecting, so whatever connecting does to the page cannot hide what the
  // unload does.
  dirty(h.app.best_xi_page);
  h.reply(bridge::Reply::SaveUnloaded{4242});
  h.frame();
  expect_reset(h.app.best_xi_page);
  // The history window's state belongs to the run, not to the save.
  h.app.history_window.open = true;
  h.app.history_window.query = "ca";
  connect_with_lists(h);
  EXPECT_TRUE(h.app.history_window.open);
  EXPECT_EQ(h.app.history_window.query, "ca");
}

TEST(ShellPages, HistoryAnswersBecomeFrameRequests) {
  FrameRequests requests;
  // A default-constructed action stands for a frame in which the window answered nothing, and it
  // must set neither request.
  take_history_action(requests, history_page::HistoryPageAction{});
  EXPECT_FALSE(requests.undo);
  EXPECT_FALSE(requests.open_history_item);
  take_history_action(requests, history_page::UndoLast{});
  EXPECT_TRUE(requests.undo);
  history_page::OpenProfile open{"Técnico", 2001u, fm27_build(), person::EntityRef{0x201000, 1},
                                 edit_history::EditTargetKind::Manager};
  // The kind passes through unchanged as Manager. Turning it into a staff row is left to the frame
  // that takes the request, as the next test shows.
  take_history_action(requests, open);
  ASSERT_TRUE(requests.open_history_item);
  EXPECT_EQ(requests.open_history_item->title, "Técnico");
  EXPECT_EQ(requests.open_history_item->uid, 2001u);
  EXPECT_EQ(requests.open_history_item->entity, (person::EntityRef{0x201000, 1}));
  EXPECT_EQ(requests.open_history_item->kind, edit_history::EditTargetKind::Manager);
}

// The own manager's items open his row of the staff.
TEST(ShellPages, AHistoryItemOfTheOwnManagerOpensHisStaffRow) {
  Harness h;
  connect_with_lists(h);
  FrameRequests requests;
  take_history_action(requests, history_page::OpenProfile{"Staff 1", 2001u, fm27_build(),
                                                          person::EntityRef{0x201000, 1},
                                                          edit_history::EditTargetKind::Manager});
  // The request still says Manager, but the tab comes out as Staff on the Staff page with the same
  // address. Without that mapping in the frame, the own manager's items would have no list row to
  // open.
  h.frame_with(requests);
  ASSERT_EQ(h.app.profile_tabs.size(), 1u);
  EXPECT_EQ(h.app.profile_tabs[0].kind, fields::EntityKind::Staff);
  EXPECT_EQ(h.app.profile_tabs[0].entity.address, 0x201000u);
  EXPECT_EQ(h.app.page, Page::Staff);
}

TEST(ShellPages, TheHistoryContextFollowsTheConnection) {
  Harness h;
  // With no connection the context still carries the session id, while opening profiles is off and
  // undo is blocked.
  history_page::HistoryPageContext offline = history_context(h.app, nullptr);
  EXPECT_FALSE(offline.can_open_profiles);
  EXPECT_TRUE(offline.undo_blocked);
  EXPECT_FALSE(offline.next_undo);
  EXPECT_EQ(offline.session_id, h.app.edit_history.session_id);
  connect_with_lists(h);
  const history_page::HistoryPageContext connected = history_context(h.app, nullptr);
  EXPECT_TRUE(connected.can_open_profiles);
  // Compared with the App's present id and not with the offline context's, because connecting to a
  // save can start a new edit session.
  EXPECT_EQ(connected.session_id, h.app.edit_history.session_id);
}

TEST(ShellPages, TheRecordOnViewIsTheSelectedTabsOrTheOwnManager) {
  Harness h;
  connect_with_lists(h);
  // The page decides first where the record comes from. The best eleven has no record of its own,
  // and the Manager page gives one only once the manager's profile is loaded.
  h.app.page = Page::BestXi;
  EXPECT_FALSE(current_edit_batch(h.app));
  h.app.page = Page::Manager;
  EXPECT_FALSE(current_edit_batch(h.app));
  h.app.manager_profile = testing::staff_at(0x201000, 1);
  ASSERT_TRUE(current_edit_batch(h.app));
  EXPECT_EQ(current_edit_batch(h.app)->kind, edit_history::EditTargetKind::Manager);

  h.app.page = Page::Players;
  EXPECT_FALSE(current_edit_batch(h.app));  // the search view
  h.app.player_profile = testing::player_at(0x101000, 1);
  // On a list page the test supplies both a loaded profile and a selected tab before it expects a
  // record; without them the page shows its search view.
  h.app.selected_tab = 0;
  ASSERT_TRUE(current_edit_batch(h.app));
  EXPECT_EQ(current_edit_batch(h.app)->entity.address, 0x101000u);
  EXPECT_EQ(current_edit_batch(h.app)->kind, edit_history::EditTargetKind::Player);

  h.app.page = Page::Clubs;
  // The selected tab is still 0 from the player step, so only the club's profile has to be added.
  // The player's profile stays loaded too, which shows that the page picks between them.
  h.app.club_profile = testing::club_at(0x301000, 1);
  // Set by hand so that the 3001 checked below can be seen to come from the profile.
  h.app.club_profile->uid = 3001;
  ASSERT_TRUE(current_edit_batch(h.app));
  EXPECT_EQ(current_edit_batch(h.app)->kind, edit_history::EditTargetKind::Club);
  EXPECT_EQ(current_edit_batch(h.app)->uid, 3001u);
  EXPECT_TRUE(history_page::same_build(current_edit_batch(h.app)->build, fm27_build()));
}

TEST(ShellPages, TheTrialIsReadyOnlyConnectedWithNothingOnItsWay) {
  Harness h;
  FrameRequests requests;
  EXPECT_FALSE(policy_ready(h.app, requests));
  EXPECT_FALSE(policy_tab_offered(h.app));
  connect_with_lists(h);
  EXPECT_TRUE(policy_ready(h.app, requests));
  EXPECT_TRUE(policy_tab_offered(h.app));
  // One edit waiting in the same frame is enough to make the trial not ready, although the
  // connection has not changed. The tab's offer takes only the App, so the frame's requests cannot
  // influence it.
  requests.pending_edits.push_back(testing::edit_of(0x100010, {1}, {2}));
  EXPECT_FALSE(policy_ready(h.app, requests));

  // The connection stays up and only the build is swapped, so the tab is withdrawn because of the
  // build alone.
  h.app.game_build = game_identity::game_build_of(testing::recorded("FM26_STEAM"));
  EXPECT_FALSE(policy_tab_offered(h.app));

  // A later request of the frame replaces an earlier one; none leaves it alone.
  FrameRequests frame;
  take_policy_action(frame, club_policy_panel::PolicyPrepare{1, {0x300000, 0, 3000}});
  // The empty action comes second on purpose: if it were stored like the others, it would wipe out
  // the prepare request made earlier in the frame.
  take_policy_action(frame, club_policy_panel::PolicyPanelAction{});
  EXPECT_TRUE(std::holds_alternative<club_policy_panel::PolicyPrepare>(frame.policy_action));
}

}  // namespace
}  // namespace velquor::shell
