#pragma once
// Every change to game memory leaves the UI thread here: the field edits of the open profile, an
// undo, and the trial's Apply become actions of the edit history and go to the worker as writes.
// The outcomes come back through handle_write_outcome, which keeps every local copy of game memory
// (the profile shown and the record caches) equal to what the game now holds.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "edit_history/edit_history.hpp"
#include "shell/app.hpp"

namespace velquor::shell {

inline constexpr std::string_view kBatchNotSent =
    "As alterações não foram enviadas: aguarde uma conexão com gravação e um perfil carregado e "
    "identificado.";
inline constexpr std::string_view kPolicyApplyRefused =
    "Alteração de política recusada: a conexão ou a identidade do clube está indisponível; nenhuma "
    "gravação foi tentada.";

// Each write, in order, as one Command::Write.
void send_writes(App& app, const std::vector<write_tracker::SubmittedWrite>& writes);

// The trial panel's request of the frame; dropped unless connected, no write is awaited and the
// frame produced no field edit.
void handle_policy_action(App& app, PolicyPanelAction action, bool frame_has_edits);

// The frame's undo request; not carried out in a frame that also produced field edits.
void handle_undo(App& app, bool frame_has_edits);

// Groups the frame's edits into actions and records and sends them, or, when they cannot be sent,
// puts the old bytes back into the local copies (last edit first) and says why.
void handle_edit_batch(App& app, const std::optional<edit_history::EditBatch>& target,
                       std::vector<edit_history::PendingEdit> edits);

void handle_write_outcome(App& app, write_tracker::WriteId id, bool confirmed,
                          std::optional<std::string> message, bool written);

// Writes into every local copy that covers the whole written range the bytes the outcome leaves in
// game memory.
void patch_cached_profiles(App& app, const write_tracker::MemoryWrite& write, bool was_undo,
                           bool confirmed);

// The players whose detail lists show the field at `address` (`length` bytes), by record address
// then slot, each once.
std::vector<person::EntityRef> profiles_to_reload(
    const std::map<std::uint64_t, player::PlayerProfile>& cache,
    const std::optional<player::PlayerProfile>& shown, std::uint64_t address, std::size_t length);

}  // namespace velquor::shell
