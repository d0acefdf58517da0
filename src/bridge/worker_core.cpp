/*
 * Runs the interface's commands against one attached game and decides when the save loaded in it
 * may be used. handle() dispatches a command to its on() overload, which answers through send().
 * Attach opens the session, and repeated polls move it from waiting, through two matching probes
 * and a validation, to an accepted save in save_, or back again when the save goes. The list,
 * name, preview and write commands consult that state, and the policy session number moves on when
 * the game or its save is replaced or lost. start() comes first and finish() last, with
 * refuse_unrun() answering writes that are not run.
 */
#include "bridge/worker_core.hpp"

#include <fmt/format.h>

#include <chrono>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "bridge/write_gate.hpp"
#include "club/club_loader.hpp"
#include "club_policy/policy_preview.hpp"
#include "person/existing_names.hpp"
#include "player/player_loader.hpp"
#include "address_map/session_summary.hpp"
#include "game_identity/attach.hpp"
#include "game_identity/current_date.hpp"
#include "game_identity/detection.hpp"
#include "process/memory.hpp"
#include "process/readers.hpp"
#include "staff/staff_loader.hpp"
#include "address_map/layout_validate.hpp"

namespace velquor::bridge {

namespace {

constexpr const char* kNoGameRunning = "O fm.exe não está aberto";
constexpr const char* kListsNoGame = "nenhum jogo está ligado";
constexpr const char* kListsNoSave =
    "ainda não há um save carregado e validado; carregue um no FM e aguarde o editor se conectar";
constexpr const char* kNamesNoSave = "Nenhum save carregado";
constexpr const char* kNamesUnmapped = "Os registros de nomes não estão mapeados nesta versão";
constexpr const char* kPreviewNoSession = "Nenhum processo ligado";
constexpr const char* kPreviewNotReady = "O save não está pronto para a prévia da política";

void write_stderr_line(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
}

// Adapts the list builder to the ListBuilder signature: of the probe it passes on only the three
// arrays, so the club sample plays no part in the build.
Result<SharedSearchLists> build_real_lists(const game_identity::AttachedGame& game, const SaveProbe& save,
                                           const search_lists::ProgressSink& progress,
                                           std::stop_token stop) {
  return search_lists::build_search_lists(game, save.arrays(), progress, std::move(stop));
}

Result<std::optional<std::string>> validate_real(game_identity::AttachedGame& game,
                                                 const SleepFn& sleep) {
  return address_map::validate_layout(game, sleep);
}

}  // namespace

WorkerCore::WorkerCore(ReplySender replies, bool policy_writes_enabled, WorkerEnv env)
    : replies_(std::move(replies)), policy_writes_enabled_(policy_writes_enabled) {
  // The members are filled in dependency order: clock_ and log_ must be settled before they are
  // copied into resolve_env_ below.
  api_ = env.api != nullptr ? env.api : &process::default_process_api();
  clock_ = env.clock ? std::move(env.clock) : system_mono_clock();
  sleep_ = env.sleep ? std::move(env.sleep) : system_sleep();
  if (env.log != nullptr) {
    log_ = env.log;
  } else if (env.log_folder) {
    game_identity::DetectionLogEnv log_env = game_identity::system_detection_log_env();
    log_env.local_data_folder =
        [folder = *env.log_folder]() -> std::optional<std::filesystem::path> { return folder; };
    // own_log_ only keeps this log alive; the rest of the class uses log_, which in the other two
    // cases points at a log the worker does not own.
    own_log_ = std::make_unique<game_identity::DetectionLog>(std::move(log_env));
    log_ = own_log_.get();
  } else {
    log_ = &game_identity::process_detection_log();
  }
  counter_ = env.policy_sessions != nullptr ? env.policy_sessions : &policy_session_counter();
  build_lists_ = env.build_lists ? std::move(env.build_lists) : ListBuilder(build_real_lists);
  validate_ = env.validate ? std::move(env.validate) : Validator(validate_real);
  resolve_env_.clock = clock_;
  resolve_env_.log = log_;
  resolve_env_.scan = std::move(env.scan);
  stop_ = std::move(env.stop);
}

// The first increment of a worker; false when the counter is exhausted.
bool WorkerCore::start() { return bump_policy_session(); }

// False once the worker must end.
bool WorkerCore::handle(Command command) {
  // After a failure, or once the counter is exhausted, a further command is not run; a write still
  // gets its refusal, so its sender is not left waiting.
  if (stopped_) {
    refuse_unrun(command);
    return false;
  }
  // Cleared for each command, so that an exception in this one is not reported with the outcome of
  // an earlier write.
  write_reached_memory_ = false;
  // The worker's state after an exception is not trusted: the command is answered, and the
  // worker ends.
  try {
    // The handlers take the command by reference and it stays owned here, so fail_command can
    // still read a write's id after a throw.
    std::visit([this](auto& c) { on(c); }, command.value);
  } catch (const std::exception& e) {
    fail_command(command, e.what());
  } catch (...) {
    fail_command(command, "unknown exception");
  }
  return !stopped_;
}

void WorkerCore::refuse_unrun(const Command& command) {
  if (const auto* write = std::get_if<Command::Write>(&command.value)) {
    send(Reply::WriteResult{write->write.write_id, std::string(kWriteWorkerStopped), false});
  }
}

void WorkerCore::fail_command(const Command& command, std::string_view what) {
  if (const auto* write = std::get_if<Command::Write>(&command.value)) {
    // The flag decides what the interface is told: false means nothing was written, true means the
    // write may have reached the game though it was not confirmed.
    const bool written = write_reached_memory_;
    std::string text = written ? fmt::format(kWriteInternalErrorWritten, what)
                               : fmt::format(kWriteInternalError, what);
    send(Reply::WriteResult{write->write.write_id, std::move(text), written});
  }
  write_stderr_line(fmt::format("worker stopped: {}", what));
  // The first failure is kept, and finish() sends it as the reason the worker ended.
  if (!failure_) failure_ = fmt::format(kWorkerFailed, what);
  stopped_ = true;
}

// Drops the accepted save, then the session (closing its process handle).
void WorkerCore::finish() {
  save_.reset();
  drop_session();
  if (failure_) {
    send(Reply::Error{*failure_});
    send(Reply::Disconnected{});
  }
}

void WorkerCore::send(Reply reply) { (void)replies_.send(std::move(reply)); }

// Every increment stores the value before it; at the maximum the worker stops.
bool WorkerCore::bump_policy_session() {
  const std::optional<std::uint64_t> value = counter_->increment();
  if (!value) {
    write_stderr_line(kPolicySessionExhausted);
    if (!failure_) failure_ = std::string(kPolicySessionExhausted);
    stopped_ = true;
    return false;
  }
  // Later previews and writes are handled under this number. It moves on at start, attach, loss of
  // the game, failed validation and loss of the save, but not when a save is accepted.
  policy_session_ = *value;
  return true;
}

void WorkerCore::drop_session() {
  // Moving the game out leaves the optional engaged, so the reset after it is what makes later
  // session_ tests see that no game is attached.
  if (session_) game_identity::release_attached_game(std::move(*session_));
  session_.reset();
}

// Needs an attached game: session_ is dereferenced unchecked, so callers test it first.
std::optional<fields::GameDate> WorkerCore::current_date() const {
  return game_identity::read_current_date(*session_);
}

// --- Commands ---------------------------------------------------------------------------------

void WorkerCore::on(Command::Attach& c) {
  std::uint32_t pid = 0;
  if (c.pid) {
    pid = *c.pid;
  } else {
    auto found = game_identity::find_game_processes(*api_, *log_);
    if (!found) return send(Reply::Error{std::move(found.error())});
    if (found->empty()) return send(Reply::Error{kNoGameRunning});
    // With several games running none is picked; the interface gets the list and can attach again
    // with a pid.
    if (found->size() > 1) return send(Reply::MultipleGames{std::move(*found)});
    pid = found->front().pid;
  }
  auto attached = game_identity::attach_game(pid, *api_, *log_);
  if (!attached) return send(Reply::Error{std::move(attached.error())});
  // Up to here an error leaves the earlier session and save as they were. With the counter
  // exhausted the new game is released at once, and the earlier session goes in finish().
  if (!bump_policy_session()) {
    game_identity::release_attached_game(std::move(*attached));
    return;
  }
  const std::optional<fields::GameDate> date = game_identity::read_current_date(*attached);
  // The counts seen at attach are the first of the two equal polls.
  const SaveProbe probe = probe_save(*attached);
  candidate_ = is_plausible(probe) ? std::optional(probe.counts()) : std::nullopt;
  save_.reset();
  // A pinned map has no wait to time, and with no start time wait_notice() stays silent.
  wait_started_ = attached->pinned ? std::nullopt : std::optional(clock_());
  drop_session();
  session_ = std::move(*attached);
  send(Reply::Attached{session_->build, session_->pid, date});
  wait_notice_sent_ = false;
}

void WorkerCore::on(Command::ListProcesses&) {
  auto found = game_identity::find_game_processes(*api_, *log_);
  if (found) return send(Reply::ProcessList{std::move(*found)});
  // A failed search sends two replies: a list without a value, then the error text.
  send(Reply::ProcessList{std::nullopt});
  send(Reply::Error{std::move(found.error())});
}

void WorkerCore::on(Command::LoadLists&) {
  if (!session_) return send(Reply::ListsFailed{kListsNoGame});
  if (!save_) return send(Reply::ListsFailed{kListsNoSave});
  // The date goes out before the build, so it arrives even when the lists fail.
  send(Reply::GameDate{current_date()});
  build_lists();
}

void WorkerCore::on(Command::LoadPlayer& c) {
  // Loading a profile needs a session but no accepted save; without a session the command goes
  // unanswered. The staff and club loads follow the same rule.
  if (!session_) return;
  auto profile = player::load_player_profile(*session_, c.entity.address, c.entity.index);
  if (!profile) return send(Reply::Error{std::move(profile.error())});
  send(Reply::PlayerLoaded{std::move(*profile)});
}

void WorkerCore::on(Command::LoadStaff& c) {
  if (!session_) return;
  auto profile = staff::load_staff_profile(*session_, c.entity.address, c.entity.index);
  if (!profile) return send(Reply::Error{std::move(profile.error())});
  send(Reply::StaffLoaded{std::move(*profile)});
}

void WorkerCore::on(Command::LoadClub& c) {
  if (!session_) return;
  auto profile = club::load_club_profile(*session_, c.entity.address, c.entity.index);
  if (!profile) return send(Reply::Error{std::move(profile.error())});
  send(Reply::ClubLoaded{std::move(*profile)});
}

void WorkerCore::on(Command::LoadHumanManager&) {
  if (!session_ || !save_) return;
  load_manager();
}

void WorkerCore::on(Command::LoadNames&) {
  if (!session_ || !save_) return send(Reply::NamesLoaded{fail(kNamesNoSave)});
  // The array bounds come from the accepted probe, not from a fresh one.
  auto names = person::load_existing_names(*session_, {save_->humans.begin, save_->humans.count},
                                           {save_->staff.begin, save_->staff.count});
  if (!names) return send(Reply::NamesLoaded{fail(kNamesUnmapped)});
  send(Reply::NamesLoaded{person::ExistingNames(
      std::make_shared<const std::vector<person::NameEntry>>(std::move(*names)))});
}

void WorkerCore::on(Command::PolicyPreview& c) {
  if (!session_) return send(Reply::PolicyPreview{c.request_id, fail(kPreviewNoSession)});
  // Having a save_ is not enough: the game may have changed since the last poll, so a new probe is
  // compared with it before the preview is prepared.
  if (!save_confirmed(*session_, save_)) {
    return send(Reply::PolicyPreview{c.request_id, fail(kPreviewNotReady)});
  }
  send(Reply::PolicyPreview{
      c.request_id, club_policy::prepare_policy_preview(*session_, policy_session_, c.club)});
}

void WorkerCore::on(Command::Write& c) {
  // The gate works on the worker's own state through pointers, with a null game when none is
  // attached. The flag must be the member, since fail_command reads it if the gate throws.
  const WriteGateState state{session_ ? &*session_ : nullptr, &save_, policy_session_,
                             policy_writes_enabled_, &write_reached_memory_};
  send(run_write_gate(state, c.write));
}

void WorkerCore::on(Command::Poll&) { poll(); }

// The loop ends on Shutdown before handing it here.
void WorkerCore::on(Command::Shutdown&) { stopped_ = true; }

// --- Loads ------------------------------------------------------------------------------------

void WorkerCore::load_manager() {
  auto manager = staff::load_human_manager(*session_);
  if (!manager) return send(Reply::Error{std::move(manager.error())});
  send(Reply::HumanManagerLoaded{std::move(*manager)});
}

// Callers must hold both a session and an accepted save; both are dereferenced unchecked.
void WorkerCore::build_lists() {
  const search_lists::ProgressSink progress = [this](std::uint64_t done, std::uint64_t total) {
    send(Reply::LoadProgress{done, total});
  };
  auto lists = build_lists_(*session_, *save_, progress, stop_);
  if (!lists) return send(Reply::ListsFailed{std::move(lists.error())});
  // Unreadable elements are skipped, so a save that went while the lists were read leaves them
  // with only the rows read before: they are not that save's lists and are not sent as such.
  if (!save_confirmed(*session_, save_)) {
    // The list builder's own text for a save that changed under it: one text for one event.
    return send(Reply::ListsFailed{std::string(search_lists::kSaveGone)});
  }
  send(Reply::ListsLoaded{std::move(*lists)});
}

// --- The save gate ----------------------------------------------------------------------------

void WorkerCore::poll() {
  if (!session_) return send(Reply::Disconnected{});
  // Reading one byte at the module's base tests whether the process is still there.
  if (!process::read_memory(session_->process, session_->module_base, 1)) {
    drop_session();
    // With the counter exhausted no reply is sent here; finish() sends the error and
    // Reply::Disconnected instead.
    if (!bump_policy_session()) return;
    if (save_) {
      save_.reset();
      send(Reply::GameClosed{});
    } else {
      send(Reply::Disconnected{});
    }
    candidate_.reset();
    return;
  }
  const std::uint32_t pid = session_->pid;
  // A copy taken before resolve_layout, which may change the session's build; comparing the two
  // shows whether the map moved during this poll.
  const game_identity::GameBuild remembered = session_->build;
  // The map is resolved again only while no save is accepted, so an accepted save keeps the map it
  // was validated under.
  if (!save_ && !session_->pinned) address_map::resolve_layout(*session_, resolve_env_);
  const SaveProbe probe = probe_save(*session_);
  const bool map_unchanged = same_map(session_->build, remembered);
  const bool plausible = is_plausible(probe);

  if (save_) {
    // Identity rests on the club sample, not the counts. If staff go from 90,000 to 90,250 with
    // the same first club pointers, it is the same save and SaveChanged follows; if one of those
    // pointers differs, the save is gone.
    if (!plausible || !shows_same_save(probe, *save_)) {
      if (!save_gone(pid)) return;
    } else if (probe.counts() == save_->counts()) {
      send(Reply::GameDate{current_date()});
    } else {
      save_ = probe;
      send(Reply::SaveChanged{probe.counts(), current_date()});
    }
  } else if (plausible && map_unchanged && candidate_ && *candidate_ == probe.counts()) {
    // Say a poll finds 5 000 clubs with no candidate: it only stores the counts. If the next poll
    // finds all three counts equal under an unchanged map, validation runs. Had the map moved, the
    // counts would be stored again and a later poll would try.
    if (!validate(pid, probe)) return;
  } else {
    send(Reply::GameDate{current_date()});
    wait_notice(pid);
  }
  // Also runs after save_gone(), so a plausible save that replaced the old one already counts as
  // the first of its two equal polls.
  candidate_ = plausible ? std::optional(probe.counts()) : std::nullopt;
}

// False when the poll ends here: the session was dropped, or the save could not be confirmed
// (the candidate then is cleared, so the gate waits for two more equal polls). `seen` is the
// poll's probe, the save that was validated.
bool WorkerCore::validate(std::uint32_t pid, const SaveProbe& seen) {
  auto result = validate_(*session_, sleep_);
  // Logged before the result is looked at, so a failed validation leaves its note too, while the
  // session still exists.
  if (!session_->pinned) address_map::log_detection_note(*session_, "save gate ran", *log_);
  if (!result) {
    send(Reply::MapValidationFailed{std::move(result.error()), pid});
    // A failed validation ends the whole session, not just the wait: later polls answer
    // Reply::Disconnected until the interface attaches again.
    drop_session();
    if (!bump_policy_session()) return false;
    wait_started_.reset();
    candidate_.reset();
    wait_notice_sent_ = false;
    return false;
  }
  SaveProbe confirming = probe_save(*session_);
  if (!is_plausible(confirming) || !shows_same_save(confirming, seen) ||
      confirming.counts() != seen.counts()) {
    // The save went, or another took its place, while it was validated: accepting the probe
    // would hold a save that was never validated (or one of no arrays). Keep waiting.
    send(Reply::GameDate{current_date()});
    wait_notice(pid);
    candidate_.reset();
    return false;
  }
  save_ = std::move(confirming);
  // Sent ahead of the manager and the lists. An ordinary error from either is reported but does
  // not withdraw the acceptance; the next poll judges the save afresh.
  send(Reply::SaveReady{session_->build, save_->counts(), pid, current_date()});
  load_manager();
  build_lists();
  // The result has two layers: the outer one says validation passed, the inner one may hold a
  // warning, sent last as Reply::Error although the save stays accepted.
  if (*result) send(Reply::Error{std::move(**result)});
  wait_started_.reset();
  wait_notice_sent_ = false;
  return true;
}

// The accepted save is gone; false when the worker must stop.
bool WorkerCore::save_gone(std::uint32_t pid) {
  if (!bump_policy_session()) return false;
  save_.reset();
  if (session_->pinned) {
    wait_started_.reset();
  } else {
    // An unpinned map goes back to awaiting a save with its choice cleared, and the next poll
    // resolves it again. The wait, and with it the notice, starts over.
    session_->status = game_identity::MapStatus::awaiting_save();
    session_->chosen.reset();
    wait_started_ = clock_();
  }
  send(Reply::SaveUnloaded{pid});
  wait_notice_sent_ = false;
  return true;
}

void WorkerCore::wait_notice(std::uint32_t pid) {
  if (save_ || !wait_started_ || wait_notice_sent_) return;
  // The cast drops fractions: 19.9 s counts as 19 and stays silent. Nothing wakes the worker for
  // this, so the notice goes out on the first waiting poll from 20 s on.
  const auto waited = std::chrono::duration_cast<std::chrono::seconds>(clock_() - *wait_started_);
  if (waited < kSaveWaitNoticeAfter) return;
  std::string text = save_wait_notice(*session_);
  // The log line must come before the send, which moves the text away.
  address_map::log_detection_note(*session_, fmt::format("save wait: {}", text), *log_);
  send(Reply::SaveWaitNotice{std::move(text), pid});
  wait_notice_sent_ = true;
}

WorkerCore::~WorkerCore() = default;

}  // namespace velquor::bridge
