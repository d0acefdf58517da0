// The edit history's state machine: identifiers, the outcome of each write, the status and note
// derived for its item, undo and its refusals, and the end of an edit session.

#include "edit_history/edit_history.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "edit_history/history_fixture.hpp"

namespace velquor::edit_history {
namespace {

using namespace testing;

// The note expected once every write has settled and no confirmed part is left to undo, whether
// the apply was refused or its undo succeeded.
constexpr const char* kNoneLeft = "Nenhuma alteração confirmada restante para desfazer";
// Expected instead of kNoneLeft when some apply may have been written and no confirmed part is
// left to undo.
constexpr const char* kUncertain =
    "As partes não confirmadas exigem conferência; não podem ser desfeitas automaticamente";
// Ends with the reason the Op::End step passes to end_session; the two texts have to change
// together.
constexpr const char* kEnded = "Sessão encerrada: Conexão perdida";

enum class Op { Confirm, Refuse, Unknown, Undo, End };

struct Step {
  Op op;
  // Identifiers start at 1, so the default 0 names no write. Undo and End steps never read it.
  WriteId id = 0;                     // the write whose outcome arrives
  std::vector<std::uint64_t> undo = {};  // for Undo: the groups sent, in sending order
};

// Identifiers in the steps follow from `writes`: the apply takes 1 to `writes`, and each undo
// takes the next ones in sending order. With two writes, a first undo of one group is therefore
// write 3.
struct Scenario {
  const char* name;
  std::size_t writes;  // of the one action recorded
  std::vector<Step> steps;
  ItemStatus status;
  std::optional<std::string> note;
  bool undoable;
  // In the form attempt_codes gives: "C,R|C" is a first group confirmed and then refused, beside a
  // second group confirmed once.
  const char* attempts;
};

Step confirm(WriteId id) { return {Op::Confirm, id}; }
Step refuse(WriteId id) { return {Op::Refuse, id}; }
Step unknown(WriteId id) { return {Op::Unknown, id}; }
Step undo(std::vector<std::uint64_t> groups) { return {Op::Undo, 0, std::move(groups)}; }
Step end() { return {Op::End}; }

// Turns a success into a text that matches no refusal, so an undo that should have been refused
// fails a plain comparison instead of reading error() from a result that has none.
std::string refusal_of(const Result<std::vector<write_tracker::SubmittedWrite>>& result) {
  return result.has_value() ? std::string("(sent writes)") : result.error();
}

TEST(EditHistory, ScenariosOfOneAction) {
  using S = ItemStatus;
  // In "the refused part undone later", writes 1 to 3 apply groups 0 to 2. The undo sends groups
  // 2, 1, 0 as writes 4, 5, 6, so refusing 5 leaves only group 1 to undo. The next undo sends just
  // that group as write 7, giving "C,C|C,R,C|C,C". An uncertain apply cannot be undone, while an
  // uncertain undo leaves its group undoable.
  const Scenario scenarios[] = {
      {"confirmed", 1, {confirm(1)}, S::Applied, std::nullopt, true, "C"},
      {"refused", 1, {refuse(1)}, S::Refused, kNoneLeft, false, "R"},
      {"may have written", 1, {unknown(1)}, S::Unconfirmed, kUncertain, false, "U"},
      {"partly written", 2, {confirm(1), refuse(2)}, S::PartlyApplied, std::nullopt, true, "C|R"},
      {"one write still awaited", 2, {confirm(1)}, S::Applying, std::nullopt, false, "C|A"},
      {"undo in flight", 1, {confirm(1), undo({0})}, S::Undoing, std::nullopt, false, "C,A"},
      {"undone", 1, {confirm(1), undo({0}), confirm(2)}, S::Undone, kNoneLeft, false, "C,C"},
      {"undo refused", 1, {confirm(1), undo({0}), refuse(2)}, S::UndoRefused, std::nullopt, true,
       "C,R"},
      {"undo refused, then tried again", 1,
       {confirm(1), undo({0}), refuse(2), undo({0}), confirm(3)}, S::Undone, kNoneLeft, false,
       "C,R,C"},
      {"undo may have written", 1, {confirm(1), undo({0}), unknown(2)}, S::UndoUnconfirmed,
       std::nullopt, true, "C,U"},
      {"partly written, then undone", 2, {confirm(1), refuse(2), undo({0}), confirm(3)}, S::Undone,
       kNoneLeft, false, "C,C|R"},
      {"three writes undone last first, one undo refused", 3,
       {confirm(1), confirm(2), confirm(3), undo({2, 1, 0}), confirm(4), refuse(5), confirm(6)},
       S::PartlyUndone, std::nullopt, true, "C,C|C,R|C,C"},
      {"the refused part undone later", 3,
       {confirm(1), confirm(2), confirm(3), undo({2, 1, 0}), confirm(4), refuse(5), confirm(6),
        undo({1}), confirm(7)},
       S::Undone, kNoneLeft, false, "C,C|C,R,C|C,C"},
      {"confirmed and uncertain parts, the confirmed one undone", 2,
       {confirm(1), unknown(2), undo({0}), confirm(3)}, S::Unconfirmed, kUncertain, false,
       "C,C|U"},
      {"session ended during the apply", 1, {end()}, S::Unconfirmed, kEnded, false, "I"},
      {"session ended during the undo", 1, {confirm(1), undo({0}), end()}, S::UndoUnconfirmed,
       kEnded, false, "C,I"},
      {"session ended after a confirmed apply", 1, {confirm(1), end()}, S::Applied, kEnded, false,
       "C"},
  };
  for (const Scenario& s : scenarios) {
    SCOPED_TRACE(s.name);
    // The history's clock reads this variable through a pointer, so it must outlive the history
    // and each change to it is seen at once.
    WallTime now = 1000;
    EditHistory history = history_with_clock(&now);
    record_batch(history, player_batch(), {action_of(1, s.writes)});
    for (const Step& step : s.steps) {
      // Time moves before each step, so the check of `updated` after the loop shows that the last
      // step stamped the item. With three steps that is 1030, while `created` stays 1000.
      now += 10;
      switch (step.op) {
        case Op::Confirm:
          ASSERT_TRUE(report_outcome(history, step.id, true, std::nullopt, false));
          break;
        case Op::Refuse:
          ASSERT_TRUE(report_outcome(history, step.id, false, "Memória mudou", false));
          break;
        case Op::Unknown:
          // Refuse and Unknown both pass false for confirmed; only the last argument, true here,
          // says that the write may still have reached memory.
          ASSERT_TRUE(report_outcome(history, step.id, false, "Short write", true));
          break;
        case Op::Undo: {
          const auto sent = undo_last(history);
          ASSERT_TRUE(sent.has_value()) << sent.error();
          std::vector<std::uint64_t> expected;
          // Addresses identify the groups, and comparing whole vectors checks their order as well:
          // undo({2, 1, 0}) has to send the last write first.
          for (std::uint64_t g : step.undo) expected.push_back(address_of(1, g));
          EXPECT_EQ(addresses_of(*sent), expected);
          break;
        }
        case Op::End:
          end_session(history, "Conexão perdida");
          break;
      }
      // Checked after each step, not just at the end, so the trace points at the first scenario
      // where a pending report and its tracked write part ways.
      EXPECT_TRUE(maps_in_step(history));
    }
    ASSERT_EQ(history.items.size(), 1u);
    const HistoryItem& item = history.items[0];
    EXPECT_EQ(item.status, s.status);
    EXPECT_EQ(item.note, s.note);
    EXPECT_EQ(attempt_codes(item), s.attempts);
    // The count and the pointer below answer the same question by two routes and have to agree.
    EXPECT_EQ(undoable_item_count(history), s.undoable ? 1u : 0u);
    EXPECT_EQ(newest_undoable_item(history) != nullptr, s.undoable);
    EXPECT_EQ(item.updated, now);
    EXPECT_EQ(item.created, 1000);
  }
}

// The second action has no writes, so it gets neither an item nor an identifier. The action built
// with number 3 therefore becomes action 2, yet its label and address still carry the 3 it was
// built with.
TEST(EditHistory, IdentifiersStartAtOneAndAnEmptyActionTakesNone) {
  WallTime now = 5000;
  EditHistory history = history_with_clock(&now);
  const auto sent = record_batch(history, player_batch(),
                                 {action_of(1, 2), action_of(2, 0), action_of(3, 1)});
  ASSERT_EQ(history.items.size(), 2u);
  EXPECT_EQ(history.items[0].action_id, 1u);
  EXPECT_EQ(history.items[1].action_id, 2u);
  ASSERT_EQ(sent.size(), 3u);
  // Write identifiers run on across the actions of a batch: 1 and 2 for the first, 3 for the last.
  for (std::size_t i = 0; i < sent.size(); ++i) EXPECT_EQ(sent[i].write_id, i + 1);
  EXPECT_EQ(addresses_of(sent),
            (std::vector<std::uint64_t>{address_of(1, 0), address_of(1, 1), address_of(3, 0)}));
  // Group 1 of action 1 goes from 1 to 1 + 1 + 1 = 3. The bytes expected in memory are the old
  // ones and the data is the new.
  EXPECT_EQ(sent[1].expected, Bytes{1});
  EXPECT_EQ(sent[1].data, Bytes{3});

  const HistoryItem& item = history.items[1];
  EXPECT_EQ(item.title, "Zé Ninguém");
  EXPECT_EQ(item.uid, 12345u);
  // The parentheses keep the comma inside the braces from splitting the macro's arguments.
  EXPECT_EQ(item.entity, (person::EntityRef{0x30000000, 7}));
  EXPECT_EQ(item.label, "Ação 3");
  EXPECT_EQ(item.session_id, 1u);
  EXPECT_EQ(item.status, ItemStatus::Applying);
  EXPECT_EQ(item.created, 5000);
  ASSERT_EQ(item.groups.size(), 1u);
  EXPECT_EQ(item.groups[0].label, "Campo 0");
  EXPECT_EQ(item.groups[0].before, "3");
  EXPECT_EQ(item.groups[0].after, "4");
  EXPECT_EQ(item.groups[0].address, address_of(3, 0));

  // Both numberings continue in a later batch rather than starting again.
  const auto more = record_batch(history, player_batch(), {action_of(4, 1)});
  ASSERT_EQ(more.size(), 1u);
  EXPECT_EQ(more[0].write_id, 4u);
  EXPECT_EQ(history.items.back().action_id, 3u);
}

TEST(EditHistory, AnUndoSwapsTheBytesOfTheApply) {
  EditHistory history = edit_history_new();
  EditAction action = action_of(1, 1);
  // Only the bytes of the write are replaced; the change texts keep the builder's values. What is
  // sent must therefore come from the bytes and not from the description.
  action.writes[0].write.old_bytes = {4};
  action.writes[0].write.new_bytes = {0};
  const auto applied = record_batch(history, player_batch(), {action});
  ASSERT_EQ(applied.size(), 1u);
  EXPECT_EQ(applied[0].expected, Bytes{4});
  EXPECT_EQ(applied[0].data, Bytes{0});
  ASSERT_TRUE(report_outcome(history, 1, true, std::nullopt, false));
  const auto undone = undo_last(history);
  ASSERT_TRUE(undone.has_value());
  ASSERT_EQ(undone->size(), 1u);
  // The undo expects to find what the apply wrote, 0, and puts back the old 4. It takes its
  // identifier from the same sequence as the applies.
  EXPECT_EQ((*undone)[0].expected, Bytes{0});
  EXPECT_EQ((*undone)[0].data, Bytes{4});
  EXPECT_EQ((*undone)[0].write_id, 2u);
}

TEST(EditHistory, AnOutcomeGivesBackTheWriteAndWhetherItsActionSettled) {
  WallTime now = 100;
  EditHistory history = history_with_clock(&now);
  // Kept so that the writes handed back by the outcomes can be compared with the originals.
  const EditAction action = action_of(1, 2);
  record_batch(history, player_batch(), {action});

  now = 150;
  // The outcomes arrive in reverse order: write 2 is matched by its identifier, and the action
  // stays unsettled because write 1 is still awaited.
  const auto second = report_outcome(history, 2, true, "gravado", false);
  ASSERT_TRUE(second.has_value());
  EXPECT_EQ(second->write, action.writes[1].write);
  EXPECT_EQ(second->action_id, 1u);
  EXPECT_FALSE(second->was_undo);
  EXPECT_TRUE(second->confirmed);
  EXPECT_FALSE(second->action_settled);
  const HistoryAttempt& attempt = history.items[0].groups[1].attempts[0];
  EXPECT_EQ(attempt.message, "gravado");
  EXPECT_EQ(attempt.finished, 150);
  EXPECT_EQ(attempt.started, 100);

  const auto first = report_outcome(history, 1, false, "Memória mudou", false);
  ASSERT_TRUE(first.has_value());
  EXPECT_FALSE(first->confirmed);
  // Settled means that nothing is awaited any more, not that everything was written: this last
  // outcome is a refusal.
  EXPECT_TRUE(first->action_settled);

  // A second outcome for the same write, or one never sent, changes nothing.
  EXPECT_FALSE(report_outcome(history, 1, true, std::nullopt, false));
  EXPECT_FALSE(report_outcome(history, 99, true, std::nullopt, false));
  // Group 0 was refused and group 1 confirmed. Had the repeated outcome for write 1 been accepted,
  // the item would no longer be partly applied.
  EXPECT_EQ(history.items[0].status, ItemStatus::PartlyApplied);

  ASSERT_TRUE(undo_last(history).has_value());
  const auto undone = report_outcome(history, 3, true, std::nullopt, false);
  ASSERT_TRUE(undone.has_value());
  EXPECT_TRUE(undone->was_undo);
  // Write 3 undoes group 1, the only confirmed one. What comes back is the write as first
  // recorded, with its bytes not swapped, and was_undo tells the direction.
  EXPECT_EQ(undone->write, action.writes[1].write);
}

TEST(EditHistory, UndoIsRefusedWhileWritesAwaitOrNothingIsUndoable) {
  constexpr const char* kAwaiting = "Aguardando a confirmação das gravações";
  constexpr const char* kNothing = "Nenhuma alteração confirmada para desfazer nesta sessão";
  EditHistory history = edit_history_new();
  EXPECT_EQ(undo_block_reason(history), kNothing);
  EXPECT_EQ(refusal_of(undo_last(history)), kNothing);

  record_batch(history, player_batch(), {action_of(1, 1)});
  // Both reasons hold here, as nothing is confirmed yet and a write is awaited; the wait is the
  // one reported.
  EXPECT_EQ(refusal_of(undo_last(history)), kAwaiting);
  ASSERT_TRUE(report_outcome(history, 1, true, std::nullopt, false));
  EXPECT_EQ(undo_block_reason(history), std::nullopt);

  // An undoable item does not lift the wait for another item's write.
  record_batch(history, player_batch(), {action_of(2, 1)});
  EXPECT_EQ(undoable_item_count(history), 1u);
  EXPECT_EQ(undo_block_reason(history), kAwaiting);
  EXPECT_EQ(refusal_of(undo_last(history)), kAwaiting);
  // A refused undo leaves no trace: no new attempt on the item and no further tracked write, just
  // the one for action 2.
  EXPECT_EQ(history.items[0].groups[0].attempts.size(), 1u);
  EXPECT_EQ(history.tracker.writes.size(), 1u);

  ASSERT_TRUE(report_outcome(history, 2, false, std::nullopt, false));
  ASSERT_TRUE(undo_last(history).has_value());
  // The undo's own write is now awaited, so it blocks another undo just as an apply does.
  EXPECT_EQ(undo_block_reason(history), kAwaiting);
}

TEST(EditHistory, EndingTheSessionFreezesItsItemsAndDropsLaterOutcomes) {
  WallTime now = 10;
  EditHistory history = history_with_clock(&now);
  record_batch(history, player_batch(), {action_of(1, 1)});
  now = 20;
  end_session(history, "Conexão perdida");

  // Both references point into history.items and are last used before the next record_batch, which
  // can grow the vector and move its items.
  const HistoryItem& ended = history.items[0];
  const HistoryAttempt& attempt = ended.groups[0].attempts[0];
  EXPECT_EQ(attempt.status, AttemptStatus::InterruptedUnknown);
  EXPECT_EQ(attempt.message, "Sessão encerrada: Conexão perdida; resultado desconhecido");
  EXPECT_EQ(attempt.finished, 20);
  EXPECT_EQ(ended.end_reason, "Conexão perdida");
  EXPECT_EQ(ended.note, "Sessão encerrada: Conexão perdida");
  EXPECT_EQ(ended.session_id, 1u);
  // The item keeps the session it was recorded in, while the history has already moved on to the
  // next.
  EXPECT_EQ(history.session_id, 2u);
  EXPECT_TRUE(history.tracker.writes.empty());
  EXPECT_TRUE(history.pending_reports.empty());
  EXPECT_TRUE(history.undo_entries.empty());
  // The write is no longer tracked, so its late outcome finds nothing and the item stays
  // unconfirmed.
  EXPECT_FALSE(report_outcome(history, 1, true, std::nullopt, false));
  EXPECT_EQ(ended.status, ItemStatus::Unconfirmed);

  // The next write continues the numbering; its item belongs to the new session.
  const auto sent = record_batch(history, player_batch(), {action_of(2, 1)});
  ASSERT_EQ(sent.size(), 1u);
  // Numbering is not reset with the session, so a late outcome for write 1 cannot be taken for
  // this new write.
  EXPECT_EQ(sent[0].write_id, 2u);
  ASSERT_TRUE(report_outcome(history, 2, true, std::nullopt, false));
  EXPECT_EQ(history.items[1].session_id, 2u);
  EXPECT_EQ(newest_undoable_item(history), &history.items[1]);

  end_session(history, "Save descarregado ou substituído");
  // The second end touches only the items of its own session. The first keeps its earlier reason,
  // and the second stays Applied but can no longer be undone.
  EXPECT_EQ(history.items[0].note, "Sessão encerrada: Conexão perdida");
  EXPECT_EQ(history.items[1].end_reason, "Save descarregado ou substituído");
  EXPECT_EQ(history.items[1].status, ItemStatus::Applied);
  EXPECT_EQ(undoable_item_count(history), 0u);

  // Ending an empty session only moves to the next.
  const std::vector<HistoryItem> before = history.items;
  end_session(history, "Conexão perdida");
  // Three ends in all, so the session goes from 1 to 4 even though the last one had no items.
  EXPECT_EQ(history.session_id, 4u);
  ASSERT_EQ(history.items.size(), before.size());
  for (std::size_t i = 0; i < before.size(); ++i) {
    EXPECT_EQ(history.items[i].note, before[i].note);
    EXPECT_EQ(history.items[i].end_reason, before[i].end_reason);
    EXPECT_EQ(history.items[i].updated, before[i].updated);
  }
}

TEST(EditHistory, WriteIdsSortLargestFirst) {
  // The largest possible value catches a comparison that adds or subtracts and so overflows.
  std::vector<WriteId> ids = {3, 17, 1, std::numeric_limits<WriteId>::max(), 9};
  sort_write_ids_desc(ids);
  EXPECT_EQ(ids, (std::vector<WriteId>{std::numeric_limits<WriteId>::max(), 17, 9, 3, 1}));
}

TEST(EditHistoryDeathTest, ExhaustedIdentifiersStopTheProgram) {
  {
    EditHistory history = edit_history_new();
    // This field holds the last identifier given, so the next action would need one past the
    // maximum. EXPECT_DEATH runs the statement in a child process and matches the text against its
    // error output.
    history.last_action_id = std::numeric_limits<ActionId>::max();
    EXPECT_DEATH(record_batch(history, player_batch(), {action_of(1, 1)}), "action ID exhausted");
  }
  {
    EditHistory history = edit_history_new();
    history.tracker.last_write_id = std::numeric_limits<WriteId>::max();
    EXPECT_DEATH(record_batch(history, player_batch(), {action_of(1, 1)}), "write ID exhausted");
  }
  {
    EditHistory history = edit_history_new();
    // Here it is the end of the session that needs a new number, not the recording of a write.
    history.session_id = std::numeric_limits<SessionId>::max();
    EXPECT_DEATH(end_session(history, "Conexão perdida"), "session ID exhausted");
  }
  {
    // The last identifier itself is still handed out.
    EditHistory history = edit_history_new();
    history.last_action_id = std::numeric_limits<ActionId>::max() - 1;
    record_batch(history, player_batch(), {action_of(1, 1)});
    EXPECT_EQ(history.items[0].action_id, std::numeric_limits<ActionId>::max());
  }
}

}  // namespace
}  // namespace velquor::edit_history
