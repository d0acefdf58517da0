/*
 * Runs whole frames on the fakes and checks what each one sends, shows and remembers. A frame
 * applies the waiting replies, lets the draw callback fill the requests as the panels would, and
 * then acts on them. Replies come in two ways: h.reply queues one for the next frame, while
 * handle_reply applies it at once. The clock moves only through h.advance, so intervals can be
 * tested to the tenth of a second. In the worker's log, take_names empties what it reads but
 * all<T>() does not, so counts taken with the latter add up over the frames of a test.
 */
#include "shell/frame.hpp"

#include <gtest/gtest.h>

#include "shell/app_fixture.hpp"
#include "shell/replies.hpp"

namespace velquor::shell {
namespace {

using bridge::Command;
using bridge::Reply;
using fields::EntityKind;
using std::chrono::milliseconds;
using testing::connect_with_lists;
using testing::Harness;
using Names = std::vector<std::string>;

TEST(Frame, TheFirstFrameAttachesAndTheTimersKeepTheirIntervals) {
  Harness h;
  h.frame();
  EXPECT_EQ(h.worker().take_names(), Names{"Attach"});
  EXPECT_EQ(h.viewport.repaints.back(), milliseconds(1000));
  // The failure answers the attach. Without an answer, the retry checked below would be held back
  // however much time passed.
  handle_reply(h.app, Reply::Error{"Nenhum fm.exe em execução"});
  // 2900 ms is just short of the retry interval; the 100 ms further down complete the 3000 ms
  // counted from the first attach.
  h.advance(milliseconds(2900));
  h.frame();
  EXPECT_TRUE(h.worker().sent.empty());
  h.advance(milliseconds(100));
  h.frame();
  EXPECT_EQ(h.worker().take_names(), Names{"Attach"});

  handle_reply(h.app, Reply::Attached{testing::fm27_build(), 9, std::nullopt});
  // Starts the poll interval at this moment, so that 1900 ms is too soon and 1900 + 100 = 2000 ms
  // is due.
  h.app.last_poll = h.now;
  h.advance(milliseconds(1900));
  h.frame();
  EXPECT_TRUE(h.worker().sent.empty());  // attached: no more attaching, and too soon to poll
  h.advance(milliseconds(100));
  h.frame();
  EXPECT_EQ(h.worker().take_names(), Names{"Poll"});
}

// An attach that takes longer than the retry interval (the module file is read whole) is not
// followed by another before it answers: a second would start the new session over.
TEST(Frame, NoAutomaticAttachWhileTheLastOneIsUnanswered) {
  Harness h;
  h.frame();
  EXPECT_EQ(h.worker().take_names(), Names{"Attach"});
  // Ten frames a second apart cover 10 s, more than three retry intervals, so only the unanswered
  // attach can be holding the next one back.
  for (int i = 0; i < 10; ++i) {
    h.advance(milliseconds(1000));
    h.frame();
  }
  EXPECT_TRUE(h.worker().sent.empty());
  // Being told of several games is an answer too. The interval ran out long ago, so the next frame
  // attaches with no further advance of the clock.
  handle_reply(h.app, Reply::MultipleGames{});
  h.frame();
  EXPECT_EQ(h.worker().take_names(), Names{"Attach"});
  // A new worker never answers for the old one.
  enable_policy_trial(h.app, true);
  // The attach sent just before is still unanswered. worker() gives the newest worker, and its log
  // is emptied so that only the coming frame counts. If the wait outlived the old worker, no
  // automatic attach would follow.
  h.worker().sent.clear();
  h.advance(milliseconds(3000));
  h.frame();
  EXPECT_EQ(h.worker().take_names(), Names{"Attach"});
}

TEST(Frame, WhileAProcessIsSetAsideTheRetryListsProcessesAndConnectEmptiesTheSet) {
  Harness h;
  // With a process set aside, the automatic retry must not send an Attach that names no PID, so it
  // asks for the list of processes instead.
  h.app.skipped_pids = {9};
  h.frame();
  EXPECT_EQ(h.worker().take_names(), Names{"ListProcesses"});
  FrameRequests r;
  r.connect = true;
  r.attach_pid = 12;
  // One second is short of the 3 s retry, so both attaches below come from the requests: first the
  // one without a PID for connect, then the one for PID 12.
  h.advance(milliseconds(1000));
  h.frame_with(std::move(r));
  const auto attaches = h.worker().all<Command::Attach>();
  ASSERT_EQ(attaches.size(), 2u);
  EXPECT_FALSE(attaches[0].pid);
  EXPECT_EQ(attaches[1].pid, 12u);
  EXPECT_TRUE(h.app.skipped_pids.empty());
}

TEST(Frame, RepliesAreAllAppliedBeforeTheRequests) {
  Harness h;
  // Two replies wait at once. If a frame took only one, ListsLoaded would be left over and club
  // row 1 could not be found for the request.
  h.reply(Reply::SaveReady{testing::fm27_build(), {3, 2, 2}, 4242, std::nullopt});
  h.reply(Reply::ListsLoaded{testing::small_lists()});
  FrameRequests r;
  r.open_club_result = 1;
  h.app.page = Page::Clubs;
  h.frame_with(std::move(r));
  // The lists of this frame's replies already serve its request.
  ASSERT_EQ(h.app.profile_tabs.size(), 1u);
  EXPECT_EQ(h.app.profile_tabs[0].title, "Club 1");
  EXPECT_EQ(h.worker().all<Command::LoadClub>().size(), 1u);
}

TEST(Frame, AResizeIsAppliedOnceAndNeverWhileMaximized) {
  Harness h;
  h.app.pending_resize = 1.2f;
  h.frame();
  ASSERT_EQ(h.viewport.sizes.size(), 1u);
  // 1536 by 960 is 1280 by 800 times the factor 1.2.
  EXPECT_FLOAT_EQ(h.viewport.sizes[0].first, 1536.0f);
  EXPECT_FLOAT_EQ(h.viewport.sizes[0].second, 960.0f);
  h.frame();
  EXPECT_EQ(h.viewport.sizes.size(), 1u);
  h.viewport.viewport.maximized = true;
  h.app.pending_resize = 1.1f;
  h.frame();
  h.viewport.viewport.maximized = false;
  h.frame();
  EXPECT_EQ(h.viewport.sizes.size(), 1u);  // dropped, not kept for later
}

TEST(Frame, TheTitleIsSentOnlyWhenItChanges) {
  Harness h;
  h.frame();
  // Both frames have the same title to show, so the second one sends nothing to the window.
  h.frame();
  ASSERT_EQ(h.viewport.titles.size(), 1u);
  handle_reply(h.app, Reply::Attached{testing::fm27_build(), 9, std::nullopt});
  h.frame();
  ASSERT_EQ(h.viewport.titles.size(), 2u);
  EXPECT_EQ(h.viewport.titles[1], "Velquor Editor de Saves FM24-FM26 · FM27");
}

TEST(Frame, CtrlZOnlyOutsideTextFieldsAndNotInAFrameWithEdits) {
  Harness h;
  connect_with_lists(h);
  bool undo_seen = false;
  // Reads the request while the frame is being drawn, so the shortcut has to be in the requests
  // before the panels get them.
  const auto watch = [&undo_seen](App&, UiStore&, FrameRequests& r, const FrameResults&) {
    undo_seen = r.undo;
  };
  // The three snapshots differ in their first two flags. Undo needs the first clear and the second
  // set: here the first one blocks it, and in the last snapshot the second one is missing.
  h.frame(watch, InputSnapshot{true, true, true});
  EXPECT_FALSE(undo_seen);
  EXPECT_FALSE(list_keys_enabled(h.store));
  h.app.advanced_search_open = true;
  h.frame(watch, InputSnapshot{false, true, true});
  EXPECT_TRUE(undo_seen);  // the advanced search window does not block it
  // The search window takes the list keys even though it leaves undo alone, so the two need
  // separate conditions.
  EXPECT_FALSE(list_keys_enabled(h.store));
  h.app.advanced_search_open = false;
  h.frame(watch, InputSnapshot{false, false, true});
  EXPECT_FALSE(undo_seen);
  EXPECT_TRUE(list_keys_enabled(h.store));
}

TEST(Frame, NamesAreAskedOnceUntilTheyArriveAndAgainAfterAFailure) {
  Harness h;
  // Asks again in every frame, as a widget does for as long as it is drawn; keeping that down to
  // one command is up to the frame.
  const auto ask = [](App& app, UiStore&, FrameRequests&, const FrameResults&) {
    app.name_records.requested = true;
  };
  h.frame(ask);
  h.frame(ask);
  h.frame(ask);
  EXPECT_EQ(h.worker().all<Command::LoadNames>().size(), 1u);
  // The failure is applied before the next drawing, so the first of the two frames sends a new
  // load and the second waits for it, which makes two in all.
  h.reply(Reply::NamesLoaded{fail("ilegível")});
  h.frame(ask);
  h.frame(ask);
  EXPECT_EQ(h.worker().all<Command::LoadNames>().size(), 2u);
  // An empty list of names still counts as arrived. Treating it as missing would send a load again
  // after each answer.
  h.reply(Reply::NamesLoaded{person::ExistingNames(
      std::make_shared<const std::vector<person::NameEntry>>())});
  h.frame(ask);
  h.frame(ask);
  EXPECT_EQ(h.worker().all<Command::LoadNames>().size(), 2u);
}

TEST(Frame, TheWidgetsSeeTheFramesValues) {
  Harness h;
  // Empty until the callback has run, so a value left unread cannot pass for false.
  std::optional<bool> editing;
  const auto read = [&editing](App&, UiStore& store, FrameRequests&, const FrameResults&) {
    editing = editing_allowed(store);
  };
  h.frame(read);
  EXPECT_EQ(editing, false);
  EXPECT_EQ(current_theme(h.store), 0);
  connect_with_lists(h);
  h.frame(read);
  EXPECT_EQ(editing, true);
  EXPECT_TRUE(shared_search_lists(h.store));
  // The build is swapped with no reply involved, so the permission must be worked out anew for
  // each frame, before the widgets read it.
  h.app.game_build = testing::detected_build(game_identity::DetectionQuality::Complete);
  h.frame(read);
  EXPECT_EQ(editing, false);  // a scanned map is read-only
  h.app.game_build = testing::detected_build(game_identity::DetectionQuality::MatchesRecorded);
  h.frame(read);
  EXPECT_EQ(editing, true);
}

TEST(Frame, TheOwnManagerIsAskedForOnItsPage) {
  Harness h;
  connect_with_lists(h);  // that frame already asked
  h.frame();
  // connect_with_lists cleared the first request from the log, so an empty log means that it was
  // not repeated.
  EXPECT_TRUE(h.worker().all<Command::LoadHumanManager>().empty());
  EXPECT_TRUE(h.app.manager_requested);
}

TEST(Frame, APlayerResultWhileWaitingForASaveShowsWhatIsAtHandAndSendsNothing) {
  Harness h;
  handle_reply(h.app, Reply::Attached{testing::fm27_build(), 9, std::nullopt});
  h.app.search_lists = testing::small_lists();
  h.app.page = Page::Players;
  // Keeps the poll from falling due in this frame, where its command would spoil the check for an
  // empty log.
  h.app.last_poll = h.now;
  h.worker().sent.clear();
  FrameRequests r;
  r.open_player_result = 2;
  h.frame_with(std::move(r));
  EXPECT_TRUE(h.worker().sent.empty());
  ASSERT_TRUE(h.app.player_profile);
  EXPECT_EQ(h.app.player_profile->name, "Player 2");
  EXPECT_EQ(h.app.nav_history.current(),
            NavEntry::profile(ProfileTab{"Player 2", {0x102000, 2}, EntityKind::Player}));
  // Without a build the request is dropped.
  h.app.game_build.reset();
  FrameRequests again;
  again.open_player_result = 0;
  h.frame_with(std::move(again));
  // The one tab is the one opened above; the dropped request neither added another nor removed it.
  EXPECT_EQ(h.app.profile_tabs.size(), 1u);
}

// A result shows the row's own values while its record is read; offline the cached record wins,
// since nothing will come to replace what is shown.
TEST(Frame, AResultShowsItsRowWhileConnectedAndTheCachedRecordOffline) {
  struct Case {
    const char* what;
    bool connected;
    EntityKind kind;
    std::string shown;
    std::vector<std::string> sent;
  };
  // Connected, the row's name is shown and a load goes out; waiting, the cached name is shown and
  // nothing is sent. The numbers in the cached names are addresses in decimal: 1052672 is 0x101000
  // and 2101248 is 0x201000, the second row of each list.
  const Case cases[] = {
      {"player, connected", true, EntityKind::Player, "Player 1", {"LoadPlayer"}},
      {"player, waiting", false, EntityKind::Player, "Player at 1052672", {}},
      {"staff, connected", true, EntityKind::Staff, "Staff 1", {"LoadStaff"}},
      {"staff, waiting", false, EntityKind::Staff, "Staff at 2101248", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Harness h;
    if (c.connected) {
      connect_with_lists(h);
    } else {
      handle_reply(h.app, Reply::Attached{testing::fm27_build(), 9, std::nullopt});
      h.app.search_lists = testing::small_lists();
      h.app.last_poll = h.now;
      h.worker().sent.clear();
    }
    const search_lists::SearchLists& lists = *h.app.search_lists;
    FrameRequests r;
    std::optional<std::string> shown;
    if (c.kind == EntityKind::Player) {
      const search_lists::PlayerRow& row = lists.players[1];
      // Row and cached record share an address but not a name, so the name shown tells which of
      // the two was used.
      h.app.player_cache.emplace(row.address, testing::player_at(row.address, row.index));
      h.app.page = Page::Players;
      r.open_player_result = 1;
      h.frame_with(std::move(r));
      if (h.app.player_profile) shown = h.app.player_profile->name;
    } else {
      const search_lists::StaffRow& row = lists.staff[1];
      h.app.staff_cache.emplace(row.address, testing::staff_at(row.address, row.index));
      h.app.page = Page::Staff;
      r.open_staff_result = 1;
      h.frame_with(std::move(r));
      if (h.app.staff_profile) shown = h.app.staff_profile->name;
    }
    EXPECT_EQ(shown, std::optional<std::string>(c.shown));
    EXPECT_EQ(h.worker().take_names(), c.sent);
    // The loading state must go with a load that was sent; set while waiting for a save, it would
    // have no reply to end it.
    EXPECT_EQ(h.app.detail_loading, c.connected);
    EXPECT_EQ(h.app.selected_tab, std::optional<std::size_t>(0));
  }
}

TEST(Frame, ATabFromTheCachesIsReadAgainOnlyWhenTheSettingsSaySo) {
  Harness h;
  connect_with_lists(h);
  h.app.page = Page::Players;
  h.app.profile_tabs = {ProfileTab{"A", {0x100000, 0}, EntityKind::Player},
                        ProfileTab{"B", {0x101000, 1}, EntityKind::Player}};
  // Only tab B is cached, which makes tab A the case that has to be read whatever the setting.
  h.app.player_cache.emplace(0x101000, testing::player_at(0x101000, 1));
  h.worker().sent.clear();
  FrameRequests r;
  r.tab_clicked = 1;
  // frame_with takes its requests by value, so the same r can be used for the later clicks.
  h.frame_with(r);
  EXPECT_TRUE(h.worker().all<Command::LoadPlayer>().empty());
  h.app.settings.reload_on_tab_switch = true;
  h.frame_with(r);
  EXPECT_EQ(h.worker().all<Command::LoadPlayer>().size(), 1u);
  // A tab whose record is not cached is read whatever the settings.
  h.app.settings.reload_on_tab_switch = false;
  r.tab_clicked = 0;
  h.frame_with(r);
  // The count covers the whole test: one load for the setting and one for the tab that was not
  // cached.
  EXPECT_EQ(h.worker().all<Command::LoadPlayer>().size(), 2u);
}

TEST(Frame, EditsInAFrameWithUndoAreHandledInsteadOfTheUndo) {
  Harness h;
  connect_with_lists(h);
  open_tab(h.app, ProfileTab{"Player 0", {0x100000, 0}, EntityKind::Player});
  handle_reply(h.app, Reply::PlayerLoaded{testing::player_at(0x100000)});
  // One confirmed edit that could be undone.
  FrameRequests first;
  first.edit_target = player_edit_batch(*h.app.player_profile);
  first.pending_edits.push_back(testing::edit_of(0x100000 + 20, {0}, {1}));
  h.frame_with(first);
  h.reply(Reply::PolicyWriteResult{1, std::nullopt});
  h.frame();
  h.worker().sent.clear();
  FrameRequests both;
  // Undo and a new edit meet in one frame. The confirmed edit was at offset 20 and the new one is
  // at 21, so the address of the single write tells which was handled.
  both.undo = true;
  both.edit_target = player_edit_batch(*h.app.player_profile);
  both.pending_edits.push_back(testing::edit_of(0x100000 + 21, {0}, {1}));
  h.frame_with(both);
  const auto writes = h.worker().all<Command::Write>();
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes[0].write.address, 0x100000u + 21);
}

TEST(Frame, NavigationPushesVisitsAndBackAppliesThem) {
  Harness h;
  connect_with_lists(h);
  h.app.page = Page::Players;
  FrameRequests click;
  click.page_clicked = true;
  h.frame_with(click);
  h.frame_with(click);  // the page already shown: nothing more
  // The starting page and Players. The second click on a page already shown adds no entry, or Back
  // would seem to do nothing.
  EXPECT_EQ(h.app.nav_history.entries().size(), 2u);
  FrameRequests open;
  open.open_player_result = 1;
  h.frame_with(open);
  EXPECT_EQ(h.app.selected_tab, 0u);
  FrameRequests back;
  back.back = true;
  h.frame_with(back);
  // Back returns to the visit before the tab was opened. The page is the same, so only the cleared
  // selection shows that the step was taken.
  EXPECT_FALSE(h.app.selected_tab);  // back on the results, not a tab
  EXPECT_EQ(h.app.page, Page::Players);
  FrameRequests forward;
  forward.forward = true;
  // Drops the load sent when the tab was first opened, so the one counted below belongs to
  // Forward. It is needed because no reply has put the record in the cache.
  h.worker().sent.clear();
  h.frame_with(forward);
  EXPECT_EQ(h.app.selected_tab, 0u);
  EXPECT_EQ(h.worker().all<Command::LoadPlayer>().size(), 1u);
  // Starting page, Players and the player's tab: Back and Forward move among the entries without
  // adding any.
  EXPECT_EQ(h.app.nav_history.entries().size(), 3u);
}

TEST(Frame, AnOpenClubRequestOfTheFrameOpensTheLastOne) {
  Harness h;
  connect_with_lists(h);
  // Both requests are made in one drawing, as if two links had been clicked, and only the later
  // one may open a tab.
  h.frame([](App&, UiStore& store, FrameRequests&, const FrameResults&) {
    request_open_club(store, "Club 0", {0x300000, 0});
    request_open_club(store, "Club 1", {0x301000, 1});
  });
  ASSERT_EQ(h.app.profile_tabs.size(), 1u);
  EXPECT_EQ(h.app.profile_tabs[0].title, "Club 1");
  EXPECT_EQ(h.app.page, Page::Clubs);
}

TEST(Frame, AHistoryItemOpensOnlyWhileItStillNamesARowOfTheSave) {
  Harness h;
  connect_with_lists(h);
  // Every field agrees with player row 1 of small_lists: UID 1000 + 1, address 0x100000 + 0x1000,
  // index 1. Only the title is out of date, and it plays no part in the match.
  edit_history::EditBatch item;
  item.title = "old title";
  item.uid = 1001;
  item.build = testing::fm27_build();
  item.entity = {0x101000, 1};
  item.kind = edit_history::EditTargetKind::Player;
  FrameRequests r;
  r.open_history_item = item;
  r.page_clicked = true;
  h.frame_with(r);
  ASSERT_EQ(h.app.profile_tabs.size(), 1u);
  EXPECT_EQ(h.app.profile_tabs[0].title, "Player 1");  // the row's name
  EXPECT_EQ(h.app.selected_tab, 0u);                   // the page click was cancelled

  struct Case {
    const char* what;
    std::function<void(edit_history::EditBatch&)> change;
  };
  // Each case changes one field and leaves the rest matching, so each is enough by itself to
  // refuse the item. UID 1002, for example, does exist in the lists, but in row 2, while the
  // entity still points to row 1.
  const Case cases[] = {
      {"another uid", [](auto& b) { b.uid = 1002; }},
      {"no uid", [](auto& b) { b.uid.reset(); }},
      {"another slot", [](auto& b) { b.entity.index = 2; }},
      {"another build", [](auto& b) { b.build = testing::detected_build(
                                          game_identity::DetectionQuality::MatchesRecorded); }},
      {"another kind", [](auto& b) { b.kind = edit_history::EditTargetKind::Staff; }},
  };
  for (const Case& c : cases) {
    edit_history::EditBatch changed = item;
    c.change(changed);
    FrameRequests again;
    again.open_history_item = changed;
    // Clears the message of the case before, so the one checked must come from this frame.
    h.app.status_message.reset();
    h.frame_with(again);
    ASSERT_TRUE(h.app.status_message) << c.what;
    EXPECT_EQ(h.app.status_message->text, std::string(kHistoryItemGone)) << c.what;
    EXPECT_EQ(h.app.profile_tabs.size(), 1u) << c.what;
  }
}

TEST(Frame, LoadListsDropsTheListsAndAsksAgain) {
  Harness h;
  connect_with_lists(h);
  h.app.page = Page::Clubs;
  FrameRequests r;
  r.load_lists = true;
  r.open_club_result = 1;  // a row of this frame's results, drawn before the rebuild was asked
  // The copied player must go together with the lists it was taken under.
  h.app.comparison.compared.emplace().name = "Copied under the old lists";
  h.frame_with(r);
  EXPECT_FALSE(h.app.comparison.compared);
  ASSERT_EQ(h.app.profile_tabs.size(), 1u);
  // The click is served from the old lists before they are dropped; in the opposite order row 1
  // would have no name or address to open.
  EXPECT_EQ(h.app.profile_tabs[0].title, "Club 1");
  EXPECT_FALSE(h.app.search_lists);
  EXPECT_EQ(h.app.lists_status, ListsStatus::loading(0, 0));
  EXPECT_EQ(h.worker().all<Command::LoadLists>().size(), 1u);
}

TEST(Frame, AnUntouchedFrameChangesNothingThroughItsRequests) {
  Harness h;
  connect_with_lists(h);
  // With the manager marked as asked for and the clock standing still, no command is due, so
  // anything sent would come from the empty requests.
  h.app.manager_requested = true;
  const std::size_t entries = h.app.nav_history.entries().size();
  h.frame();
  EXPECT_TRUE(h.worker().sent.empty());
  EXPECT_EQ(h.app.nav_history.entries().size(), entries);
  EXPECT_TRUE(h.app.profile_tabs.empty());
  EXPECT_FALSE(h.app.notice);
}

}  // namespace
}  // namespace velquor::shell
