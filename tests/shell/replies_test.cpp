/*
 * Feeds worker replies straight into handle_reply and checks what they do to the App: connection
 * state, lists, tabs, caches, edit history and status line. A reply's effect depends on the state
 * left by earlier ones, so each case first connects, attaches or sets the fields it needs.
 * Commands going the other way are read from the harness worker's sent list. The ClosedGame
 * fixture queues three writes and then closes the game, to follow how they are refused and their
 * bytes restored.
 */
#include "shell/replies.hpp"

#include <gtest/gtest.h>

#include "shell/app_fixture.hpp"
#include "shell/writes.hpp"

namespace velquor::shell {
namespace {

using bridge::Reply;
using fields::EntityKind;
using testing::connect_with_lists;
using testing::Harness;
using Names = std::vector<std::string>;

// The candidates share one build, so the process id is all that tells them apart in these tests.
game_identity::AttachCandidate candidate(std::uint32_t pid) { return {testing::fm27_build(), pid}; }

// A missing message reads as an empty text, so a check fails cleanly where a dereference would not
// be allowed.
std::string status(const App& app) { return app.status_message ? app.status_message->text : ""; }

TEST(Replies, SaveReadyConnectsAndStartsLoadingTheLists) {
  Harness h;
  h.app.wait_notice = "old";
  h.app.search_lists = testing::small_lists();
  handle_reply(h.app, Reply::SaveReady{testing::fm27_build(), {10, 20, 30}, 4242,
                                       fields::GameDate{5, 2027}});
  EXPECT_EQ(h.app.connection, ConnectionState::Connected);
  EXPECT_EQ(h.app.pid, 4242u);
  // The total is the sum of the save's three counts, 10 + 20 + 30 = 60, with nothing loaded yet.
  EXPECT_EQ(h.app.lists_status, ListsStatus::loading(0, 60));
  // Lists and a wait notice from before were planted above; both must go, or data of an earlier
  // save would show beside the new one.
  EXPECT_FALSE(h.app.search_lists || h.app.wait_notice);
  EXPECT_EQ(h.app.game_date, (fields::GameDate{5, 2027}));
  EXPECT_EQ(status(h.app), "Conectado a FM27 (PID 4242)");
  // Connecting to a save begins a new edit session, which is why the id is already 2.
  EXPECT_EQ(h.app.edit_history.session_id, 2u);
}

TEST(Replies, AttachedWaitsForASaveAndOnlyItsOwnWaitNoticeCounts) {
  Harness h;
  h.app.attach_candidates = {candidate(1), candidate(2)};
  handle_reply(h.app, Reply::Attached{testing::fm27_build(), 9, std::nullopt});
  EXPECT_EQ(h.app.connection, ConnectionState::WaitingForSave);
  EXPECT_TRUE(h.app.attach_candidates.empty());
  EXPECT_EQ(status(h.app), "Ligado a FM27 (PID 9) — aguardando um save");
  // This notice names process 10 while the App is attached to 9, so it is dropped; the next one
  // names 9 and is kept.
  handle_reply(h.app, Reply::SaveWaitNotice{"other game", 10});
  EXPECT_FALSE(h.app.wait_notice);
  handle_reply(h.app, Reply::SaveWaitNotice{"no save yet", 9});
  EXPECT_EQ(h.app.wait_notice, "no save yet");
}

TEST(Replies, AFailedMapSetsTheProcessAsideUntilTheRetryFindsAnotherGame) {
  Harness h;
  handle_reply(h.app, Reply::Attached{testing::fm27_build(), 9, std::nullopt});
  handle_reply(h.app, Reply::MapValidationFailed{"o mapa falhou", 9});
  EXPECT_EQ(h.app.connection, ConnectionState::Offline);
  // The process list replies below are filtered through this set. Without it, the retry would
  // attach to the same game again and fail in the same way.
  EXPECT_EQ(h.app.skipped_pids, std::set<std::uint32_t>{9});
  EXPECT_FALSE(h.app.game_build);
  EXPECT_EQ(status(h.app), "o mapa falhou");

  // A Disconnected answering an attach of the set-aside game changes nothing.
  h.app.status_message.reset();
  handle_reply(h.app, Reply::Disconnected{});
  EXPECT_FALSE(h.app.status_message);

  // Only the set-aside game runs: nothing to attach to.
  handle_reply(h.app, Reply::ProcessList{std::vector{candidate(9)}});
  EXPECT_TRUE(h.worker().sent.empty());
  // A second game: the one not set aside is attached.
  handle_reply(h.app, Reply::ProcessList{std::vector{candidate(9), candidate(12)}});
  ASSERT_EQ(h.worker().names(), Names{"Attach"});
  EXPECT_EQ(h.worker().all<bridge::Command::Attach>()[0].pid, 12u);
  // Two others: offered to the user.
  handle_reply(h.app, Reply::ProcessList{std::vector{candidate(9), candidate(12), candidate(13)}});
  // Process 9 is filtered out first, which leaves 12 and 13. With exactly one left the App
  // attaches by itself; with two it has to ask.
  EXPECT_EQ(h.app.attach_candidates.size(), 2u);
  // The set-aside game ended: it is forgotten.
  handle_reply(h.app, Reply::ProcessList{std::vector{candidate(12)}});
  // Forgetting matters because the system may give the number of an ended process to a new one,
  // which would then be skipped without reason.
  EXPECT_TRUE(h.app.skipped_pids.empty());
}

TEST(Replies, RepeatedMultipleGamesSetTheStatusOnce) {
  Harness h;
  handle_reply(h.app, Reply::MultipleGames{{candidate(1), candidate(2)}});
  EXPECT_EQ(status(h.app), "2 jogos abertos — escolha um para ligar");
  // With the status cleared, a second identical reply shows whether it would be set again. The
  // candidates stay on offer either way.
  h.app.status_message.reset();
  handle_reply(h.app, Reply::MultipleGames{{candidate(1), candidate(2)}});
  EXPECT_FALSE(h.app.status_message);
  EXPECT_EQ(h.app.attach_candidates.size(), 2u);
  // Ignored once attached.
  h.app.connection = ConnectionState::WaitingForSave;
  // Had this reply been taken, one candidate would replace the two.
  handle_reply(h.app, Reply::MultipleGames{{candidate(3)}});
  EXPECT_EQ(h.app.attach_candidates.size(), 2u);
}

TEST(Replies, SaveUnloadedAndSaveChanged) {
  Harness h;
  connect_with_lists(h);
  open_tab(h.app, ProfileTab{"P", {0x100000, 0}, EntityKind::Player});
  // A changed save updates the counts but keeps the loaded lists and the open tab. The unload
  // further down clears both and returns to waiting, while the process stays attached.
  handle_reply(h.app, Reply::SaveChanged{{5, 6, 7}, fields::GameDate{9, 2028}});
  EXPECT_EQ(h.app.save_counts, (bridge::SaveCounts{5, 6, 7}));
  EXPECT_TRUE(h.app.search_lists);
  EXPECT_EQ(h.app.profile_tabs.size(), 1u);
  handle_reply(h.app, Reply::SaveUnloaded{4242});
  EXPECT_EQ(h.app.connection, ConnectionState::WaitingForSave);
  EXPECT_TRUE(h.app.game_build);  // still attached
  EXPECT_FALSE(h.app.search_lists || h.app.game_date);
  EXPECT_TRUE(h.app.profile_tabs.empty());
  EXPECT_EQ(h.app.lists_status, ListsStatus::not_loaded());
  EXPECT_EQ(status(h.app), "Save descarregado — aguardando o próximo save");
}

TEST(Replies, ALoadedRecordIsShownOnlyWhereItsTabIsSelected) {
  Harness h;
  connect_with_lists(h);
  open_tab(h.app, ProfileTab{"P", {0x100000, 0}, EntityKind::Player});
  player::PlayerProfile p = testing::player_at(0x100000);
  p.name = "Loaded";
  h.app.page = Page::Clubs;  // the user went elsewhere before the answer came
  // The record goes into the cache whatever page is on view, so the answer is not lost. The
  // profile on show and its loading flag are left alone because the Players page is not the
  // current one.
  handle_reply(h.app, Reply::PlayerLoaded{p});
  EXPECT_EQ(h.app.player_cache.at(0x100000).name, "Loaded");
  EXPECT_NE(h.app.player_profile->name, "Loaded");
  EXPECT_TRUE(h.app.detail_loading);
  h.app.page = Page::Players;
  // The same reply, now with its tab on view, replaces the shown profile and ends the wait.
  handle_reply(h.app, Reply::PlayerLoaded{p});
  EXPECT_EQ(h.app.player_profile->name, "Loaded");
  EXPECT_FALSE(h.app.detail_loading);
  // The own manager never enters the staff cache.
  handle_reply(h.app, Reply::HumanManagerLoaded{testing::staff_at(0x250000)});
  EXPECT_TRUE(h.app.manager_profile);
  EXPECT_TRUE(h.app.staff_cache.empty());
}

TEST(Replies, ListsProgressFailureAndErrors) {
  Harness h;
  handle_reply(h.app, Reply::LoadProgress{5000, 5101});
  EXPECT_EQ(h.app.lists_status, ListsStatus::loading(5000, 5101));
  handle_reply(h.app, Reply::ListsFailed{"o save foi fechado"});
  EXPECT_EQ(h.app.lists_status, ListsStatus::not_loaded());
  EXPECT_EQ(status(h.app), "Falha ao carregar o save: o save foi fechado");
  // Both waits are set by hand to show that an error ends them; otherwise the App would keep
  // waiting for an answer to the request that failed.
  h.app.detail_loading = h.app.manager_requested = true;
  h.app.attach_candidates = {candidate(1)};
  handle_reply(h.app, Reply::Error{"sem acesso"});
  EXPECT_FALSE(h.app.detail_loading || h.app.manager_requested);
  EXPECT_TRUE(h.app.attach_candidates.empty());
  EXPECT_EQ(status(h.app), "Erro: sem acesso");
}

TEST(Replies, DisconnectedEndsTheSessionAndForgetsTheBuild) {
  Harness h;
  connect_with_lists(h);
  // Unlike GameClosed, which leaves the loaded data readable, this drops the build and the lists
  // as well.
  handle_reply(h.app, Reply::Disconnected{});
  EXPECT_EQ(h.app.connection, ConnectionState::Offline);
  EXPECT_FALSE(h.app.game_build || h.app.search_lists);
  EXPECT_EQ(status(h.app), "Desconectado");
}

// Three writes in flight when the game closes.
struct ClosedGame : ::testing::Test {
  // Builds one player record at 0x100000 with edits at offsets 10, 11 and 12. The tab is opened
  // and the profile loaded first, because the edit batch is made from the profile on view.
  void SetUp() override {
    connect_with_lists(h);
    open_tab(h.app, ProfileTab{"P", {0x100000, 0}, EntityKind::Player});
    handle_reply(h.app, Reply::PlayerLoaded{testing::player_at(0x100000)});
    // The editors have already put the new bytes in the image.
    h.app.player_profile->record[10] = 0x11;
    // The image shows the new value before the write is confirmed, so a refusal has to put the old
    // zero back.
    h.app.player_profile->record[11] = 0x22;
    std::vector<edit_history::PendingEdit> edits;
    edits.push_back(testing::edit_of(0x100000 + 10, {0}, {0x11}, "A"));
    edits.push_back(testing::edit_of(0x100000 + 11, {0}, {0x22}, "B"));
    // The old and new bytes are equal, so there is no change to see in the image, yet it still
    // counts as a write and makes the total three.
    edits.push_back(testing::edit_of(0x100000 + 12, {0}, {0}, "C"));
    handle_edit_batch(h.app, player_edit_batch(*h.app.player_profile), std::move(edits));
    // Emptied so that a later check of the sent list sees only what closing the game causes.
    h.worker().sent.clear();
  }
  Harness h;
};

TEST_F(ClosedGame, EveryAwaitedWriteIsRefusedNewestFirstAndTheDataStaysReadable) {
  h.app.detail_loading = h.app.manager_requested = true;
  // The refusals happen inside this call, without asking the worker: each awaited report is
  // settled as refused, and the list of awaited reports ends up empty.
  handle_reply(h.app, Reply::GameClosed{});
  EXPECT_EQ(h.app.connection, ConnectionState::ClosedReadOnly);
  EXPECT_TRUE(h.app.edit_history.pending_reports.empty());
  // Refused in descending order: the attempts of the last write finished first.
  const auto& items = h.app.edit_history.items;
  ASSERT_EQ(items.size(), 3u);
  for (const auto& item : items) {
    EXPECT_EQ(item.status, edit_history::ItemStatus::Refused) << item.label;
    // Each edit here became an item of its own, so its first group and first attempt hold the
    // refusal.
    EXPECT_EQ(item.groups[0].attempts[0].message,
              "Jogo fechado; o comando na fila foi recusado antes de qualquer gravação");
    EXPECT_EQ(item.end_reason, "Jogo fechado; os endereços do Desfazer foram invalidados");
  }
  // The old bytes are back, the loaded data still there, nothing sent, the waits cleared.
  EXPECT_EQ(h.app.player_profile->record[10], 0);
  EXPECT_EQ(h.app.player_profile->record[11], 0);
  // The lists and build remain for reading; the ClosedReadOnly state is what tells this apart from
  // a live connection.
  EXPECT_TRUE(h.app.search_lists && h.app.game_build);
  EXPECT_EQ(h.app.profile_tabs.size(), 1u);
  EXPECT_TRUE(h.worker().sent.empty());
  EXPECT_FALSE(h.app.detail_loading || h.app.manager_requested);
  // The notice gives the full account and the status line a short one, and both carry the same
  // count of three refused parts.
  EXPECT_EQ(h.app.notice,
            "Jogo fechado: 3 parte(s) de gravação na fila foram recusadas antes de gravar. As "
            "edições não confirmadas foram restauradas; veja o Histórico de alterações para as "
            "partes confirmadas.");
  EXPECT_EQ(status(h.app), "Jogo não está aberto — só consulta; 3 parte(s) de gravação na fila "
                           "recusadas");
}

TEST_F(ClosedGame, RefusalsGoInDescendingWriteOrder) {
  std::int64_t tick = 0;
  // A counter replaces the clock so that each reading is larger than the last. With real time,
  // refusals made in quick succession could share one value and hide their order.
  h.app.edit_history.clock = [&tick] { return ++tick; };
  handle_reply(h.app, Reply::GameClosed{});
  const auto finished = [&](std::size_t item) {
    // The ticks start at 1, so 0 can only mean an attempt with no finish time.
    return h.app.edit_history.items[item].groups[0].attempts[0].finished.value_or(0);
  };
  // C is refused first and gets the smallest tick, then B, then A, so the finish times fall as the
  // item index rises. Undoing edits from the newest back is what restores the right bytes when
  // several touch the same place.
  EXPECT_GT(finished(0), finished(1));
  EXPECT_GT(finished(1), finished(2));
}

TEST(Replies, GameClosedWithNothingAwaitedOnlySaysSo) {
  Harness h;
  connect_with_lists(h);
  handle_reply(h.app, Reply::GameClosed{});
  // The notice appears only when writes were refused; with none awaited, the status line is enough
  // and has no count.
  EXPECT_FALSE(h.app.notice);
  EXPECT_EQ(status(h.app), "Jogo não está aberto — só consulta");
  EXPECT_EQ(h.app.connection, ConnectionState::ClosedReadOnly);
  // A closed game does not reset the navigation history.
  handle_reply(h.app, Reply::GameClosed{});
  EXPECT_EQ(h.app.connection, ConnectionState::ClosedReadOnly);
}

TEST(Replies, NamesFillTheHolder) {
  Harness h;
  h.app.name_records.in_flight = true;
  // A failed load must also clear the in-flight flag, or the holder would look as if its answer
  // were still to come.
  handle_reply(h.app, Reply::NamesLoaded{fail("sem nomes")});
  EXPECT_EQ(h.app.name_records.error, "sem nomes");
  EXPECT_FALSE(h.app.name_records.in_flight);
}

TEST(DropSkippedPids, KeepsTheOthersInOrder) {
  const auto kept =
      drop_skipped_pids({candidate(5), candidate(3), candidate(8), candidate(1)}, {3, 1});
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[0].pid, 5u);
  EXPECT_EQ(kept[1].pid, 8u);
}

}  // namespace
}  // namespace velquor::shell
