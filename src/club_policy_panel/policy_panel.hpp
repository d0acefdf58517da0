#pragma once
// What the contract-policy trial panel of the club page decides, without drawing: its state per
// bound club, what its buttons and check box may do, the action it hands the shell, and how the
// worker's preview replies and the write outcomes change it. The drawing layer shows the view and
// calls the click handlers.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "club_policy/policy_types.hpp"
#include "core/clock.hpp"
#include "core/result.hpp"
#include "write_tracker/memory_write.hpp"

namespace velquor::club_policy_panel {

using club_policy::ClubIdentity;
using club_policy::PolicyPreview;

inline constexpr std::string_view kSectionTitle = "Teste da política de ofertas Meio Período";
inline constexpr std::string_view kIntroEffect =
    "Este teste acrescenta Meio Período aos tipos de contrato de jogador normalmente permitidos ao "
    "clube. Ele afeta também as ofertas futuras a outros jogadores.";
inline constexpr std::string_view kIntroRequirements =
    "Exige uma versão verificada e um técnico humano neste clube.";
inline constexpr std::string_view kIntroLimits =
    "O FM ainda precisa criar e fechar um contrato de verdade. Esta ação não escolhe salários, "
    "datas, valores nem bônus.";
inline constexpr std::string_view kWritesDisabled =
    "Gravação desativada. O teste numa cópia separada exige abrir o programa de forma explícita "
    "com --enable-policy-trial.";
inline constexpr std::string_view kPrepareButton = "Preparar prévia da política (só leitura)";
inline constexpr std::string_view kPendingText =
    "Verificando versão, identidade, posse e bytes originais…";
inline constexpr std::string_view kPreviewBefore = "Antes: só ofertas Sem Contrato.";
inline constexpr std::string_view kPreviewProposal =
    "Proposta: Meio Período junto com Sem Contrato. As outras regras do clube e os limites da "
    "diretoria continuam valendo.";
inline constexpr std::string_view kPreviewCaveat =
    "É proposto um único byte. A conversão de contratos e o comportamento da folha continuam não "
    "verificados até serem testados no FM.";
inline constexpr std::string_view kBackupText =
    "Confirme que você carregou uma cópia de teste separada e conferiu a cópia de segurança "
    "intacta.";
inline constexpr std::string_view kBackupCheckBox = "Cópia de teste e cópia de segurança confirmadas";
inline constexpr std::string_view kApplyButton = "Aplicar o teste da política do clube";
inline constexpr std::string_view kIdentityChanged = "A identidade do clube mudou; prepare de novo.";
inline constexpr std::string_view kUndoConfirmed =
    "Releitura confirmada: o byte original da política do clube foi restaurado. Ofertas existentes "
    "e ações de jogo não são desfeitas. Prepare uma nova prévia para aplicar o teste de novo.";
inline constexpr std::string_view kApplyConfirmed =
    "Releitura confirmada. Use Desfazer antes de avançar o tempo para restaurar este byte. Reabra "
    "as negociações no FM e confira os tipos disponíveis; nenhum contrato de jogador foi reparado "
    "ainda.";
inline constexpr std::string_view kNotConfirmed =
    "A gravação da política não foi confirmada. Confira a memória antes de tentar de novo; use a "
    "cópia de segurança intacta se não tiver certeza da recuperação.";
inline constexpr std::string_view kValidationFailed = "A validação falhou.";
inline constexpr std::string_view kRequestIdsExhausted = "IDs de pedidos de política esgotados";

struct PolicyPanel {
  std::optional<ClubIdentity> bound_club;
  std::optional<std::uint64_t> pending_request;
  std::optional<PolicyPreview> preview;
  std::optional<std::string> message;
  std::uint64_t request_counter = 0;  // the last request id handed out; the first is 1
  bool policy_trial = false;          // the worker runs with policy writes enabled
  bool backup_confirmed = false;
};

struct PolicyPrepare {
  std::uint64_t request_id = 0;
  ClubIdentity club;
  friend bool operator==(const PolicyPrepare&, const PolicyPrepare&) = default;
};
struct PolicyApply {
  write_tracker::MemoryWrite write;
  friend bool operator==(const PolicyApply&, const PolicyApply&) = default;
};
using PolicyPanelAction = std::variant<std::monostate, PolicyPrepare, PolicyApply>;

// Binds the panel to the club shown; another club (any field differing) clears what belonged to
// the old one. The request counter and the trial flag stay.
void bind_policy_panel(PolicyPanel& panel, const ClubIdentity& club);

// What the section shows this frame, top to bottom.
struct PolicyPanelView {
  std::string club_line;  // "Clube: {} (UID {})"
  std::optional<std::string> message;  // in the warning colour
  bool writes_disabled = false;  // kWritesDisabled is shown
  bool prepare_enabled = false;
  bool pending = false;  // kPendingText is shown
  bool preview = false;  // the preview texts, the confirmation and the Apply button are shown
  bool backup_enabled = false;  // the confirmation scope; a disabled check box keeps its state
  bool apply_enabled = false;
};
PolicyPanelView policy_panel_view(const PolicyPanel& panel, const ClubIdentity& club,
                                  std::string_view club_name, bool ready);

// The Prepare click: a new request id, the old preview, tick and message gone. None when the
// button is not enabled.
PolicyPanelAction prepare_policy_preview_request(PolicyPanel& panel, bool ready);

// The Apply click: takes the preview out of the panel and builds the guarded one-byte write for
// the edit history. None when the button is not enabled.
PolicyPanelAction apply_policy_trial(PolicyPanel& panel, std::string_view club_name, bool ready,
                                     MonoTime now);

void reset_policy_panel(PolicyPanel& panel);

// The worker's reply to a preview request; replies to any other request are dropped.
void on_policy_preview_reply(PolicyPanel& panel, std::uint64_t request_id,
                             const Result<PolicyPreview>& result);

// The outcome of a settled write that carried the trial's guard, or of an Apply the shell refused.
void on_policy_write_outcome(PolicyPanel& panel, bool confirmed, std::optional<std::string> text,
                             bool was_undo, bool written);

}  // namespace velquor::club_policy_panel
