#pragma once
// The state of the contract-policy trial panel that the App keeps for the club page, and what the
// panel asks of the update in one frame. The panel itself is drawn by the club page; the update
// and the reply handler feed it the worker's answers through the two operations below.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "club_policy/policy_types.hpp"
#include "core/result.hpp"
#include "write_tracker/memory_write.hpp"

namespace velquor::shell {

struct PolicyPanel {
  std::optional<club_policy::ClubIdentity> bound_club;
  std::optional<std::uint64_t> pending_request;
  std::optional<club_policy::PolicyPreview> preview;
  std::optional<std::string> message;
  std::uint64_t request_counter = 0;  // the last request id handed out
  bool policy_trial = false;          // the current worker accepts policy writes
  bool backup_confirmed = false;
};

// What the panel asks for in a frame: a read-only preview, or the guarded one-byte write.
struct PolicyPrepare {
  std::uint64_t request_id = 0;
  club_policy::ClubIdentity club;
};
struct PolicyApply {
  write_tracker::MemoryWrite write;
};
using PolicyPanelAction = std::variant<std::monostate, PolicyPrepare, PolicyApply>;

inline constexpr std::string_view kPolicyClubChanged =
    "A identidade do clube mudou; prepare de novo.";

// Everything bound to a club goes; the request counter and the trial flag stay.
void reset_policy_panel(PolicyPanel& panel);

// The worker's answer to a preview; dropped unless it answers the request waited for.
void on_policy_preview_reply(PolicyPanel& panel, std::uint64_t request_id,
                             Result<club_policy::PolicyPreview> result);

// The outcome of a policy write (or the shell's own refusal of one).
void on_policy_write_outcome(PolicyPanel& panel, bool confirmed,
                             const std::optional<std::string>& text, bool was_undo, bool written);

}  // namespace velquor::shell
