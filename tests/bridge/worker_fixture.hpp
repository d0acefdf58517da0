#pragma once
// What the worker tests share: names of replies for readable failures, a clock the test moves by
// hand, and a harness that runs the worker's command handling one command at a time on the
// in-memory fake, with games whose module files lie on disk (so attaching detects and fingerprints
// them as it would a real game) and a detection log of its own.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "bridge/messages.hpp"
#include "bridge/policy_session.hpp"
#include "bridge/worker_core.hpp"
#include "fixture/fake_process.hpp"
#include "fixture/fingerprint_steer.hpp"
#include "fixture/save_builder.hpp"
#include "fixture/temp_dir.hpp"
#include "game_identity/builds.hpp"

namespace velquor::bridge::testing {

inline std::string reply_name(const Reply& reply) {
  static constexpr std::string_view kNames[] = {
      "SaveReady",   "MapValidationFailed", "Attached",      "SaveWaitNotice",    "MultipleGames",
      "ProcessList", "SaveUnloaded",        "SaveChanged",   "GameClosed",        "LoadProgress",
      "ListsFailed", "ListsLoaded",         "NamesLoaded",   "PlayerLoaded",      "StaffLoaded",
      "ClubLoaded",  "HumanManagerLoaded",  "PolicyPreview", "PolicyWriteResult", "WriteResult",
      "GameDate",    "Disconnected",        "Error"};
  static_assert(std::size(kNames) == std::variant_size_v<Reply::Value>);
  return std::string(kNames[reply.value.index()]);
}

inline std::vector<std::string> names_of(const std::vector<Reply>& replies) {
  std::vector<std::string> out;
  for (const Reply& r : replies) out.push_back(reply_name(r));
  return out;
}

// A copy of the payload of a reply known to be of kind T (so it outlives the replies it came
// from); a test failure and a default value otherwise.
template <class T>
T as(const Reply& reply) {
  if (const T* value = std::get_if<T>(&reply.value)) return *value;
  ADD_FAILURE() << "unexpected reply " << reply_name(reply);
  return T{};
}

class ManualClock {
 public:
  MonoClock fn() {
    return [this] { return now_; };
  }
  void advance(std::chrono::milliseconds by) { now_ += by; }

 private:
  MonoTime now_ = MonoTime{} + std::chrono::hours(1);
};

// Where a Steam copy of each release is installed, under the harness's folder.
inline std::string steam_folder(game_identity::GameRelease release) {
  return std::string("Steam/steamapps/common/Football Manager 20") +
         std::string(game_identity::release_label(release).substr(2));
}

struct GameFiles {
  // The install folder, under the harness's folder; decides the release and the storefront.
  std::string install_folder;
  // The recorded build whose fingerprint the module file is steered to (the game is pinned);
  // none: a fingerprint no build records.
  const char* steer_to = nullptr;
};

// The module file of the save, steered when asked. Steering takes a lattice reduction, so files
// are kept for the whole test program.
inline Bytes module_file_for(const fixture::SaveBuilder& save, const char* steer_to) {
  Bytes file = save.module_file();
  if (steer_to == nullptr) return file;
  static std::mutex lock;
  static std::map<std::pair<Bytes, std::string>, Bytes> steered;
  const std::lock_guard guard(lock);
  auto key = std::make_pair(file, std::string(steer_to));
  auto it = steered.find(key);
  if (it == steered.end()) {
    const game_identity::RecordedBuild* build = game_identity::recorded_build_named(steer_to);
    if (build == nullptr || !fixture::steer_file_to(file, build->module_fingerprint)) {
      ADD_FAILURE() << "cannot steer a module file to " << steer_to;
    }
    it = steered.emplace(std::move(key), std::move(file)).first;
  }
  return it->second;
}

class WorkerHarness {
 public:
  explicit WorkerHarness(std::function<void(WorkerEnv&)> tweak = {},
                         bool policy_writes_enabled = false, std::uint64_t counter_start = 1)
      : counter_(counter_start) {
    auto [sender, receiver] = make_channel<Reply>();
    replies_ = std::move(receiver);
    WorkerEnv env;
    env.api = &api;
    env.clock = clock.fn();
    env.sleep = [this](std::chrono::milliseconds ms) { sleeps.push_back(ms); };
    env.log_folder = log_base();
    env.policy_sessions = &counter_;
    if (tweak) tweak(env);
    core_.emplace(std::move(sender), policy_writes_enabled, std::move(env));
    started_ = core_->start();
  }

  WorkerCore& core() { return *core_; }
  bool started() const { return started_; }
  PolicySessionCounter& counter() { return counter_; }
  const std::filesystem::path& root() const { return temp_.path(); }
  std::filesystem::path log_base() const { return temp_.path() / "local"; }
  std::filesystem::path log_file() const {
    return log_base() / "ostrival" / "logs" / "game-detection.log";
  }

  // A running game holding the save: its module file written under the install folder (mapped
  // at the save's module base) and the save's memory.
  fixture::FakeProcess& add_game(const fixture::SaveBuilder& save, std::uint32_t pid,
                                 const GameFiles& files) {
    const std::filesystem::path folder = root() / files.install_folder;
    std::filesystem::create_directories(folder);
    const std::filesystem::path path = folder / save.module_file_name();
    fixture::write_bytes_file(path, module_file_for(save, files.steer_to));
    fixture::FakeProcess& process = api.add_process(pid);
    process.add_module(save.module_file_name(), path.string(), save.module_base(),
                       static_cast<std::uint32_t>(save.module_size()));
    process.load(save.memory_image());
    return process;
  }

  // Handles one command; every reply it sent, in order.
  std::vector<Reply> run(Command command) {
    last_handle_ = core_->handle(std::move(command));
    return replies_.drain();
  }
  // Whether the last command left the worker running.
  bool running() const { return last_handle_; }

  fixture::FakeProcessApi api;
  ManualClock clock;
  std::vector<std::chrono::milliseconds> sleeps;

 private:
  fixture::TempDir temp_;
  PolicySessionCounter counter_;
  ReplyReceiver replies_;
  std::optional<WorkerCore> core_;
  bool started_ = false;
  bool last_handle_ = true;
};

}  // namespace velquor::bridge::testing
