/*
 * Carries the trial panel from a requested preview to the outcome of a write. A preview counts
 * only while its request is the pending one and its club is the bound one. A write outcome, good
 * or bad, uses up the preview and the backup confirmation, so both have to be given again.
 */
#include "shell/policy_panel.hpp"

#include <fmt/format.h>

namespace velquor::shell {

void reset_policy_panel(PolicyPanel& panel) {
  panel.bound_club.reset();
  // With no pending request, a preview reply still on its way is dropped when it arrives.
  panel.pending_request.reset();
  panel.preview.reset();
  panel.backup_confirmed = false;
  panel.message.reset();
}

void on_policy_preview_reply(PolicyPanel& panel, std::uint64_t request_id,
                             Result<club_policy::PolicyPreview> result) {
  if (!panel.pending_request || *panel.pending_request != request_id) return;
  panel.pending_request.reset();
  // A confirmation given for an earlier preview must not carry over to this answer.
  panel.backup_confirmed = false;
  if (!result) {
    panel.preview.reset();
    panel.message = std::move(result.error());
    return;
  }
  if (panel.bound_club && result->club == *panel.bound_club) {
    panel.preview = std::move(*result);
    panel.message.reset();
    return;
  }
  panel.preview.reset();
  panel.message = std::string(kPolicyClubChanged);
}

void on_policy_write_outcome(PolicyPanel& panel, bool confirmed,
                             const std::optional<std::string>& text, bool was_undo, bool written) {
  panel.preview.reset();
  panel.backup_confirmed = false;
  if (confirmed) {
    if (text) {
      panel.message = *text;
    } else if (was_undo) {
      panel.message =
          "Releitura confirmada: o byte original da política do clube foi restaurado. Ofertas "
          "existentes e ações de jogo não são desfeitas. Prepare uma nova prévia para aplicar o "
          "teste de novo.";
    } else {
      panel.message =
          "Releitura confirmada. Use Desfazer antes de avançar o tempo para restaurar este byte. "
          "Reabra as negociações no FM e confira os tipos disponíveis; nenhum contrato de "
          "jogador foi reparado ainda.";
    }
    return;
  }
  // Written but not confirmed: the byte may have changed, so the text must not say that nothing
  // was written.
  if (written) {
    panel.message = text.value_or(
        "A gravação da política não foi confirmada. Confira a memória antes de tentar de novo; "
        "use a cópia de segurança intacta se não tiver certeza da recuperação.");
    return;
  }
  panel.message = fmt::format("Recusado antes de gravar; nenhuma gravação na memória foi tentada. {}",
                              text.value_or("A validação falhou."));
}

}  // namespace velquor::shell
