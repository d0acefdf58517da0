/*
 * Moves the panel through one trial at a time: binding a club, requesting a preview, accepting the
 * matching reply, then turning a confirmed preview into a single write. All state lives in the
 * PolicyPanel passed in, and the handlers repeat the view's enabling conditions, so a stale click
 * yields an empty action. An apply uses up its preview, so another one needs a new request.
 */
#include "club_policy_panel/policy_panel.hpp"

#include <fmt/format.h>

#include <limits>
#include <utility>

#include "core/fatal.hpp"

namespace velquor::club_policy_panel {

namespace {

// Forgetting the pending id is what makes a late reply for the previous club get dropped in
// on_policy_preview_reply. The request counter stays, so that id is not handed out again.
void clear_club_state(PolicyPanel& panel) {
  panel.pending_request.reset();
  panel.preview.reset();
  panel.backup_confirmed = false;
  panel.message.reset();
}

bool backup_enabled(const PolicyPanel& panel, bool ready) {
  return panel.policy_trial && ready && !panel.pending_request;
}

}  // namespace

void bind_policy_panel(PolicyPanel& panel, const ClubIdentity& club) {
  if (panel.bound_club == club) return;
  clear_club_state(panel);
  panel.bound_club = club;
}

PolicyPanelView policy_panel_view(const PolicyPanel& panel, const ClubIdentity& club,
                                  std::string_view club_name, bool ready) {
  PolicyPanelView view;
  view.club_line = fmt::format("Clube: {} (UID {})", club_name, club.uid);
  view.message = panel.message;
  view.writes_disabled = !panel.policy_trial;
  view.prepare_enabled = ready && !panel.pending_request;
  view.pending = panel.pending_request.has_value();
  view.preview = panel.preview.has_value();
  if (view.preview) {
    view.backup_enabled = backup_enabled(panel, ready);
    view.apply_enabled = view.backup_enabled && panel.backup_confirmed;
  }
  return view;
}

PolicyPanelAction prepare_policy_preview_request(PolicyPanel& panel, bool ready) {
  if (!ready || panel.pending_request || !panel.bound_club) return std::monostate{};
  // Stops the program rather than wrapping, since a reused id could match an old reply.
  if (panel.request_counter == std::numeric_limits<std::uint64_t>::max()) {
    stop_program(kRequestIdsExhausted);
  }
  ++panel.request_counter;
  // Clears before the new id is stored; the other order would erase the request just made.
  clear_club_state(panel);
  panel.pending_request = panel.request_counter;
  return PolicyPrepare{panel.request_counter, *panel.bound_club};
}

PolicyPanelAction apply_policy_trial(PolicyPanel& panel, std::string_view club_name, bool ready,
                                     MonoTime now) {
  if (!panel.preview || !backup_enabled(panel, ready) || !panel.backup_confirmed) {
    return std::monostate{};
  }
  // Taken out before the guard is checked, so the preview and the tick are gone even when the
  // guard is rejected, and a second click finds nothing to apply.
  PolicyPreview preview = std::move(*panel.preview);
  panel.preview.reset();
  panel.backup_confirmed = false;
  const club_policy::PolicyGuard& guard = preview.guard;
  // A preview always holds its club-info witness; a guard without one cannot name the byte.
  if (guard.info_witness >= guard.witnesses.size()) {
    panel.message = "Invalid guard";
    return std::monostate{};
  }
  write_tracker::MemoryWrite write;
  write.description =
      fmt::format("{}: teste da política de ofertas Meio Período (todo o clube)", club_name);
  write.old_bytes = {preview.original};
  write.new_bytes = {preview.proposed};
  // A club-info record at 0x20000000 with policy offset 224 gives 0x200000E0. This has to be
  // computed before the guard is moved into the write below, because guard refers to that same
  // object.
  write.address = guard.witnesses[guard.info_witness].address + guard.policy_offset;
  write.created = now;
  write.policy_guard = std::move(preview.guard);
  return PolicyApply{std::move(write)};
}

void reset_policy_panel(PolicyPanel& panel) {
  clear_club_state(panel);
  panel.bound_club.reset();
}

void on_policy_preview_reply(PolicyPanel& panel, std::uint64_t request_id,
                             const Result<PolicyPreview>& result) {
  if (!panel.pending_request || *panel.pending_request != request_id) return;
  panel.pending_request.reset();
  panel.backup_confirmed = false;
  if (!result) {
    panel.preview.reset();
    panel.message = result.error();
    return;
  }
  // The whole identity must match, so a reply with the same UID but another address or slot index
  // is discarded.
  if (panel.bound_club && result->club == *panel.bound_club) {
    panel.preview = *result;
    panel.message.reset();
    return;
  }
  panel.preview.reset();
  panel.message = std::string(kIdentityChanged);
}

void on_policy_write_outcome(PolicyPanel& panel, bool confirmed, std::optional<std::string> text,
                             bool was_undo, bool written) {
  // The preview goes whatever the outcome, but a pending request is left alone and its reply can
  // still arrive. was_undo matters only for a confirmed write without a text.
  panel.preview.reset();
  panel.backup_confirmed = false;
  if (confirmed) {
    panel.message = text ? std::move(*text)
                         : std::string(was_undo ? kUndoConfirmed : kApplyConfirmed);
  } else if (written) {
    panel.message = text ? std::move(*text) : std::string(kNotConfirmed);
  } else {
    panel.message = fmt::format("Recusado antes de gravar; nenhuma gravação na memória foi "
                                "tentada. {}",
                                text ? *text : std::string(kValidationFailed));
  }
}

}  // namespace velquor::club_policy_panel
