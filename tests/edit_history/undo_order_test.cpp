// Which item an undo takes: the newest one, unless its own undo already failed; then the older
// items come first, and the failed ones are tried again in turn, so one undo the game keeps
// refusing holds nothing else back.

#include <gtest/gtest.h>

#include "edit_history/edit_history.hpp"
#include "edit_history/history_fixture.hpp"

namespace velquor::edit_history {
namespace {

using namespace testing;

// Three one-write items, each applied and confirmed.
EditHistory three_confirmed_items() {
  EditHistory history = edit_history_new();
  record_batch(history, player_batch(), {action_of(1, 1), action_of(2, 1), action_of(3, 1)});
  for (WriteId id = 1; id <= 3; ++id) {
    // EXPECT rather than ASSERT, because a fatal assertion returns without a value and so only
    // compiles in a function returning void.
    EXPECT_TRUE(report_outcome(history, id, true, std::nullopt, false));
  }
  return history;
}

TEST(UndoOrder, WithoutFailuresTheNewestItemGoesFirst) {
  EditHistory history = three_confirmed_items();
  // No action here is empty, so action identifiers match the numbers the items were built with,
  // and address_of(expected, 0) is the address of that item's write.
  for (ActionId expected = 3; expected >= 1; --expected) {
    SCOPED_TRACE(expected);
    ASSERT_NE(newest_undoable_item(history), nullptr);
    EXPECT_EQ(newest_undoable_item(history)->action_id, expected);
    const auto sent = undo_last(history);
    ASSERT_TRUE(sent.has_value());
    ASSERT_EQ(sent->size(), 1u);
    EXPECT_EQ((*sent)[0].address, address_of(expected, 0));
    // Each undo needs its outcome before the next one, as an awaited write blocks undo.
    ASSERT_TRUE(report_outcome(history, (*sent)[0].write_id, true, std::nullopt, false));
  }
  EXPECT_EQ(undoable_item_count(history), 0u);
}

TEST(UndoOrder, AFailedUndoStepsBehindTheOlderItemsAndIsTriedAgainInTurn) {
  enum class Outcome { Confirmed, Refused, Unknown };
  struct Row {
    ActionId next;  // the item the undo takes
    Outcome outcome;
    std::size_t undoable_after;
    ItemStatus status_after;
  };
  // The rows share one history, so their order matters. They fit this rule: fewest failed undos
  // first, and the newer item on a tie. After row 0, item 3 has one failure, so 2 and 1 go ahead
  // of it. Items 3 and 1 then tie and 3 goes; its second failure puts 1 next. An unknown outcome
  // counts as a failure just as a refusal does.
  const Row rows[] = {
      {3, Outcome::Refused, 3, ItemStatus::UndoRefused},
      {2, Outcome::Confirmed, 2, ItemStatus::Undone},
      {1, Outcome::Refused, 2, ItemStatus::UndoRefused},
      // Both left were tried once: the newer goes first.
      {3, Outcome::Refused, 2, ItemStatus::UndoRefused},
      {1, Outcome::Unknown, 2, ItemStatus::UndoUnconfirmed},
      {3, Outcome::Confirmed, 1, ItemStatus::Undone},
      {1, Outcome::Confirmed, 0, ItemStatus::Undone},
  };
  EditHistory history = three_confirmed_items();
  for (std::size_t r = 0; r < std::size(rows); ++r) {
    const Row& row = rows[r];
    SCOPED_TRACE(r);
    // The item shown to the user and the one undo_last really takes have to be the same; the
    // address sent below proves the second half.
    const HistoryItem* shown = newest_undoable_item(history);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->action_id, row.next);
    const auto sent = undo_last(history);
    ASSERT_TRUE(sent.has_value());
    ASSERT_EQ(sent->size(), 1u);
    EXPECT_EQ((*sent)[0].address, address_of(row.next, 0));
    const bool confirmed = row.outcome == Outcome::Confirmed;
    ASSERT_TRUE(report_outcome(history, (*sent)[0].write_id, confirmed, "Memória mudou",
                               row.outcome == Outcome::Unknown));
    EXPECT_EQ(undoable_item_count(history), row.undoable_after);
    // Three items with identifiers 1 to 3 and none dropped, so an item's index is its identifier
    // minus one.
    EXPECT_EQ(history.items[row.next - 1].status, row.status_after);
  }
  EXPECT_EQ(undo_block_reason(history), "Nenhuma alteração confirmada para desfazer nesta sessão");
}

TEST(UndoOrder, ALoneItemWhoseUndoWasRefusedIsTriedAgain) {
  EditHistory history = edit_history_new();
  record_batch(history, player_batch(), {action_of(1, 2)});
  ASSERT_TRUE(report_outcome(history, 1, true, std::nullopt, false));
  ASSERT_TRUE(report_outcome(history, 2, true, std::nullopt, false));
  // Each undo sends two writes, so the three rounds use 3 and 4, 5 and 6, then 7 and 8. Group 1
  // goes first every time, and the refusals never use up the item's undo.
  for (WriteId first = 3; first <= 7; first += 2) {
    const auto sent = undo_last(history);
    ASSERT_TRUE(sent.has_value());
    EXPECT_EQ(addresses_of(*sent),
              (std::vector<std::uint64_t>{address_of(1, 1), address_of(1, 0)}));
    ASSERT_TRUE(report_outcome(history, first, false, "Memória mudou", false));
    ASSERT_TRUE(report_outcome(history, first + 1, false, "Memória mudou", false));
    EXPECT_EQ(history.items[0].status, ItemStatus::UndoRefused);
    EXPECT_EQ(undoable_item_count(history), 1u);
  }
}

TEST(UndoOrder, OnlyTheCurrentSessionsItemsCanBeUndone) {
  EditHistory history = three_confirmed_items();
  end_session(history, "Save pronto: o contexto de edição anterior foi encerrado");
  EXPECT_EQ(undoable_item_count(history), 0u);
  EXPECT_EQ(newest_undoable_item(history), nullptr);

  record_batch(history, player_batch(), {action_of(4, 1)});
  // Actions and writes both continue past the ended session's three, so this action and its write
  // are each number 4.
  ASSERT_TRUE(report_outcome(history, 4, true, std::nullopt, false));
  EXPECT_EQ(undoable_action_ids(history), std::vector<ActionId>{4});
  const auto sent = undo_last(history);
  ASSERT_TRUE(sent.has_value());
  // Although the three older items were confirmed and never undone, the undo takes only the new
  // session's write.
  EXPECT_EQ(addresses_of(*sent), std::vector<std::uint64_t>{address_of(4, 0)});
}

}  // namespace
}  // namespace velquor::edit_history
