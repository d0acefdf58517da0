/*
 * Checks the functions that change or describe the App's state: opening and showing tabs, ending a
 * session, the texts for the build and connection, the headers of edit batches and the way to the
 * manager's own club. Most tests set fields of the Harness's App by hand and call one function
 * with no frame between, so what they see is the effect of that call alone. Where a loaded save is
 * needed, connect_with_lists runs one frame on two scripted replies and clears the worker's log,
 * so commands found there later come from the test itself.
 */
#include <gtest/gtest.h>

#include "shell/app.hpp"
#include "shell/app_fixture.hpp"

namespace velquor::shell {
namespace {

using fields::EntityKind;
using testing::connect_with_lists;
using testing::Harness;
using Names = std::vector<std::string>;

ProfileTab player_tab(std::string title, std::uint64_t address, std::uint64_t index = 0) {
  return ProfileTab{std::move(title), {address, index}, EntityKind::Player};
}

// A tab is known by address and kind. The second call brings another title and index 9 for the
// same address; neither may replace what the first call stored, yet a second load goes out, and it
// carries the stored index 0.
TEST(OpenTab, TheSameRecordKeepsOneTabWithItsFirstTitleAndLoadsEachTime) {
  Harness h;
  connect_with_lists(h);
  open_tab(h.app, player_tab("First", 0x100000, 0));
  open_tab(h.app, player_tab("Second", 0x100000, 9));
  ASSERT_EQ(h.app.profile_tabs.size(), 1u);
  EXPECT_EQ(h.app.profile_tabs[0].title, "First");
  EXPECT_EQ(h.app.profile_tabs[0].entity.index, 0u);
  EXPECT_EQ(h.app.selected_tab, 0u);
  EXPECT_EQ(h.app.page, Page::Players);
  EXPECT_TRUE(h.app.detail_loading);
  const auto loads = h.worker().all<bridge::Command::LoadPlayer>();
  ASSERT_EQ(loads.size(), 2u);
  EXPECT_EQ(loads[1].entity, (person::EntityRef{0x100000, 0}));
  // The provisional profile from the row is shown until the worker answers.
  ASSERT_TRUE(h.app.player_profile);
  // The name is that of the row at 0x100000 in small_lists, not the tab's title "First", which
  // shows where the provisional profile came from.
  EXPECT_EQ(h.app.player_profile->name, "Player 0");

  // Another kind at the same address is another tab.
  open_tab(h.app, ProfileTab{"Staff", {0x100000, 0}, EntityKind::Staff});
  EXPECT_EQ(h.app.profile_tabs.size(), 2u);
  EXPECT_EQ(h.app.page, Page::Staff);
}

TEST(OpenTab, OutsideConnectedNothingIsSentAndTheCachesShow) {
  Harness h;
  h.app.game_build = testing::fm27_build();
  h.app.connection = ConnectionState::WaitingForSave;
  // Set beforehand to prove that open_tab clears it: with no load sent, no reply would come to end
  // the loading state.
  h.app.detail_loading = true;
  // The cache is the only possible source here, since a club's row alone gives no profile to show.
  h.app.club_cache.emplace(0x300000, testing::club_at(0x300000));
  open_tab(h.app, ProfileTab{"Club", {0x300000, 0}, EntityKind::Club});
  EXPECT_TRUE(h.worker().sent.empty());
  EXPECT_FALSE(h.app.detail_loading);
  ASSERT_TRUE(h.app.club_profile);
  EXPECT_EQ(h.app.club_profile->address, 0x300000u);
}

TEST(ShowTab, SlotsComeFromTheCachesOrTheRowsAndClubsHaveNoProvisionalProfile) {
  Harness h;
  h.app.search_lists = testing::small_lists();
  // 0x101000 is the address of player row 1, 0x999000 is in no list, and 0x300000 is club row 0.
  // The first tab keeps index 0 although its row has index 1, so the row has to be found by
  // address.
  h.app.profile_tabs = {player_tab("In rows", 0x101000), player_tab("Nowhere", 0x999000),
                        ProfileTab{"Club in rows", {0x300000, 0}, EntityKind::Club}};
  EXPECT_FALSE(show_tab(h.app, 0));  // no build attached
  h.app.game_build = testing::fm27_build();
  EXPECT_TRUE(show_tab(h.app, 0));
  EXPECT_EQ(h.app.player_profile->record.size(), 992u);
  // A failed show must also empty the slot, or the player of tab 0 would stay on screen under tab
  // 1.
  EXPECT_FALSE(show_tab(h.app, 1));
  EXPECT_FALSE(h.app.player_profile);
  EXPECT_FALSE(show_tab(h.app, 2));
  EXPECT_FALSE(show_tab(h.app, 3));  // out of range
  // The same tab that failed above now succeeds, with the cache as the only thing changed.
  h.app.player_cache.emplace(0x999000, testing::player_at(0x999000));
  EXPECT_TRUE(show_tab(h.app, 1));
  EXPECT_EQ(h.app.player_profile->name, "Player at " + std::to_string(0x999000));
}

TEST(ResetSession, EndsEverythingOfTheSaveButKeepsThePage) {
  Harness h;
  connect_with_lists(h);
  open_tab(h.app, ProfileTab{"Staff 1", {0x201000, 1}, EntityKind::Staff});
  // From here to the reset the state is filled by hand, so that each field checked afterwards had
  // something to lose.
  h.app.staff_cache.emplace(0x201000, testing::staff_at(0x201000));
  h.app.notice = "old";
  h.app.open_my_club_pending = true;
  h.app.policy_panel.request_counter = 7;
  reset_session(h.app, "Conexão perdida");
  EXPECT_EQ(h.app.page, Page::Staff);
  EXPECT_FALSE(h.app.selected_tab);
  EXPECT_TRUE(h.app.profile_tabs.empty());
  EXPECT_TRUE(h.app.staff_cache.empty());
  EXPECT_FALSE(h.app.staff_profile || h.app.save_counts || h.app.notice);
  EXPECT_FALSE(h.app.detail_loading || h.app.manager_requested || h.app.open_my_club_pending);
  // The history is not left empty: it starts again with one entry for the page still shown, so
  // there is a current entry to go back to.
  ASSERT_EQ(h.app.nav_history.entries().size(), 1u);
  EXPECT_EQ(h.app.nav_history.current(), NavEntry::page(Page::Staff));
  EXPECT_EQ(h.app.edit_history.session_id, 3u);  // the save's arrival ended the first one
  // The counter goes on from 7 instead of starting over, so numbers already used are not handed
  // out again.
  EXPECT_EQ(h.app.policy_panel.request_counter, 7u);
  // What belongs to the game, not the save, stays.
  EXPECT_TRUE(h.app.search_lists);
  EXPECT_EQ(h.app.connection, ConnectionState::Connected);
}

TEST(GameLabel, NamesTheBuildAndItsMap) {
  using game_identity::DetectionQuality;
  struct Case {
    std::optional<game_identity::GameBuild> build;
    ConnectionState connection;
    const char* text;
  };
  // The note in the label depends on build and connection together: a detected map that matches a
  // recorded one is marked as being verified only until the save is ready, while a partial one
  // stays marked read-only even when connected. A recorded build has no note, and without a build
  // only the PID is left.
  const Case cases[] = {
      {std::nullopt, ConnectionState::Connected, "PID 77"},
      {testing::fm27_build(), ConnectionState::WaitingForSave, "FM27 (PID 77)"},
      {testing::detected_build(DetectionQuality::MatchesRecorded),
       ConnectionState::WaitingForSave, "FM27 (verificando o mapa…) (PID 77)"},
      {testing::detected_build(DetectionQuality::MatchesRecorded), ConnectionState::Connected,
       "FM27 (PID 77)"},
      {testing::detected_build(DetectionQuality::Partial), ConnectionState::Connected,
       "FM27 (só leitura: endereços detectados) (PID 77)"},
  };
  for (const Case& c : cases) {
    Harness h;
    h.app.game_build = c.build;
    h.app.connection = c.connection;
    EXPECT_EQ(game_label(h.app, 77), c.text);
  }
}

TEST(WindowTitle, ShowsTheBuildAndANonEmptyBranch) {
  EXPECT_EQ(window_title(std::nullopt, std::nullopt), "Velquor Editor de Saves FM24-FM26");
  // An empty branch counts as no branch, so no empty brackets appear.
  EXPECT_EQ(window_title(std::nullopt, std::string()), "Velquor Editor de Saves FM24-FM26");
  game_identity::GameBuild gp = game_identity::game_build_of(testing::recorded("FM27_GAMEPASS"));
  EXPECT_EQ(window_title(gp, std::string("x")),
            "Velquor Editor de Saves FM24-FM26 · FM27 Game Pass [x]");
}

TEST(RawBytesPreview, ShowsAtMostThirtyTwoBytes) {
  EXPECT_EQ(raw_bytes_preview({}), "Raw bytes: ");
  EXPECT_EQ(raw_bytes_preview(Bytes{0x0A, 0xFF}), "Raw bytes: 0A FF");
  const std::string all32 = raw_bytes_preview(Bytes(32, 0xAB));
  // Each byte takes two digits and a space, less the space after the last: 32 * 3 - 1 = 95
  // characters after the prefix.
  EXPECT_EQ(all32.size(), std::string("Raw bytes: ").size() + 32 * 3 - 1);
  EXPECT_EQ(all32.find("…"), std::string::npos);
  // The 33rd byte is not printed; it only adds the ellipsis to the text for 32.
  const std::string more = raw_bytes_preview(Bytes(33, 0xAB));
  EXPECT_EQ(more, all32 + " …");
}

TEST(UndoUnavailable, ByConnectionState) {
  Harness h;
  EXPECT_EQ(undo_unavailable_text(h.app), "Conecte-se a um jogo e carregue um save antes de desfazer.");
  h.app.connection = ConnectionState::WaitingForSave;
  EXPECT_EQ(undo_unavailable_text(h.app), "Aguarde um save carregado antes de desfazer.");
  h.app.connection = ConnectionState::ClosedReadOnly;
  EXPECT_EQ(undo_unavailable_text(h.app),
            "O jogo está fechado. O Desfazer de uma sessão antiga não pode ser reutilizado.");
  // Once connected, the connection is no longer the obstacle, so the text speaks of the empty
  // history.
  h.app.connection = ConnectionState::Connected;
  EXPECT_EQ(undo_unavailable_text(h.app),
            "Nenhuma alteração confirmada para desfazer nesta sessão");
}

TEST(EditBatchHeaders, TitlesUidsAndKinds) {
  staff::StaffProfile s = testing::staff_at(0x201000, 1);
  const std::uint64_t s_id = fields::find_field(fields::fm27_schema(), "s_id")->offset;
  EXPECT_FALSE(staff_edit_batch(s, false).uid);  // zero is no UID
  store_le(s.record.data() + s_id, std::uint32_t{2001});
  edit_history::EditBatch b = staff_edit_batch(s, false);
  EXPECT_EQ(b.uid, 2001u);
  EXPECT_EQ(b.kind, edit_history::EditTargetKind::Staff);
  EXPECT_EQ(b.entity, (person::EntityRef{0x201000, 1}));
  EXPECT_EQ(staff_edit_batch(s, true).kind, edit_history::EditTargetKind::Manager);
  // Either sign is enough for the Manager kind: the flag in the line above, or this block with the
  // flag false.
  s.human_manager_block = 832;
  EXPECT_EQ(staff_edit_batch(s, false).kind, edit_history::EditTargetKind::Manager);
  s.name.reset();
  EXPECT_EQ(staff_edit_batch(s, false).title, "Unknown staff member");
  // Three of the UID's four bytes remain, so the header must check the image's length before
  // reading and go without a UID.
  s.record.resize(s_id + 3);  // the UID no longer fits in the image
  EXPECT_FALSE(staff_edit_batch(s, false).uid);

  player::PlayerProfile p = testing::player_at(0x100000);
  p.name.reset();
  const std::uint64_t p_uid = fields::find_field(fields::fm27_schema(), "p_uid")->offset;
  store_le(p.record.data() + p_uid, std::uint32_t{1000});
  const edit_history::EditBatch pb = player_edit_batch(p);
  EXPECT_EQ(pb.title, "Unknown player");
  EXPECT_EQ(pb.uid, 1000u);
  EXPECT_EQ(pb.kind, edit_history::EditTargetKind::Player);
}

TEST(OpenMyClub, FindsTheClubByAddressOrSaysWhy) {
  Harness h;
  h.app.search_lists = testing::small_lists();
  h.app.manager_profile = testing::staff_at(0x250000);
  // The address of club row 1, which gives the request its title "Club 1" and index 1.
  h.app.manager_profile->club_address = 0x301000;
  open_my_club(h.app, h.store);
  const auto request = take_open_club_request(h.store);
  ASSERT_TRUE(request);
  EXPECT_EQ(*request, (OpenClubRequest{"Club 1", {0x301000, 1}}));
  EXPECT_FALSE(h.app.status_message);

  // Neither address belongs to a club row, as small_lists puts its two at 0x300000 and 0x301000.
  // The request taken above left the store empty, so one found here would come from this call.
  for (const std::uint64_t club : {std::uint64_t{0x999000}, std::uint64_t{0x10000}}) {
    h.app.manager_profile->club_address = club;
    open_my_club(h.app, h.store);
    EXPECT_FALSE(take_open_club_request(h.store));
    ASSERT_TRUE(h.app.status_message);
    EXPECT_EQ(h.app.status_message->text,
              "Não encontrei o clube do seu técnico na lista de clubes carregada.");
  }
}

}  // namespace
}  // namespace velquor::shell
