#pragma once
// The worker thread: the only code that touches the game. It owns the attached game, answers the
// interface's commands one at a time over its two channels, and on every poll runs the save gate,
// which decides when a save loaded in the game may be read and written.
//
// Everything the worker touches outside itself comes in through WorkerEnv, so tests run it on the
// in-memory fake with their own clock, sleep and detection-log folder.

#include <thread>

#include "bridge/messages.hpp"
#include "bridge/worker_core.hpp"

namespace velquor::bridge {

// The worker loop: returns when the command channel closes, on Command::Shutdown, or when the
// policy session counter is exhausted (its text then goes to standard error). The session is
// released and both channel ends are dropped on the way out.
void worker_main(CommandReceiver commands, ReplySender replies, bool policy_writes_enabled,
                 WorkerEnv env = {});

// The body of the worker thread: worker_main, and nothing escapes it.
void worker_thread_entry(CommandReceiver commands, ReplySender replies, bool policy_writes_enabled,
                         WorkerEnv env = {});

// A running worker: its thread and the interface's ends of its two channels. The thread is never
// detached: stopping (or dropping) the worker sends Command::Shutdown after whatever was sent
// before, closes the command channel and waits for the thread, so no worker outlives its owner or
// the program's exit.
class Worker {
 public:
  Worker() = default;
  Worker(Worker&& other) noexcept = default;
  Worker& operator=(Worker&& other) noexcept;
  Worker(const Worker&) = delete;
  Worker& operator=(const Worker&) = delete;
  ~Worker() { stop(); }

  // Sends without waiting; a command to a worker that has ended is dropped.
  void send(Command command) const { (void)commands_.send(std::move(command)); }
  const CommandSender& commands() const { return commands_; }
  ReplyReceiver& replies() { return replies_; }
  bool running() const { return thread_.joinable(); }

  // Ends the worker and waits for its thread. Replies it sent stay in `replies()`.
  void stop();

 private:
  friend Worker spawn_worker(bool policy_writes_enabled, WorkerEnv env);

  CommandSender commands_;
  ReplyReceiver replies_;
  std::thread thread_;
};

// Creates the two channels and starts a worker thread on them. A thread that cannot be started
// stops the program with "failed to spawn thread".
Worker spawn_worker(bool policy_writes_enabled, WorkerEnv env = {});

}  // namespace velquor::bridge
