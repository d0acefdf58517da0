// The history's two bounds: undo reaches back over at most 100 items, and settled items that
// nothing refers to are dropped, oldest first, beyond 500.

#include <gtest/gtest.h>

#include "edit_history/edit_history.hpp"
#include "edit_history/history_fixture.hpp"

namespace velquor::edit_history {
namespace {

using namespace testing;

// `count` one-write actions recorded in one batch.
EditHistory batch_of(std::size_t count) {
  EditHistory history = edit_history_new();
  std::vector<EditAction> actions;
  for (std::size_t a = 1; a <= count; ++a) actions.push_back(action_of(a, 1));
  record_batch(history, player_batch(), std::move(actions));
  return history;
}

TEST(HistoryLimits, UndoReachesBackOverTheNewestHundredItems) {
  struct Case {
    std::size_t items;
    bool oldest_loses_undo;
  };
  for (const Case c : {Case{100, false}, Case{101, true}, Case{102, true}}) {
    SCOPED_TRACE(c.items);
    EditHistory history = batch_of(c.items);
    for (WriteId id = 1; id <= c.items; ++id) {
      ASSERT_TRUE(report_outcome(history, id, true, std::nullopt, false));
    }
    EXPECT_EQ(undoable_item_count(history), 100u);
    const std::vector<ActionId> ids = undoable_action_ids(history);
    ASSERT_FALSE(ids.empty());
    EXPECT_EQ(ids.front(), c.items - 99);
    EXPECT_EQ(ids.back(), c.items);
    const HistoryItem& oldest = history.items.front();
    EXPECT_EQ(history.undo_entries.contains(UndoKey{1, 0}), !c.oldest_loses_undo);
    EXPECT_EQ(oldest.note, c.oldest_loses_undo
                               ? std::optional<std::string>("Limite de itens do Desfazer atingido")
                               : std::nullopt);
    // The status stays as it was; only the undo is gone.
    EXPECT_EQ(oldest.status, ItemStatus::Applied);
  }
}

TEST(HistoryLimits, BeyondFiveHundredTheOldestUnreferencedItemGoes) {
  struct Case {
    const char* name;
    std::size_t items;
    bool first_confirmed;  // its undo entry keeps it
    bool settle;           // every other write refused; otherwise all stay awaited
    std::size_t kept;
    std::vector<ActionId> first_ids;
  };
  const Case cases[] = {
      {"500 settled items stay", 500, false, true, 500, {1, 2}},
      {"the oldest unreferenced of 501 goes", 501, true, true, 500, {1, 3}},
      {"nothing goes while every item is awaited", 501, false, false, 501, {1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditHistory history = batch_of(c.items);
    EXPECT_EQ(history.items.size(), c.items);
    if (c.first_confirmed) {
      ASSERT_TRUE(report_outcome(history, 1, true, std::nullopt, false));
    }
    if (c.settle) {
      for (WriteId id = c.first_confirmed ? 2 : 1; id <= c.items; ++id) {
        ASSERT_TRUE(report_outcome(history, id, false, std::nullopt, false));
      }
    }
    ASSERT_EQ(history.items.size(), c.kept);
    EXPECT_EQ(history.items[0].action_id, c.first_ids[0]);
    EXPECT_EQ(history.items[1].action_id, c.first_ids[1]);
    EXPECT_EQ(history.items.back().action_id, c.items);
    EXPECT_TRUE(maps_in_step(history));
  }
}

}  // namespace
}  // namespace velquor::edit_history
