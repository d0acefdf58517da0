#pragma once
// The write gate: the worker's handling of Command::Write. Every write is judged on the state of
// the moment and answered exactly once: Reply::PolicyWriteResult when it was carried out and is
// confirmed, Reply::WriteResult when it was refused (nothing written) or its outcome is unknown.

#include <cstdint>
#include <optional>
#include <string_view>

#include "bridge/messages.hpp"
#include "bridge/save_gate.hpp"
#include "game_identity/attached_game.hpp"
#include "write_tracker/submitted_write.hpp"

namespace velquor::bridge {

// What the gate reads of the worker.
struct WriteGateState {
  const game_identity::AttachedGame* session = nullptr;
  const std::optional<SaveProbe>* save = nullptr;
  std::uint64_t policy_session = 0;
  bool policy_writes_enabled = false;
  // Set to true once the write is past its checks and about to touch memory, so that a failure
  // from then on is reported as possibly written. May be null.
  bool* reached_memory = nullptr;
};

inline constexpr std::string_view kWriteNoSession = "Não é possível gravar: nenhum processo ligado";
inline constexpr std::string_view kWriteScannedMap =
    "Não é possível gravar: os endereços desta versão foram achados por varredura, então ela é só "
    "leitura";
inline constexpr std::string_view kWriteSaveNotReady =
    "Não é possível gravar: o save não está pronto ou o mapa dele não passou na validação";
inline constexpr std::string_view kWritePolicyDisabled =
    "As gravações de política estão desativadas; abra com --enable-policy-trial para testar numa "
    "cópia separada";
inline constexpr std::string_view kWriteBadSizes =
    "Não é possível gravar: os bytes esperados e os dados devem ter o mesmo tamanho, maior que "
    "zero";
inline constexpr std::string_view kWriteBadRange =
    "Não é possível gravar: intervalo de memória inválido; recarregue o jogador e tente de novo";
inline constexpr std::string_view kWriteMemoryChanged =
    "A memória mudou desde a leitura (o FM a atualizou ou o registro mudou de lugar); recarregue o "
    "jogador e tente de novo";

// A write the worker will not carry out because it stopped (or failed) before reaching it.
inline constexpr std::string_view kWriteWorkerStopped =
    "Não é possível gravar: a ligação com o jogo foi encerrada antes desta gravação";

// The range a plain write may touch: its first and last byte in 0x10001..0x7FFFFFFFFFFE, the last
// computed without overflow.
bool is_writable_range(std::uint64_t address, std::uint64_t length);

Reply run_write_gate(const WriteGateState& state, const write_tracker::SubmittedWrite& write);

}  // namespace velquor::bridge
