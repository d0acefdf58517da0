/*
 * Follows an edit through its whole life: an editor puts new bytes into the shown record, the
 * batch goes out as Write commands and into the history, and replies matched by write id settle
 * each one. Confirmed bytes also go into the cached profiles, while refused or unconfirmed edits
 * are put back in the shown record. Once the last awaited outcome is in, the shown record is read
 * again. Undo and the club policy action use the same write path, and while writes are awaited new
 * batches and policy preparations are turned away. The later tests cover which cached profiles a
 * write touches and how live addresses map to image offsets.
 */
#include "shell/writes.hpp"

#include <gtest/gtest.h>

#include "shell/app_fixture.hpp"
#include "shell/replies.hpp"

namespace velquor::shell {
namespace {

using bridge::Command;
using bridge::Reply;
using edit_history::PendingEdit;
using fields::EntityKind;
using testing::connect_with_lists;
using testing::edit_of;
using testing::Harness;
using Names = std::vector<std::string>;

constexpr std::uint64_t kPlayer = 0x100000;

// Connected, with player 0 open and loaded on the player page.
struct Editing : ::testing::Test {
  void SetUp() override {
    // The order matters: the tab is opened first, and the reply then fills player_profile, which
    // change() and send() dereference. Clearing the sent commands last keeps the loads made here
    // out of the tests' counts.
    connect_with_lists(h);
    open_tab(h.app, ProfileTab{"Player 0", {kPlayer, 0}, EntityKind::Player});
    handle_reply(h.app, Reply::PlayerLoaded{testing::player_at(kPlayer)});
    h.worker().sent.clear();
  }
  // An editor's change: the new bytes into the shown image, and its edit.
  PendingEdit change(std::size_t offset, std::uint8_t to, std::string label = "CA") {
    Bytes& record = h.app.player_profile->record;
    // The edit takes the old byte from the record, so it must be built before the new byte goes
    // in; otherwise the old and new bytes would be equal.
    PendingEdit e = edit_of(kPlayer + offset, {record[offset]}, {to}, std::move(label));
    record[offset] = to;
    return e;
  }
  void send(std::vector<PendingEdit> edits) {
    handle_edit_batch(h.app, player_edit_batch(*h.app.player_profile), std::move(edits));
  }
  std::vector<Command::Write> writes() { return h.worker().all<Command::Write>(); }
  std::uint8_t shown(std::size_t offset) { return h.app.player_profile->record[offset]; }

  Harness h;
};

TEST_F(Editing, ABatchThatCannotBeSentPutsTheOldestBytesBack) {
  h.app.connection = ConnectionState::WaitingForSave;
  std::vector<PendingEdit> edits;
  edits.push_back(change(20, 7));
  edits.push_back(change(20, 9));  // the same byte again
  edits.push_back(change(21, 5));
  send(std::move(edits));
  // Byte 20 went from 0 to 7 to 9, so its two edits hold the old bytes 0 and 7. Putting them back
  // in the order they were made would end at 7; the oldest has to win to give 0.
  EXPECT_EQ(shown(20), 0);
  EXPECT_EQ(shown(21), 0);
  EXPECT_TRUE(h.worker().sent.empty());
  EXPECT_TRUE(h.app.edit_history.items.empty());
  EXPECT_EQ(h.app.notice, std::string(kBatchNotSent));
}

TEST_F(Editing, ABatchWithoutARecordOrWhileWritesAwaitIsRefusedToo) {
  std::vector<PendingEdit> first;
  first.push_back(change(20, 7));
  send(std::move(first));
  ASSERT_EQ(writes().size(), 1u);
  std::vector<PendingEdit> second;
  second.push_back(change(21, 3));
  send(std::move(second));  // the first write is still awaited
  EXPECT_EQ(writes().size(), 1u);
  EXPECT_EQ(shown(21), 0);
  EXPECT_EQ(shown(20), 7);  // the edit in flight keeps its new value
  std::vector<PendingEdit> third;
  third.push_back(change(22, 3));
  // With no batch there is no record to edit, yet the byte already put into the shown image must
  // still go back.
  handle_edit_batch(h.app, std::nullopt, std::move(third));
  EXPECT_EQ(shown(22), 0);
}

// The two date parts have equal groups but another edit stands between them. They still join into
// one action, placed where its first part stood, with the group's label on the action and each
// edit's own label on its part.
TEST_F(Editing, EqualGroupsFormOneActionAndUndescribedEditsShowTheirBytes) {
  const edit_history::ActionGroup date{"date:1:2", "Nascimento", "1/1/2000", "2/1/2001"};
  std::vector<PendingEdit> edits;
  edits.push_back(change(30, 2, "Dia"));
  edits.back().change->group = date;
  edits.push_back(change(40, 1));
  // Without a change description, the history falls back to the bytes in hex: 0 becomes "00" and 1
  // becomes "01".
  edits.back().change.reset();
  edits.push_back(change(31, 1, "Ano"));
  edits.back().change->group = date;
  send(std::move(edits));
  const auto& items = h.app.edit_history.items;
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].label, "Nascimento");
  ASSERT_EQ(items[0].groups.size(), 2u);
  EXPECT_EQ(items[0].groups[1].label, "Ano");
  EXPECT_EQ(items[1].label, "CA: a → b");
  EXPECT_EQ(items[1].before, "Raw bytes: 00");
  EXPECT_EQ(items[1].after, "Raw bytes: 01");
  // Writes go out in action order: the date's two parts, then the other edit.
  const auto w = writes();
  ASSERT_EQ(w.size(), 3u);
  EXPECT_EQ(w[0].write.address, kPlayer + 30);
  EXPECT_EQ(w[1].write.address, kPlayer + 31);
  EXPECT_EQ(w[2].write.address, kPlayer + 40);
}

TEST_F(Editing, TheShownRecordIsReadAgainOnceAfterTheLastOutcome) {
  std::vector<PendingEdit> edits;
  edits.push_back(change(20, 1));
  edits.push_back(change(21, 2));
  edits.push_back(change(22, 3));
  send(std::move(edits));
  const auto w = writes();
  ASSERT_EQ(w.size(), 3u);
  // Ids run on by one in sending order, so the third is the first plus 2.
  EXPECT_EQ(w[0].write.write_id + 2, w[2].write.write_id);
  h.worker().sent.clear();
  // Two of the three outcomes cause no command, since a read now would come while a write is still
  // awaited. The third triggers a single load.
  handle_reply(h.app, Reply::PolicyWriteResult{w[0].write.write_id, std::nullopt});
  handle_reply(h.app, Reply::PolicyWriteResult{w[1].write.write_id, std::nullopt});
  EXPECT_TRUE(h.worker().sent.empty());
  handle_reply(h.app, Reply::PolicyWriteResult{w[2].write.write_id, std::nullopt});
  EXPECT_EQ(h.worker().names(), Names{"LoadPlayer"});
  EXPECT_TRUE(h.app.detail_loading);
  EXPECT_FALSE(h.app.notice);
  ASSERT_TRUE(h.app.status_message);
  // The title shows the address in decimal: 0x100000 is 1048576.
  EXPECT_EQ(h.app.status_message->text, "Aplicada: Player at 1048576 — CA");
  // The cache took the confirmed bytes too.
  EXPECT_EQ(h.app.player_cache.at(kPlayer).record[22], 3);
  // An outcome nobody awaits changes nothing.
  h.worker().sent.clear();
  // This id was settled by its confirmation above, so a later failure for it must neither reload
  // anything nor raise a notice.
  handle_reply(h.app, Reply::WriteResult{w[2].write.write_id, "late", false});
  EXPECT_TRUE(h.worker().sent.empty());
  EXPECT_FALSE(h.app.notice);
}

TEST_F(Editing, OutcomeNoticesAndTheBytesTheyLeave) {
  struct Case {
    const char* what;
    Reply reply;
    std::uint8_t shown_after;
    std::optional<std::string> notice;
  };
  // The flag in WriteResult separates a write refused before anything was tried (false) from one
  // that may already have changed memory (true). Both put the shown byte back to 0, but the
  // notices must differ. The ids here are placeholders, filled in once the write has been sent.
  std::vector<Case> cases;
  cases.push_back({"confirmed with a note", Reply::PolicyWriteResult{0, "nota"}, 9, "nota"});
  cases.push_back({"refused", Reply::WriteResult{0, "Os bytes mudaram", false}, 0,
                   "Alteração recusada antes de gravar: Os bytes mudaram. Nenhuma gravação foi "
                   "tentada nesta parte. Veja o Histórico de alterações para as outras partes "
                   "concluídas."});
  cases.push_back({"not confirmed", Reply::WriteResult{0, "falhou", true}, 0,
                   "Alteração não confirmada: falhou. A memória pode já ter mudado. Confira a "
                   "releitura antes de tentar de novo; só as alterações confirmadas podem ser "
                   "desfeitas."});
  for (Case& c : cases) {
    h.app.notice.reset();
    std::vector<PendingEdit> edits;
    edits.push_back(change(50, 9));
    send(std::move(edits));
    const write_tracker::WriteId id = writes().back().write.write_id;
    // The reply is a variant and its real id is known only now. The requires check lets the lambda
    // compile for alternatives that have no write_id and leaves those alone.
    std::visit([id](auto& r) {
      if constexpr (requires { r.write_id; }) r.write_id = id;
    }, c.reply.value);
    handle_reply(h.app, std::move(c.reply));
    EXPECT_EQ(shown(50), c.shown_after) << c.what;
    EXPECT_EQ(h.app.notice, c.notice) << c.what;
    // The confirmed case leaves 9 in both the shown record and the cache; both are set back so
    // that the next case starts from 0 again.
    h.app.player_profile->record[50] = 0;
    h.app.player_cache.at(kPlayer).record[50] = 0;
  }
}

TEST_F(Editing, UndoSendsTheSwappedBytesAndItsOutcomesTouchTheCopiesOnlyWhenConfirmed) {
  std::vector<PendingEdit> edits;
  edits.push_back(change(60, 4));
  send(std::move(edits));
  // The edit is confirmed first, because only confirmed changes can be undone.
  handle_reply(h.app, Reply::PolicyWriteResult{writes().back().write.write_id, std::nullopt});
  h.worker().sent.clear();

  handle_undo(h.app, true);  // not in a frame that also made edits
  EXPECT_TRUE(h.worker().sent.empty());
  handle_undo(h.app, false);
  auto undo = writes();
  ASSERT_EQ(undo.size(), 1u);
  // An undo is an ordinary write with the two sides swapped: the edit was 0 to 4, so it expects 4
  // in memory and writes 0.
  EXPECT_EQ(undo[0].write.expected, Bytes{4});
  EXPECT_EQ(undo[0].write.data, Bytes{0});

  // A refused undo: the notice says so and the value stays.
  handle_reply(h.app, Reply::WriteResult{undo[0].write.write_id, "mudou", false});
  ASSERT_TRUE(h.app.notice);
  // Searching backwards from position 0 can match only at the start, so this tests the notice's
  // beginning and leaves the rest open.
  EXPECT_EQ(h.app.notice->rfind("Desfazer recusada antes de gravar: mudou.", 0), 0u);
  EXPECT_EQ(shown(60), 4);

  // Not confirmed: still nothing changes locally.
  h.worker().sent.clear();
  // The refused undo did not use up the action, so it can be sent again.
  handle_undo(h.app, false);
  undo = writes();
  ASSERT_EQ(undo.size(), 1u);
  handle_reply(h.app, Reply::WriteResult{undo[0].write.write_id, "falhou", true});
  EXPECT_EQ(shown(60), 4);
  EXPECT_EQ(h.app.player_cache.at(kPlayer).record[60], 4);
}

TEST_F(Editing, UndoWithNothingToUndoDoesNothing) {
  // An empty history is not an error: no command goes out and no notice appears.
  handle_undo(h.app, false);
  EXPECT_TRUE(h.worker().sent.empty());
  EXPECT_FALSE(h.app.notice);
}

TEST_F(Editing, AConfirmedWriteAtAnAbsenceReloadsThePlayersThatShowIt) {
  player::PlayerProfile other = testing::player_at(0x105000, 5);
  other.absences = player::DetailList<player::AbsenceEntry>::of(
      std::vector{player::AbsenceEntry{0x700000, {}, 0x700010, 3, 1}});
  h.app.player_cache.emplace(other.address, other);
  h.app.player_profile->absences = other.absences;  // the shown player has the same absence
  h.app.player_profile->address = kPlayer;
  std::vector<PendingEdit> edits;
  // The days are two bytes, low byte first, so {3, 0} is the 3 held in the entry. The address lies
  // outside any player record, and the players showing it are found through their entries.
  edits.push_back(edit_of(0x700010, {3, 0}, {0, 0}, "Dias"));
  send(std::move(edits));
  h.worker().sent.clear();
  handle_reply(h.app, Reply::PolicyWriteResult{1, std::nullopt});
  // The other player is read again; the shown one by the final reload only.
  const auto loads = h.worker().all<Command::LoadPlayer>();
  // The other player's load goes out first, while the outcome is applied, and the final reload
  // follows. The shown player has the same absence but is not loaded twice.
  ASSERT_EQ(loads.size(), 2u);
  EXPECT_EQ(loads[0].entity, (person::EntityRef{0x105000, 5}));
  EXPECT_EQ(loads[1].entity, (person::EntityRef{kPlayer, 0}));
  // The cached entry takes the new value straight away, before any reply to the load.
  EXPECT_EQ(h.app.player_cache.at(0x105000).absences.entries[0].days, 0);
}

// Before the last outcome no final reload follows, so the shown player is read again with the
// others that show the field.
TEST_F(Editing, WhileWritesAwaitTheShownPlayerWithTheFieldIsReadAgainAtOnce) {
  h.app.player_profile->absences = player::DetailList<player::AbsenceEntry>::of(
      std::vector{player::AbsenceEntry{0x700000, {}, 0x700010, 3, 1}});
  std::vector<PendingEdit> edits;
  edits.push_back(edit_of(0x700010, {3, 0}, {0, 0}, "Dias"));
  edits.push_back(change(20, 1));
  send(std::move(edits));
  const auto w = writes();
  ASSERT_EQ(w.size(), 2u);
  h.worker().sent.clear();
  handle_reply(h.app, Reply::PolicyWriteResult{w[0].write.write_id, std::nullopt});
  const auto loads = h.worker().all<Command::LoadPlayer>();
  ASSERT_EQ(loads.size(), 1u);
  EXPECT_EQ(loads[0].entity, (person::EntityRef{kPlayer, 0}));
  // This early read does not mark the details as loading; the final reload after the second
  // outcome does.
  EXPECT_FALSE(h.app.detail_loading);
  h.worker().sent.clear();
  handle_reply(h.app, Reply::PolicyWriteResult{w[1].write.write_id, std::nullopt});
  EXPECT_EQ(h.worker().names(), Names{"LoadPlayer"});
  EXPECT_TRUE(h.app.detail_loading);
}

TEST(ProfilesToReload, MatchesTheFieldAddressAndLengthOnce) {
  std::map<std::uint64_t, player::PlayerProfile> cache;
  player::PlayerProfile a = testing::player_at(0x200000, 2);
  a.injuries = player::DetailList<player::InjuryEntry>::of(
      std::vector{player::InjuryEntry{"x", 0x800000, {}, 0x800020, 5, 1}});
  a.bonuses = player::DetailList<player::ContractBonusEntry>::of(
      std::vector{player::ContractBonusEntry{0x900000, 0x900008, 100, 0, 1}});
  player::PlayerProfile b = testing::player_at(0x100000, 1);
  b.injuries = a.injuries;
  cache.emplace(a.address, a);
  cache.emplace(b.address, b);
  // Player a is both cached and shown but must come back once. Player b was added to the cache
  // second, yet its lower address puts it first.
  const std::vector<person::EntityRef> both = profiles_to_reload(cache, a, 0x800020, 4);
  ASSERT_EQ(both.size(), 2u);
  EXPECT_EQ(both[0], (person::EntityRef{0x100000, 1}));  // by address, each once
  EXPECT_EQ(both[1], (person::EntityRef{0x200000, 2}));
  // The injury's field is matched at length 4 above, so the same address with length 2 is no
  // match.
  EXPECT_TRUE(profiles_to_reload(cache, std::nullopt, 0x800020, 2).empty());
  EXPECT_EQ(profiles_to_reload(cache, std::nullopt, 0x900008, 4).size(), 1u);
  // One byte past the start of the bonus field is no match either, although the ranges overlap.
  EXPECT_TRUE(profiles_to_reload(cache, std::nullopt, 0x900009, 4).empty());
}

TEST(PatchCachedProfiles, OnlyWholeRangesInsideACopyAndThePlayerCoachCutOut) {
  Harness h;
  // In memory a player-coach has c extra bytes at offset f, which the cached image leaves out.
  // Offsets below f stay as they are, those from f up to f + c have no place in the image, and
  // later ones move down by c. With f = 648 and c = 248, live offset 896 lands at 648, and 653
  // lands nowhere.
  const std::uint64_t f = fields::fm27_schema().player_coach_insert_offset;  // 648
  const std::uint64_t c = 248;
  player::PlayerProfile coach = testing::player_at(0x400000);
  coach.player_coach_extra = c;
  player::PlayerProfile plain = testing::player_at(0x500000);
  h.app.player_cache.emplace(coach.address, coach);
  h.app.player_cache.emplace(plain.address, plain);
  const auto apply = [&](std::uint64_t address, Bytes bytes) {
    write_tracker::MemoryWrite w;
    w.address = address;
    w.old_bytes = Bytes(bytes.size(), 0);
    w.new_bytes = std::move(bytes);
    patch_cached_profiles(h.app, w, false, true);
  };
  apply(0x400000 + 10, {1, 2});                // before the block: in place
  apply(0x400000 + f + c, {3});                // right after the block: at the insert offset
  apply(0x400000 + f + 5, {4});                // inside the block: nowhere
  // The plain image is 992 bytes long: a two-byte write at 990 ends exactly at 992 and fits, while
  // one at 991 would end at 993 and must be dropped whole, not cut short.
  apply(0x500000 + 990, {7, 8});               // ends at its last byte
  apply(0x500000 + 991, {5, 6});               // ends one byte past the plain image
  // Adding the length 2 to this address wraps round to 1 in 64 bits, so an end worked out by plain
  // addition would look small.
  apply(0xFFFFFFFFFFFFFFFF, {9, 9});           // an address whose end overflows
  const Bytes& coach_image = h.app.player_cache.at(0x400000).record;
  EXPECT_EQ(coach_image[10], 1);
  EXPECT_EQ(coach_image[11], 2);
  EXPECT_EQ(coach_image[f], 3);
  // No other write here uses the value 4, so counting it over the whole image shows that the write
  // inside the block did not land at some shifted offset.
  EXPECT_EQ(std::count(coach_image.begin(), coach_image.end(), 4), 0);
  const Bytes& plain_image = h.app.player_cache.at(0x500000).record;
  EXPECT_EQ(plain_image[990], 7);
  EXPECT_EQ(plain_image[991], 8);
}

TEST(PatchCachedProfiles, AHumanManagersMovedFieldsLieOneBlockFurther) {
  Harness h;
  const std::uint64_t block = fields::fm27_schema().human_manager_block_size;
  // For a human manager some fields sit one block further on in memory while the image keeps them
  // at their plain offsets. A write at block + 0x10C therefore changes image byte 0x10C, and one
  // at 0x20 is not shifted.
  h.app.manager_profile = testing::staff_at(0x600000);
  h.app.manager_profile->human_manager_block = block;
  club::ClubProfile club = testing::club_at(0x610000);
  // The club's sub-record has its own address and its own buffer, so a write there is measured
  // from info_address: 0x620003 is byte 3 of info.
  club.info_address = 0x620000;
  club.info = Bytes(16, 0);
  h.app.club_profile = club;
  const auto apply = [&](std::uint64_t address, std::uint8_t value) {
    write_tracker::MemoryWrite w{"", {0}, {value}, std::nullopt, {}, address};
    patch_cached_profiles(h.app, w, false, true);
  };
  apply(0x600000 + block + 0x10C, 1);  // a moved field: at its plain offset in the image
  apply(0x600000 + 0x20, 2);           // an ordinary field
  apply(0x620000 + 3, 3);              // a club's sub-record
  EXPECT_EQ(h.app.manager_profile->record[0x10C], 1);
  EXPECT_EQ(h.app.manager_profile->record[0x20], 2);
  EXPECT_EQ((*h.app.club_profile->info)[3], 3);
}

TEST(PolicyAction, AnApplyWithoutABuildIsRefusedAndWithoutListsTitledByUid) {
  Harness h;
  connect_with_lists(h, testing::small_lists(0, 0, 0));
  club_policy::PolicyGuard guard;
  guard.club = club_policy::ClubIdentity{0x310000, 4, 77};
  write_tracker::MemoryWrite write{"teste", {4}, {0}, guard, {}, 0x310100};

  PolicyApply apply{write};
  h.app.game_build.reset();
  // Without a known build the apply is refused up front, and the reason appears both as the notice
  // and in the policy panel, where it follows a sentence saying that no write was tried.
  handle_policy_action(h.app, apply, false);
  EXPECT_EQ(h.app.notice, std::string(kPolicyApplyRefused));
  EXPECT_EQ(h.app.policy_panel.message,
            "Recusado antes de gravar; nenhuma gravação na memória foi tentada. " +
                std::string(kPolicyApplyRefused));
  EXPECT_TRUE(h.worker().sent.empty());

  h.app.game_build = testing::fm27_build();
  handle_policy_action(h.app, PolicyApply{write}, true);  // a frame with field edits
  EXPECT_TRUE(h.worker().sent.empty());
  handle_policy_action(h.app, PolicyApply{write}, false);
  ASSERT_EQ(h.worker().names(), Names{"Write"});
  ASSERT_EQ(h.app.edit_history.items.size(), 1u);
  // The lists are empty, so there is no club row to take a name from, and the title falls back to
  // the UID in the guard.
  EXPECT_EQ(h.app.edit_history.items[0].title, "UID do clube 77");
  EXPECT_EQ(h.app.edit_history.items[0].label, "Política de ofertas Meio Período");
  EXPECT_EQ(h.app.edit_history.items[0].kind, edit_history::EditTargetKind::Club);

  h.worker().sent.clear();
  // Clearing the sent list does not settle the write: no reply has come for it, so it is still
  // awaited and the prepare step sends nothing.
  handle_policy_action(h.app, PolicyPrepare{3, guard.club}, false);  // a write is awaited
  EXPECT_TRUE(h.worker().sent.empty());
}

}  // namespace
}  // namespace velquor::shell
