/*
 * Records the writes sent to the game and keeps what is needed to undo them. record_batch
 * registers each write with the tracker, adds a pending report and an undo entry for it, and
 * returns the writes for the caller to send. report_outcome later takes the write out of both
 * in-flight maps, stores the result in its attempt and decides whether the undo entry stays.
 * undo_last sends the remaining entries of one item, and those writes come back through
 * report_outcome too. Item status is derived from the attempts, and trim_history bounds the sizes
 * after a batch, an outcome or a session end.
 */
#include "edit_history/edit_history.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <unordered_set>
#include <utility>

#include "core/fatal.hpp"

namespace velquor::edit_history {

namespace {

// The first two become item notes in recompute_item_status, the third is a note set by
// trim_history, and the last two are the refusals of undo_block_reason.
constexpr std::string_view kNoConfirmedLeft = "Nenhuma alteração confirmada restante para desfazer";
constexpr std::string_view kUncertainParts =
    "As partes não confirmadas exigem conferência; não podem ser desfeitas automaticamente";
constexpr std::string_view kUndoLimitReached = "Limite de itens do Desfazer atingido";
constexpr std::string_view kAwaitingWrites = "Aguardando a confirmação das gravações";
constexpr std::string_view kNothingToUndo = "Nenhuma alteração confirmada para desfazer nesta sessão";

// A history without a clock stamps its times as 0 instead of calling an empty one.
WallTime now_of(const EditHistory& history) { return history.clock ? history.clock() : 0; }

// From a start of 0 the first identifier is 1. The check comes before the increment because the
// unsigned maximum would wrap to 0 and identifiers would repeat.
ActionId issue_action_id(ActionId& last) {
  if (last == std::numeric_limits<ActionId>::max()) stop_program("action ID exhausted");
  return ++last;
}

// Null when the item is no longer kept. The pointer goes into `items`, so do not hold it across
// trim_history or a push_back, which can move the elements.
HistoryItem* find_item(EditHistory& history, ActionId id) {
  for (HistoryItem& item : history.items) {
    if (item.action_id == id) return &item;
  }
  return nullptr;
}

// The actions that a pending report or an undo entry still refers to.
std::unordered_set<ActionId> referenced_actions(const EditHistory& history, bool with_pending,
                                                bool with_undo) {
  std::unordered_set<ActionId> ids;
  if (with_pending) {
    for (const auto& [id, report] : history.pending_reports) ids.insert(report.action_id);
  }
  if (with_undo) {
    for (const auto& [key, write] : history.undo_entries) ids.insert(key.action_id);
  }
  return ids;
}

// Calls `f` with every undoable item, oldest first.
template <class F>
void for_each_undoable(const EditHistory& history, F&& f) {
  // An item is undoable when it belongs to the current session, has not ended, has no write in
  // flight and still has at least one undo entry. Building both sets once spares a scan of the
  // maps for each item.
  const std::unordered_set<ActionId> pending = referenced_actions(history, true, false);
  const std::unordered_set<ActionId> undoable = referenced_actions(history, false, true);
  for (const HistoryItem& item : history.items) {
    if (item.session_id != history.session_id || item.end_reason) continue;
    if (pending.contains(item.action_id) || !undoable.contains(item.action_id)) continue;
    f(item);
  }
}

// How many times an undo of the item has been sent.
std::size_t undo_tries(const HistoryItem& item) {
  // The largest count over the groups, because a retry goes only to groups that still have an
  // entry. If group 0 was undone at once and group 1 needed a second try, the counts are 1 and 2
  // and the item has 2 tries.
  std::size_t tries = 0;
  for (const HistoryGroup& group : item.groups) {
    const auto n = static_cast<std::size_t>(
        std::ranges::count(group.attempts, AttemptKind::Undo, &HistoryAttempt::kind));
    tries = std::max(tries, n);
  }
  return tries;
}

// In both states the game's bytes may or may not have changed, unlike a refusal, which comes
// before any write.
bool is_uncertain(AttemptStatus status) {
  return status == AttemptStatus::UnconfirmedUnknown ||
         status == AttemptStatus::InterruptedUnknown;
}

}  // namespace

std::size_t UndoKeyHash::operator()(const UndoKey& key) const noexcept {
  const std::size_t a = std::hash<std::uint64_t>{}(key.action_id);
  const std::size_t g = std::hash<std::uint64_t>{}(key.group_index);
  // A plain a ^ g would give (1, 2) and (2, 1) the same hash; the shifts of `a` and the added
  // constant make the order count.
  return a ^ (g + 0x9e3779b97f4a7c15ULL + (a << 6) + (a >> 2));
}

std::string_view attempt_kind_label(AttemptKind kind) {
  return kind == AttemptKind::Undo ? "Desfazer" : "Aplicar";
}

std::string_view attempt_status_label(AttemptStatus status) {
  switch (status) {
    case AttemptStatus::AwaitingConfirmation: return "Aguardando confirmação";
    case AttemptStatus::Confirmed: return "Confirmadas";
    case AttemptStatus::RefusedBeforeWrite: return "Recusada antes de gravar";
    case AttemptStatus::UnconfirmedUnknown: return "Não confirmada — resultado desconhecido";
    case AttemptStatus::InterruptedUnknown: return "Interrompida — resultado desconhecido";
  }
  // Reached only by a value outside the enumerators. Leaving out a default case lets compilers
  // warn when a new status has no label.
  return "Aguardando confirmação";
}

std::string_view item_status_label(ItemStatus status) {
  switch (status) {
    case ItemStatus::Applying: return "Aplicando";
    case ItemStatus::Applied: return "Aplicada";
    case ItemStatus::PartlyApplied: return "Aplicada em parte";
    case ItemStatus::Refused: return "Recusada";
    case ItemStatus::Unconfirmed: return "Não confirmada";
    case ItemStatus::Undoing: return "Desfazendo";
    case ItemStatus::Undone: return "Desfeita";
    case ItemStatus::PartlyUndone: return "Desfeita em parte";
    case ItemStatus::UndoRefused: return "Desfazer recusado";
    case ItemStatus::UndoUnconfirmed: return "Desfazer não confirmado";
  }
  return "Aplicando";
}

EditHistory edit_history_new() { return EditHistory{}; }

// The batch's fields are copied into each item because several actions may share them, while each
// action's own texts are moved out.
std::vector<write_tracker::SubmittedWrite> record_batch(EditHistory& history, EditBatch batch,
                                                         std::vector<EditAction> actions) {
  std::vector<write_tracker::SubmittedWrite> submitted;
  for (EditAction& action : actions) {
    if (action.writes.empty()) continue;
    // Issued after the empty check, so an action without writes uses up no identifier.
    const ActionId action_id = issue_action_id(history.last_action_id);
    const WallTime now = now_of(history);
    std::vector<HistoryGroup> groups;
    groups.reserve(action.writes.size());
    for (std::size_t g = 0; g < action.writes.size(); ++g) {
      WriteRequest& request = action.writes[g];
      write_tracker::MemoryWrite& write = request.write;
      groups.push_back(HistoryGroup{std::move(request.change.label),
                                    std::move(request.change.before),
                                    std::move(request.change.after),
                                    write.old_bytes,
                                    write.new_bytes,
                                    {HistoryAttempt{std::nullopt, now, std::nullopt,
                                                    AttemptKind::Apply,
                                                    AttemptStatus::AwaitingConfirmation}},
                                    write.address});
      write_tracker::SubmittedWrite out = write_tracker::register_write(history.tracker, write, false);
      // The attempt index is 0 because the apply is the first attempt of its group.
      history.pending_reports.insert_or_assign(out.write_id, PendingReport{action_id, g, 0});
      // Stored before the outcome is known; the pending report keeps the item from being undoable
      // until then. The move must come last, since the group and register_write above still read
      // `write`.
      history.undo_entries.insert_or_assign(UndoKey{action_id, g}, std::move(write));
      submitted.push_back(std::move(out));
    }
    // Identifiers only grow and items are only appended, which keeps `items` oldest first, as
    // trimming and the choice of undo rely on.
    history.items.push_back(HistoryItem{batch.title, batch.uid, batch.build, batch.entity,
                                        batch.kind, std::move(action.label),
                                        std::move(action.before), std::move(action.after),
                                        std::move(groups), std::nullopt, std::nullopt, action_id,
                                        history.session_id, now, now, ItemStatus::Applying});
  }
  trim_history(history);
  return submitted;
}

// Removes the write from both maps before booking it, so a second report for the same identifier
// returns none and changes nothing.
std::optional<WriteOutcome> report_outcome(EditHistory& history, WriteId write_id, bool confirmed,
                                           std::optional<std::string> message,
                                           bool outcome_unknown) {
  const auto report_it = history.pending_reports.find(write_id);
  if (report_it == history.pending_reports.end()) return std::nullopt;
  // Copied, because the map entry is erased below while its indexes are still needed.
  const PendingReport report = report_it->second;
  const auto tracked_it = history.tracker.writes.find(write_id);
  if (tracked_it == history.tracker.writes.end()) {
    // Keeps the two maps naming the same writes.
    history.pending_reports.erase(report_it);
    return std::nullopt;
  }
  write_tracker::TrackedWrite tracked = std::move(tracked_it->second);
  history.tracker.writes.erase(tracked_it);
  history.pending_reports.erase(report_it);

  const WallTime now = now_of(history);
  if (HistoryItem* item = find_item(history, report.action_id)) {
    // Both indexes are checked before use, so a report that does not fit the item leaves its
    // attempts untouched.
    if (report.group_index < item->groups.size() &&
        report.attempt_index < item->groups[report.group_index].attempts.size()) {
      HistoryAttempt& attempt = item->groups[report.group_index].attempts[report.attempt_index];
      attempt.finished = now;
      attempt.message = std::move(message);
      // `confirmed` wins over `outcome_unknown`, which matters only for a failure.
      attempt.status = confirmed         ? AttemptStatus::Confirmed
                       : outcome_unknown ? AttemptStatus::UnconfirmedUnknown
                                         : AttemptStatus::RefusedBeforeWrite;
    }
  }
  // A confirmed apply can be undone; a confirmed undo leaves nothing to undo; a failed undo may be
  // tried again.
  const bool keep_entry = tracked.is_undo ? !confirmed : confirmed;
  // An apply that failed loses its entry even when its outcome is unknown, so undo never covers a
  // change that was not confirmed.
  if (!keep_entry) history.undo_entries.erase(UndoKey{report.action_id, report.group_index});
  if (HistoryItem* item = find_item(history, report.action_id)) recompute_item_status(*item, now);

  bool settled = true;
  // This write's own report is already erased, so a match here means another write of the same
  // action is still in flight.
  for (const auto& [id, pending] : history.pending_reports) {
    if (pending.action_id == report.action_id) settled = false;
  }
  // Runs once the report is gone, since the item may only now count as undoable or have become
  // removable. The result below uses copies, so trimming cannot affect it.
  trim_history(history);
  return WriteOutcome{std::move(tracked.write), report.action_id, tracked.is_undo, confirmed,
                      settled};
}

std::optional<std::string> undo_block_reason(const EditHistory& history) {
  // A write in flight for any action blocks undo, and this reason takes precedence over having
  // nothing to undo.
  if (!history.tracker.writes.empty()) return std::string(kAwaitingWrites);
  if (newest_undoable_item(history) == nullptr) return std::string(kNothingToUndo);
  return std::nullopt;
}

const HistoryItem* newest_undoable_item(const EditHistory& history) {
  const HistoryItem* chosen = nullptr;
  std::size_t chosen_tries = 0;
  for_each_undoable(history, [&](const HistoryItem& item) {
    const std::size_t tries = undo_tries(item);
    // Items come oldest first, so `<=` lets a newer item win a tie. Tries of 0, 1, 0 choose the
    // third item; if its undo is then refused, 0, 1, 1 choose the first.
    if (chosen == nullptr || tries <= chosen_tries) {
      chosen = &item;
      chosen_tries = tries;
    }
  });
  return chosen;
}

std::size_t undoable_item_count(const EditHistory& history) {
  std::size_t count = 0;
  for_each_undoable(history, [&](const HistoryItem&) { ++count; });
  return count;
}

std::vector<ActionId> undoable_action_ids(const EditHistory& history) {
  std::vector<ActionId> ids;
  for_each_undoable(history, [&](const HistoryItem& item) { ids.push_back(item.action_id); });
  return ids;
}

Result<std::vector<write_tracker::SubmittedWrite>> undo_last(EditHistory& history) {
  if (std::optional<std::string> reason = undo_block_reason(history)) return fail(*reason);
  // Not null: undo_block_reason has just found an item in the same state. The lookup below gets a
  // mutable pointer to it.
  const HistoryItem* chosen = newest_undoable_item(history);
  HistoryItem* item = find_item(history, chosen->action_id);
  const WallTime now = now_of(history);
  std::vector<write_tracker::SubmittedWrite> submitted;
  // Counts down without going below zero: three groups give 2, 1, 0. If two groups touch the same
  // bytes, the later change has to be taken back before the earlier one.
  for (std::size_t g = item->groups.size(); g-- > 0;) {
    const auto entry = history.undo_entries.find(UndoKey{item->action_id, g});
    // No entry means that the group's apply was not confirmed or that its undo already was, so a
    // retry sends just the groups still left.
    if (entry == history.undo_entries.end()) continue;
    std::vector<HistoryAttempt>& attempts = item->groups[g].attempts;
    attempts.push_back(HistoryAttempt{std::nullopt, now, std::nullopt, AttemptKind::Undo,
                                      AttemptStatus::AwaitingConfirmation});
    // Points the report at the attempt just added: after the apply and one failed undo, this is 2.
    const std::uint64_t a = attempts.size() - 1;
    // The entry stays until the undo's outcome says whether it is still needed.
    write_tracker::SubmittedWrite out =
        write_tracker::register_write(history.tracker, entry->second, true);
    history.pending_reports.insert_or_assign(out.write_id, PendingReport{item->action_id, g, a});
    submitted.push_back(std::move(out));
  }
  recompute_item_status(*item, now);
  return submitted;
}

void end_session(EditHistory& history, std::string_view reason) {
  // Clearing the reports first means that an outcome arriving after the session's end finds
  // nothing to book and is ignored by report_outcome.
  history.tracker.writes.clear();
  history.pending_reports.clear();
  history.undo_entries.clear();
  const WallTime now = now_of(history);
  const std::string interrupted = fmt::format("Sessão encerrada: {}; resultado desconhecido", reason);
  for (HistoryItem& item : history.items) {
    // Items of earlier sessions were frozen when those ended and keep their own reason and note.
    if (item.session_id != history.session_id) continue;
    for (HistoryGroup& group : item.groups) {
      for (HistoryAttempt& attempt : group.attempts) {
        if (attempt.status != AttemptStatus::AwaitingConfirmation) continue;
        attempt.status = AttemptStatus::InterruptedUnknown;
        attempt.finished = now;
        attempt.message = interrupted;
      }
    }
    // Must run after the attempts are marked interrupted, or the item would stay Applying or
    // Undoing, and before the note is set, because it overwrites the note.
    recompute_item_status(item, now);
    item.end_reason = std::string(reason);
    item.note = fmt::format("Sessão encerrada: {}", reason);
  }
  if (history.session_id == std::numeric_limits<SessionId>::max()) {
    stop_program("session ID exhausted");
  }
  ++history.session_id;
  // No reports or undo entries remain, so nothing protects an item here and the list shrinks to
  // the limit.
  trim_history(history);
}

void recompute_item_status(HistoryItem& item, WallTime now) {
  item.updated = now;
  // One attempt still awaiting its outcome decides the status. The early return leaves the note as
  // it was.
  for (const HistoryGroup& group : item.groups) {
    for (const HistoryAttempt& attempt : group.attempts) {
      if (attempt.status != AttemptStatus::AwaitingConfirmation) continue;
      item.status = attempt.kind == AttemptKind::Undo ? ItemStatus::Undoing : ItemStatus::Applying;
      return;
    }
  }

  const std::size_t n = item.groups.size();
  // With applies confirmed, confirmed and refused, `applied` is 2 of 3: PartlyApplied. One
  // confirmed undo then gives PartlyUndone, and two give Undone, because undos are measured
  // against `applied` and not against `n`.
  std::size_t applied = 0;
  std::size_t undone = 0;
  bool uncertain = false;
  bool undo_uncertain = false;
  bool ever_undone = false;
  for (const HistoryGroup& group : item.groups) {
    if (group.attempts.empty()) continue;
    // The front attempt is the apply; whatever follows it is an undo, which is why a size above 1
    // sets `ever_undone`.
    if (group.attempts.front().status == AttemptStatus::Confirmed) ++applied;
    if (is_uncertain(group.attempts.front().status)) uncertain = true;
    if (group.attempts.size() > 1) ever_undone = true;
    bool confirmed_undo = false;
    for (const HistoryAttempt& attempt : group.attempts) {
      if (attempt.kind != AttemptKind::Undo) continue;
      // One confirmed undo is enough, so earlier refused tries of the group do not count against
      // it.
      if (attempt.status == AttemptStatus::Confirmed) confirmed_undo = true;
      if (is_uncertain(attempt.status)) undo_uncertain = true;
    }
    if (confirmed_undo) ++undone;
  }

  if (!ever_undone) {
    if (applied == n) {
      item.status = ItemStatus::Applied;
    } else if (applied > 0) {
      item.status = ItemStatus::PartlyApplied;
    } else {
      item.status = uncertain ? ItemStatus::Unconfirmed : ItemStatus::Refused;
    }
  } else if (undone == applied) {
    // Everything confirmed has been undone, but a group whose apply had an unknown outcome may
    // still be changed in the game, so the item must not read as Undone.
    item.status = uncertain ? ItemStatus::Unconfirmed : ItemStatus::Undone;
  } else if (undone > 0) {
    item.status = ItemStatus::PartlyUndone;
  } else {
    item.status = undo_uncertain ? ItemStatus::UndoUnconfirmed : ItemStatus::UndoRefused;
  }

  if (undone == applied) {
    // Also reached when nothing was applied, as 0 equals 0: a fully refused item gets the note
    // that nothing confirmed is left.
    item.note = std::string(uncertain ? kUncertainParts : kNoConfirmedLeft);
  } else {
    item.note.reset();
  }
}

void trim_history(EditHistory& history) {
  const std::vector<ActionId> undoable = undoable_action_ids(history);
  if (undoable.size() > kUndoItemLimit) {
    // The identifiers are oldest first, so with 103 undoable items the first 3 lose their entries.
    const std::size_t drop = undoable.size() - kUndoItemLimit;
    const std::unordered_set<ActionId> dropped(undoable.begin(),
                                               undoable.begin() + static_cast<std::ptrdiff_t>(drop));
    // Drops the entries of every group of the action together, so an item is never left partly
    // undoable by the limit.
    std::erase_if(history.undo_entries,
                  [&](const auto& entry) { return dropped.contains(entry.first.action_id); });
    for (HistoryItem& item : history.items) {
      if (dropped.contains(item.action_id)) item.note = std::string(kUndoLimitReached);
    }
  }

  if (history.items.size() <= kHistoryItemLimit) return;
  // Built after the entries above were dropped, so items that just lost theirs can be removed too.
  const std::unordered_set<ActionId> kept = referenced_actions(history, true, true);
  // The oldest unreferenced items go first; the rest keep their order.
  std::size_t excess = history.items.size() - kHistoryItemLimit;
  std::vector<HistoryItem> remaining;
  remaining.reserve(history.items.size());
  for (HistoryItem& item : history.items) {
    // Referenced items are passed over, so the list can stay above the limit. With 502 items and
    // the oldest still referenced, the second and third go if nothing refers to them.
    if (excess > 0 && !kept.contains(item.action_id)) {
      --excess;
      continue;
    }
    remaining.push_back(std::move(item));
  }
  history.items = std::move(remaining);
}

// Sorts the caller's own storage in place.
void sort_write_ids_desc(std::span<WriteId> ids) { std::ranges::sort(ids, std::greater<>{}); }

}  // namespace velquor::edit_history
