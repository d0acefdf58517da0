/*
 * Turns edit-history items and the window's state into what the user sees and may do, without
 * drawing anything. Filtering normalises the query once, tests each item against session, status,
 * current record and text, and returns pointers sorted newest first. The button functions pair an
 * enabled flag with the reason it is off, and the text functions format rows and details. An
 * open-profile click becomes a self-contained action, which is later matched against the loaded
 * search lists, so a stale item opens nothing. The functions keep no state of their own;
 * everything comes in through their parameters.
 */
#include "history_page/history_page.hpp"

#include <algorithm>
#include <tuple>
#include <fmt/format.h>

#include "core/text.hpp"
#include "core/unicode.hpp"
#include "process/readers.hpp"

namespace velquor::history_page {

namespace {

using edit_history::EditTargetKind;

// Lowers only the text, so the query must already be in history_query's form; a capital left in it
// would not match.
bool contains_lowered(std::string_view text, std::string_view query) {
  return to_lower_utf8(text).find(query) != std::string::npos;
}

bool search_matches(const HistoryItem& item, std::string_view query) {
  if (query.empty()) return true;
  const auto has = [&](std::string_view text) { return contains_lowered(text, query); };
  if (has(item.title) || has(edit_history::edit_target_kind_label(item.kind))) return true;
  // The UID is compared as decimal digits, so the query 23 finds UID 1234.
  if (item.uid && fmt::format("{}", *item.uid).find(query) != std::string::npos) return true;
  if (has(item.label) || has(item.before) || has(item.after)) return true;
  if (has(edit_history::item_status_label(item.status))) return true;
  if (item.end_reason && has(*item.end_reason)) return true;
  if (item.note && has(*item.note)) return true;
  // Groups and attempts are searched too, so an item can match on a message that shows only once
  // its details are opened.
  for (const HistoryGroup& group : item.groups) {
    if (has(group.label) || has(group.before) || has(group.after)) return true;
    for (const HistoryAttempt& attempt : group.attempts) {
      if (attempt.message && has(*attempt.message)) return true;
    }
  }
  return false;
}

// An item that carries an end reason counts as ended even when its session id is the current one.
bool in_current_session(const HistoryItem& item, SessionId session) {
  return item.session_id == session && !item.end_reason;
}

// Days since 1970-01-01 to a proleptic Gregorian date.
struct CivilDate {
  std::int64_t year;
  unsigned month;
  unsigned day;
};
CivilDate civil_from_days(std::int64_t days) {
  // Moves day 0 from 1970-01-01 to 0000-03-01. Years then start in March and the leap day comes
  // last, so it does not shift the months before it. Day 19782 becomes 739250: era 5, day 8765 of
  // the era, year 23, day 365 of that year, which is 2024-02-29.
  days += 719468;
  // Division truncates toward zero, so negative days are lowered first to get the floor: -1 gives
  // era -1 and day 146096, the last of the 400-year era.
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const auto doe = static_cast<std::uint64_t>(days - era * 146097);
  // Takes out the leap days before dividing by 365. The last term matters only on day 146096:
  // 145999 / 365 is 399, where without it the result would be 400, a year outside the era.
  const std::uint64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::uint64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Counts months from March as 0. Five months from March span 153 days, and (153 * mp + 2) / 5 is
  // the number of days before month mp, 31 for April.
  const std::uint64_t mp = (5 * doy + 2) / 153;
  const auto day = static_cast<unsigned>(doy - (153 * mp + 2) / 5 + 1);
  const auto month = static_cast<unsigned>(mp < 10 ? mp + 3 : mp - 9);
  // January and February close the March-based year, so they belong to the next calendar year.
  const std::int64_t year = static_cast<std::int64_t>(yoe) + era * 400 + (month <= 2 ? 1 : 0);
  return {year, month, day};
}

}  // namespace

std::string_view status_filter_entry(HistoryStatusFilter filter) {
  switch (filter) {
    case HistoryStatusFilter::All: return "Todas";
    case HistoryStatusFilter::Pending: return "Pendentes";
    case HistoryStatusFilter::Applied: return "Aplicada";
    case HistoryStatusFilter::Undone: return "Desfeita";
    case HistoryStatusFilter::NeedsAttention: return "Precisa de atenção";
  }
  // Reached only by a value outside the enum, which is then labelled like All.
  return "Todas";
}

bool status_filter_includes(HistoryStatusFilter filter, ItemStatus status) {
  switch (filter) {
    case HistoryStatusFilter::All:
      return true;
    case HistoryStatusFilter::Pending:
      return status == ItemStatus::Applying || status == ItemStatus::Undoing;
    case HistoryStatusFilter::Applied:
      return status == ItemStatus::Applied;
    case HistoryStatusFilter::Undone:
      return status == ItemStatus::Undone;
    case HistoryStatusFilter::NeedsAttention:
      // Refused, partial and unconfirmed outcomes of both applying and undoing. A status listed
      // under no filter would show up under All only.
      return status == ItemStatus::PartlyApplied || status == ItemStatus::Refused ||
             status == ItemStatus::Unconfirmed || status == ItemStatus::PartlyUndone ||
             status == ItemStatus::UndoRefused || status == ItemStatus::UndoUnconfirmed;
  }
  return false;
}

OpenProfile open_profile_action(const HistoryItem& item) {
  // Filled by position, so this order must follow OpenProfile's fields. The action owns its values
  // and does not point back at the item.
  return {item.title, item.uid, item.build, item.entity, item.kind};
}

bool same_build(const game_identity::GameBuild& a, const game_identity::GameBuild& b) {
  // Compares field by field; a field added to GameBuild is ignored here until it is listed.
  return a.addresses == b.addresses && a.recorded == b.recorded && a.store == b.store &&
         a.recognition == b.recognition;
}

Result<ProfileRow> history_profile_row(const OpenProfile& action, bool connected,
                                       const search_lists::SearchLists* lists,
                                       const game_identity::GameBuild* attached) {
  const auto gone = [] { return std::unexpected(std::string(kProfileGone)); };
  // Tests the pointers before anything below dereferences them.
  if (!connected || lists == nullptr || attached == nullptr) return gone();
  if (!same_build(action.build, *attached) || !action.uid ||
      !process::is_plausible_pointer(action.entity.address)) {
    return gone();
  }
  // Returns the first row on which address, index and UID all agree. An address alone is not
  // enough, as another record may occupy it by now.
  const auto find = [&](const auto& rows, ProfileRowKind kind) -> Result<ProfileRow> {
    for (std::size_t r = 0; r < rows.size(); ++r) {
      const auto& row = rows[r];
      if (row.address == action.entity.address && row.index == action.entity.index &&
          row.uid == *action.uid) {
        // The result is a position in the lists passed in, so it holds only while those rows stay
        // unchanged.
        return ProfileRow{kind, r};
      }
    }
    return gone();
  };
  switch (action.kind) {
    case EditTargetKind::Player: return find(lists->players, ProfileRowKind::Player);
    case EditTargetKind::Club: return find(lists->clubs, ProfileRowKind::Club);
    case EditTargetKind::Staff:
    case EditTargetKind::Manager: return find(lists->staff, ProfileRowKind::Staff);
  }
  return gone();
}

std::optional<std::string> next_undo_label(const edit_history::EditHistory& history) {
  const HistoryItem* item = edit_history::newest_undoable_item(history);
  // No undoable item gives no label; placed in the context's next_undo, that disables the undo
  // button with kNothingToUndo.
  if (item == nullptr) return std::nullopt;
  return fmt::format("{}: {}", item->title, item->label);
}

std::string history_query(std::string_view query) {
  // Item texts are lowered with the same function in contains_lowered, so both sides of a
  // comparison are in the same form.
  return to_lower_utf8(trim_white_space(query));
}

bool history_item_matches(const HistoryPageState& state, const HistoryPageContext& context,
                          std::string_view query, const HistoryItem& item) {
  // The tests on plain fields run first; the text search, which lowers many strings, comes last.
  if (!state.include_ended && !in_current_session(item, context.session_id)) return false;
  if (!status_filter_includes(state.status_filter, item.status)) return false;
  if (state.only_current) {
    const EditBatch* current = context.current;
    // With no record shown, this filter lets nothing through rather than everything.
    if (current == nullptr || current->kind != item.kind || !same_build(current->build, item.build) ||
        current->entity.address != item.entity.address || current->uid != item.uid) {
      return false;
    }
  }
  return search_matches(item, query);
}

// The pointers refer into the caller's storage and are valid only while those items stay where
// they are.
std::vector<const HistoryItem*> history_matches(const HistoryPageState& state,
                                                const HistoryPageContext& context,
                                                std::span<const HistoryItem> items) {
  const std::string query = history_query(state.query);
  std::vector<const HistoryItem*> out;
  for (const HistoryItem& item : items) {
    if (history_item_matches(state, context, query, item)) out.push_back(&item);
  }
  // Sorts by action id, not by the displayed time, with the highest id on top.
  std::sort(out.begin(), out.end(), [](const HistoryItem* a, const HistoryItem* b) {
    return a->action_id > b->action_id;
  });
  return out;
}

std::optional<std::string_view> history_empty_state(std::size_t items, std::size_t matches) {
  // Tested first, because an empty history also has zero matches and would otherwise blame the
  // filters.
  if (items == 0) return kNoHistory;
  if (matches == 0) return kNoMatch;
  return std::nullopt;
}

ButtonState undo_button(const HistoryPageContext& context) {
  // A block outranks a missing item. Enabled is returned only when next_undo holds a value, and
  // next_undo_text relies on that when it dereferences it.
  if (context.undo_blocked) return {false, context.undo_blocked};
  if (!context.next_undo) return {false, std::string(kNothingToUndo)};
  return {true, std::nullopt};
}

std::optional<std::string> next_undo_text(const HistoryPageContext& context) {
  if (!undo_button(context).enabled) return std::nullopt;
  return fmt::format("Próxima: {}", *context.next_undo);
}

ButtonState open_profile_button(const HistoryItem& item, const HistoryPageContext& context) {
  // An ended session is reported before a missing connection, since reconnecting would not make
  // such an item openable.
  if (!in_current_session(item, context.session_id)) {
    return {false, std::string(kEndedSessionReason)};
  }
  if (!context.can_open_profiles) return {false, std::string(kOfflineReason)};
  // A UID of 0 counts as no identity, just like an absent one.
  if (!item.uid || *item.uid == 0 || !process::is_plausible_pointer(item.entity.address)) {
    return {false, std::string(kNoIdentityReason)};
  }
  return {true, std::nullopt};
}

std::string kind_and_uid_text(const HistoryItem& item) {
  // Without a UID the kind is left out as well.
  if (!item.uid) return "unavailable";
  return fmt::format("{} · UID {}", edit_history::edit_target_kind_label(item.kind), *item.uid);
}

bool stacked_row(float available_width) { return available_width <= kStackedRowWidth; }

std::pair<std::string, std::string> before_after_labels(std::string_view before,
                                                        std::string_view after) {
  return {fmt::format("Antes: {}", before), fmt::format("Depois: {}", after)};
}

std::string format_utc_timestamp(WallTime time) {
  // Floor to the whole second, then to the day, also before 1970.
  std::int64_t seconds = time / 1000;
  // Division rounds toward zero, so -1 ms gives 0 with a negative remainder and is lowered to
  // second -1, while -1000 ms is already exactly -1.
  if (time % 1000 < 0) --seconds;
  std::int64_t days = seconds / 86400;
  std::int64_t of_day = seconds % 86400;
  // Brings the time of day into 0 to 86399. Second -1 becomes 86399 on day -1, printed as
  // 1969-12-31 23:59:59.
  if (of_day < 0) {
    of_day += 86400;
    --days;
  }
  const CivilDate date = civil_from_days(days);
  return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02} UTC", date.year, date.month, date.day,
                     of_day / 3600, of_day / 60 % 60, of_day % 60);
}

std::string hex_preview(ByteView bytes) {
  const std::size_t shown = std::min(bytes.size(), kHexPreviewBytes);
  std::string out;
  for (std::size_t k = 0; k < shown; ++k) {
    if (k > 0) out += ' ';
    out += fmt::format("{:02X}", bytes[k]);
  }
  // Exactly 32 bytes still fit the short form; 33 bytes show 32 pairs, an ellipsis and the total
  // of 33.
  if (bytes.size() <= kHexPreviewBytes) return out + fmt::format(" ({} bytes)", bytes.size());
  return out + fmt::format(" … ({} bytes no total; mostrando os primeiros {})", bytes.size(),
                           kHexPreviewBytes);
}

Rgba item_status_colour(ItemStatus status, bool dark) {
  switch (status) {
    case ItemStatus::Applying:
    case ItemStatus::Undoing:
      return dark ? rgb(0x91, 0xC8, 0xFF) : rgb(0x00, 0x46, 0x91);
    case ItemStatus::Applied:
    case ItemStatus::Undone:
      return dark ? rgb(0x82, 0xE1, 0xA5) : rgb(0x00, 0x64, 0x2D);
    // Covers the statuses of the NeedsAttention filter; a status added later also gets this
    // warning colour until it has its own case.
    default:
      return dark ? rgb(0xFF, 0xC3, 0x73) : rgb(0x87, 0x3C, 0x00);
  }
}

// Builds every text of the details at once, raw byte previews included, so the drawing code only
// decides where each goes.
AttemptsView history_attempts_view(const HistoryItem& item) {
  AttemptsView view;
  if (item.end_reason) {
    view.ended = fmt::format(
        "Sessão encerrada: {}. Este registro não pode gravar nem abrir perfis.", *item.end_reason);
  }
  if (item.note) view.note = fmt::format("Desfazer indisponível: {}", *item.note);
  for (std::size_t g = 0; g < item.groups.size(); ++g) {
    const HistoryGroup& group = item.groups[g];
    GroupLines lines;
    lines.heading = fmt::format("Alteração física {}: {}", g + 1, group.label);
    std::tie(lines.before, lines.after) = before_after_labels(group.before, group.after);
    for (const HistoryAttempt& attempt : group.attempts) {
      AttemptLines a;
      a.heading = fmt::format("{} · {} · {}", edit_history::attempt_kind_label(attempt.kind),
                              edit_history::attempt_status_label(attempt.status),
                              format_utc_timestamp(attempt.started));
      // Left unset while an attempt has no finish time, and the drawing code then skips the line.
      if (attempt.finished) a.finished = fmt::format("Concluída: {}", format_utc_timestamp(*attempt.finished));
      if (attempt.message) {
        a.message = fmt::format("Mensagem / aviso da confirmação: {}", *attempt.message);
      }
      lines.attempts.push_back(std::move(a));
    }
    lines.address = fmt::format("Endereço: 0x{:X}", group.address);
    lines.raw_before = fmt::format("Bruto antes: {}", hex_preview(group.old_bytes));
    lines.raw_after = fmt::format("Bruto depois: {}", hex_preview(group.new_bytes));
    view.groups.push_back(std::move(lines));
  }
  return view;
}

WindowSizes history_window_sizes(float screen_width, float screen_height) {
  // Leaves a margin around the window: a 1280 by 720 area gives 1256 by 680 as the largest size
  // and 920 by 540 as the default.
  const float width = screen_width - 24.0f;
  const float height = screen_height - 40.0f;
  WindowSizes sizes;
  // An area smaller than the margin would give a negative size, hence the floor at zero.
  sizes.default_width = std::max(0.0f, std::min(width, 920.0f));
  sizes.default_height = std::max(0.0f, std::min(height, 540.0f));
  // Never below min_width's 240, so the limits cannot cross on a tiny screen: an area 200 wide
  // gives a default of 176 but a maximum of 240.
  sizes.max_width = std::max(width, 240.0f);
  sizes.max_height = std::max(height, 120.0f);
  return sizes;
}

}  // namespace velquor::history_page
