/*
 * Supplies the real worker threads and the real settings file behind the App's ports.
 */
#include "shell/ports.hpp"

namespace velquor::shell {

WorkerStarter thread_worker_starter(bridge::WorkerEnv env) {
  // The closure keeps its own copy of env, so each start uses the same environment.
  return [env = std::move(env)](bool policy_writes_enabled) -> std::unique_ptr<WorkerLink> {
    return std::make_unique<ThreadWorkerLink>(bridge::spawn_worker(policy_writes_enabled, env));
  };
}

SettingsStore default_settings_store() {
  return SettingsStore{[] { return settings::AppSettings::load(); },
                       [](const settings::AppSettings& s) { (void)settings::AppSettings::save(s); }};
}

}  // namespace velquor::shell
