#include "bridge/worker.hpp"

#include <fmt/format.h>

#include <cstdio>
#include <exception>
#include <system_error>
#include <utility>
#include <variant>

#include "core/fatal.hpp"

namespace velquor::bridge {

namespace {

void write_stderr_line(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
}

}  // namespace

void worker_main(CommandReceiver commands, ReplySender replies, bool policy_writes_enabled,
                 WorkerEnv env) {
  const std::stop_token stop = env.stop;
  WorkerCore core(std::move(replies), policy_writes_enabled, std::move(env));
  if (core.start()) {
    while (std::optional<Command> command = commands.recv()) {
      // Once a stop is asked for, the command in hand was the last one run.
      if (stop.stop_requested() || std::holds_alternative<Command::Shutdown>(command->value)) {
        core.refuse_unrun(*command);
        break;
      }
      if (!core.handle(std::move(*command))) break;
    }
  }
  // Closed before anything else, so that no command is both accepted and left unanswered.
  for (const Command& left : commands.close()) core.refuse_unrun(left);
  core.finish();
  // Both channel ends go here: `commands` with this frame, the reply sender with `core`.
}

void worker_thread_entry(std::stop_token stop, CommandReceiver commands, ReplySender replies,
                         bool policy_writes_enabled, WorkerEnv env) {
  env.stop = std::move(stop);
  try {
    worker_main(std::move(commands), std::move(replies), policy_writes_enabled, std::move(env));
  } catch (const std::exception& e) {
    // Only this thread ends; the interface sees the channels close.
    write_stderr_line(fmt::format("worker stopped: {}", e.what()));
  } catch (...) {
    write_stderr_line("worker stopped");
  }
}

Worker& Worker::operator=(Worker&& other) noexcept {
  if (this != &other) {
    stop();
    commands_ = std::move(other.commands_);
    replies_ = std::move(other.replies_);
    thread_ = std::move(other.thread_);
  }
  return *this;
}

void Worker::stop() {
  if (!thread_.joinable()) return;
  thread_.request_stop();
  // Wakes a worker waiting for a command even where a copy of the sender is still alive.
  (void)commands_.send(Command::Shutdown{});
  commands_.reset();
  thread_.join();
}

Worker spawn_worker(bool policy_writes_enabled, WorkerEnv env) {
  auto [command_sender, command_receiver] = make_channel<Command>();
  auto [reply_sender, reply_receiver] = make_channel<Reply>();
  Worker worker;
  worker.commands_ = std::move(command_sender);
  worker.replies_ = std::move(reply_receiver);
  try {
    worker.thread_ = std::jthread(worker_thread_entry, std::move(command_receiver),
                                 std::move(reply_sender), policy_writes_enabled, std::move(env));
  } catch (const std::system_error&) {
    stop_program("failed to spawn thread");
  }
  return worker;
}

}  // namespace velquor::bridge
