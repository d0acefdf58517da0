#pragma once
// The record of every change sent to the game: one item per user action, one group per write of
// the action, one attempt per time a write was sent (applied or undone). It hands out the write,
// action and session identifiers, turns actions into guarded writes, books each outcome, derives
// every item's status, keeps what an undo needs, and bounds its own size. UI thread only.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/clock.hpp"
#include "core/result.hpp"
#include "edit_history/pending_edit.hpp"
#include "write_tracker/memory_write.hpp"
#include "write_tracker/submitted_write.hpp"
#include "write_tracker/write_ids.hpp"
#include "write_tracker/write_tracker.hpp"

namespace velquor::edit_history {

using write_tracker::WriteId;
using ActionId = std::uint64_t;   // one history item; from 1 upward, never wrapping
using SessionId = std::uint64_t;  // one edit session; the first is 1
using WallTime = std::int64_t;    // milliseconds since the Unix epoch

// Past these the oldest undo entries and then the oldest settled items are dropped.
inline constexpr std::size_t kUndoItemLimit = 100;
inline constexpr std::size_t kHistoryItemLimit = 500;

enum class AttemptKind : std::uint8_t { Apply = 0, Undo = 1 };

enum class AttemptStatus : std::uint8_t {
  AwaitingConfirmation = 0,
  Confirmed = 1,
  RefusedBeforeWrite = 2,
  UnconfirmedUnknown = 3,  // failed in a way that may have written bytes
  InterruptedUnknown = 4,  // the session ended before the outcome came
};

enum class ItemStatus : std::uint8_t {
  Applying = 0,
  Applied = 1,
  PartlyApplied = 2,
  Refused = 3,
  Unconfirmed = 4,
  Undoing = 5,
  Undone = 6,
  PartlyUndone = 7,
  UndoRefused = 8,
  UndoUnconfirmed = 9,
};

std::string_view attempt_kind_label(AttemptKind kind);        // "Aplicar"
std::string_view attempt_status_label(AttemptStatus status);  // "Aguardando confirmação"
std::string_view item_status_label(ItemStatus status);        // "Aplicada em parte"

struct HistoryAttempt {
  std::optional<std::string> message;  // the outcome's text, or the session-end text
  WallTime started = 0;
  std::optional<WallTime> finished;  // set when the outcome arrives or the session ends
  AttemptKind kind = AttemptKind::Apply;
  AttemptStatus status = AttemptStatus::AwaitingConfirmation;
  friend bool operator==(const HistoryAttempt&, const HistoryAttempt&) = default;
};

struct HistoryGroup {
  std::string label;
  std::string before;
  std::string after;
  Bytes old_bytes;
  Bytes new_bytes;
  std::vector<HistoryAttempt> attempts;  // the apply first, then the undo attempts
  std::uint64_t address = 0;
  friend bool operator==(const HistoryGroup&, const HistoryGroup&) = default;
};

struct HistoryItem {
  std::string title;
  std::optional<std::uint32_t> uid;
  game_identity::GameBuild build;
  person::EntityRef entity;
  EditTargetKind kind = EditTargetKind::Player;
  std::string label;
  std::string before;
  std::string after;
  std::vector<HistoryGroup> groups;  // one per write, in the action's order
  std::optional<std::string> end_reason;  // set when its session ends: read-only from then on
  std::optional<std::string> note;
  ActionId action_id = 0;
  SessionId session_id = 0;  // the session it was recorded in; never changes
  WallTime created = 0;
  WallTime updated = 0;  // when its status was last derived
  ItemStatus status = ItemStatus::Applying;
};

// Where the outcome of a write in flight is booked.
struct PendingReport {
  ActionId action_id = 0;
  std::uint64_t group_index = 0;
  std::uint64_t attempt_index = 0;
  friend bool operator==(const PendingReport&, const PendingReport&) = default;
};

struct UndoKey {
  ActionId action_id = 0;
  std::uint64_t group_index = 0;
  friend bool operator==(const UndoKey&, const UndoKey&) = default;
};

struct UndoKeyHash {
  std::size_t operator()(const UndoKey& key) const noexcept;
};

struct EditHistory {
  std::vector<HistoryItem> items;  // oldest first, in increasing ActionId
  // The writes an undo may still reverse, by (action, group).
  std::unordered_map<UndoKey, write_tracker::MemoryWrite, UndoKeyHash> undo_entries;
  // Always names the same WriteIds as the tracker's writes.
  std::unordered_map<WriteId, PendingReport> pending_reports;
  write_tracker::WriteTracker tracker;
  SessionId session_id = 1;
  ActionId last_action_id = 0;
  // Where every wall-clock time of the history comes from; tests put their own here.
  WallClock clock = system_wall_clock();
};

// What report_outcome gives back to the shell.
struct WriteOutcome {
  write_tracker::MemoryWrite write;  // the tracked write, taken out of the tracker
  ActionId action_id = 0;
  bool was_undo = false;
  bool confirmed = false;
  bool action_settled = false;  // no write of this action is in flight any more
  friend bool operator==(const WriteOutcome&, const WriteOutcome&) = default;
};

EditHistory edit_history_new();

// Records one item per action that has writes and returns the writes to send, in order.
std::vector<write_tracker::SubmittedWrite> record_batch(EditHistory& history, EditBatch batch,
                                                         std::vector<EditAction> actions);

// Books the worker's outcome of one write. None when the write is not pending (for instance its
// session has ended since).
std::optional<WriteOutcome> report_outcome(EditHistory& history, WriteId write_id, bool confirmed,
                                           std::optional<std::string> message,
                                           bool outcome_unknown);

// The writes that undo the next undoable item (its last group first), or the refusal text.
Result<std::vector<write_tracker::SubmittedWrite>> undo_last(EditHistory& history);

// "Aguardando a confirmação das gravações" while writes are in flight, "Nenhuma alteração
// confirmada para desfazer nesta sessão" with nothing undoable, else none.
std::optional<std::string> undo_block_reason(const EditHistory& history);

// The item the next undo_last takes, or null: among the undoable items the one with the fewest
// undo tries so far, the newest of those. While no undo has failed that is the newest undoable
// item; an item whose undo was refused steps behind the older ones, so it cannot hold them back.
const HistoryItem* newest_undoable_item(const EditHistory& history);

std::size_t undoable_item_count(const EditHistory& history);

// Ends the edit session: writes in flight become of unknown outcome, every item of the session
// freezes with the reason, and a new session starts. At the last identifier the program stops
// with "session ID exhausted".
void end_session(EditHistory& history, std::string_view reason);

// Derives the item's status and note from its attempts, and stamps `updated` with `now`.
void recompute_item_status(HistoryItem& item, WallTime now);

// Drops the undo entries past the newest 100 undoable items, then the oldest items no pending
// report or undo entry refers to while there are more than 500.
void trim_history(EditHistory& history);

// The undoable items' identifiers, oldest first.
std::vector<ActionId> undoable_action_ids(const EditHistory& history);

// Largest first.
void sort_write_ids_desc(std::span<WriteId> ids);

}  // namespace velquor::edit_history
