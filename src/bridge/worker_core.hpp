#pragma once
// The worker's state and its handling of one command: what the worker thread runs between two
// receives. Kept apart from the thread so tests can drive it one command at a time.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "bridge/messages.hpp"
#include "bridge/policy_session.hpp"
#include "bridge/save_gate.hpp"
#include "core/clock.hpp"
#include "core/result.hpp"
#include "address_map/layout_resolution.hpp"
#include "game_identity/attached_game.hpp"
#include "game_identity/detection_log.hpp"
#include "process/platform/process_api.hpp"
#include "search_lists/search_lists.hpp"

namespace velquor::bridge {

// Builds the search lists of an accepted save, reporting progress as it goes and giving up once
// the stop is requested.
using ListBuilder = std::function<Result<SharedSearchLists>(
    const game_identity::AttachedGame&, const SaveProbe&, const search_lists::ProgressSink&,
    std::stop_token)>;

// What goes back when a command fails inside the worker (an exception): the command's own answer
// when it is a write (the first text before it reached memory, the second after), then, as the
// worker ends, Reply::Error with the third and Reply::Disconnected.
inline constexpr std::string_view kWriteInternalError =
    "Não é possível gravar: erro interno do editor ({})";
inline constexpr std::string_view kWriteInternalErrorWritten =
    "A gravação pode ter chegado ao jogo, mas não foi confirmada: erro interno do editor ({})";
inline constexpr std::string_view kWorkerFailed =
    "Erro interno do editor ({}); a ligação com o jogo foi encerrada";

// Validates the attached game's map on a loaded save: an optional warning, or the failure text.
using Validator =
    std::function<Result<std::optional<std::string>>(game_identity::AttachedGame&, const SleepFn&)>;

// Everything the worker touches outside itself.
struct WorkerEnv {
  process::ProcessApi* api = nullptr;  // none: the system's backend
  MonoClock clock;                     // none: the steady clock
  SleepFn sleep;                       // none: really sleeping (the validation's settle pause)
  // The local application-data folder under which the detection log lives (ostrival/logs); none:
  // the user's own, through the process-wide log.
  std::optional<std::filesystem::path> log_folder;
  // A log of the caller's; wins over log_folder.
  game_identity::DetectionLog* log = nullptr;
  PolicySessionCounter* policy_sessions = nullptr;  // none: the process-wide counter
  ListBuilder build_lists;                          // none: build_search_lists
  Validator validate;                               // none: validate_layout
  address_map::ScanFn scan;                         // none: the layout scan
  // Requested when the worker is to stop: the list build gives up at its next chunk, and the loop
  // runs no further command.
  std::stop_token stop;
};

class WorkerCore {
 public:
  WorkerCore(ReplySender replies, bool policy_writes_enabled, WorkerEnv env = {});
  WorkerCore(const WorkerCore&) = delete;
  WorkerCore& operator=(const WorkerCore&) = delete;
  ~WorkerCore();

  // The worker's first increment of the policy session counter; false when it is exhausted.
  bool start();

  // Handles one command, sending all its replies; false once the worker must end (Shutdown, the
  // policy session counter exhausted, or an exception out of the command, whose texts then went
  // to standard error). Nothing escapes: a failed command is answered as it stands.
  bool handle(Command command);

  // Answers a command the worker will never run: a write is refused as not written; any other
  // command goes without a reply.
  void refuse_unrun(const Command& command);

  // Drops the accepted save, then the session (closing its process handle). A worker that failed
  // then sends Reply::Error with the reason and Reply::Disconnected, its last replies.
  void finish();

  // --- What tests look at ---------------------------------------------------------------------
  const std::optional<game_identity::AttachedGame>& session() const { return session_; }
  const std::optional<SaveProbe>& save() const { return save_; }
  const std::optional<SaveCounts>& candidate() const { return candidate_; }
  bool waiting_since_set() const { return wait_started_.has_value(); }
  bool wait_notice_sent() const { return wait_notice_sent_; }
  std::uint64_t policy_session() const { return policy_session_; }
  const std::optional<std::string>& failure() const { return failure_; }

 private:
  void send(Reply reply);
  void fail_command(const Command& command, std::string_view what);
  bool bump_policy_session();
  void drop_session();
  std::optional<fields::GameDate> current_date() const;

  void on(Command::Attach& c);
  void on(Command::ListProcesses& c);
  void on(Command::LoadLists& c);
  void on(Command::LoadPlayer& c);
  void on(Command::LoadStaff& c);
  void on(Command::LoadClub& c);
  void on(Command::LoadHumanManager& c);
  void on(Command::LoadNames& c);
  void on(Command::PolicyPreview& c);
  void on(Command::Write& c);
  void on(Command::Poll& c);
  void on(Command::Shutdown& c);

  void load_manager();
  void build_lists();
  void poll();
  bool validate(std::uint32_t pid, const SaveProbe& seen);
  bool save_gone(std::uint32_t pid);
  void wait_notice(std::uint32_t pid);

  ReplySender replies_;
  bool policy_writes_enabled_ = false;
  process::ProcessApi* api_ = nullptr;
  MonoClock clock_;
  SleepFn sleep_;
  std::unique_ptr<game_identity::DetectionLog> own_log_;
  game_identity::DetectionLog* log_ = nullptr;
  PolicySessionCounter* counter_ = nullptr;
  ListBuilder build_lists_;
  Validator validate_;
  address_map::ResolveEnv resolve_env_;

  std::optional<game_identity::AttachedGame> session_;
  std::optional<SaveProbe> save_;
  std::optional<SaveCounts> candidate_;  // the counts of the last plausible probe
  std::optional<MonoTime> wait_started_;
  bool wait_notice_sent_ = false;
  std::uint64_t policy_session_ = 0;
  std::stop_token stop_;
  bool write_reached_memory_ = false;  // the write in hand got past its checks
  bool stopped_ = false;
  std::optional<std::string> failure_;  // why the worker must end, when it failed
};

}  // namespace velquor::bridge
