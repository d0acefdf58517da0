#pragma once
// The worker thread: the only code that touches the game. It owns the attached game, answers the
// interface's commands one at a time over its two channels, and on every poll runs the save gate,
// which decides when a save loaded in the game may be read and written.
//
// Everything the worker touches outside itself comes in through WorkerEnv, so tests run it on the
// in-memory fake with their own clock, sleep and detection-log folder.

#include <stop_token>
#include <thread>

#include "bridge/messages.hpp"
#include "bridge/worker_core.hpp"

namespace velquor::bridge {

// The worker loop: returns when the command channel closes, on Command::Shutdown, once env.stop
// is requested (before the next command), when the policy session counter is exhausted, or after
// a command failed with an exception. On the way out the command channel is closed, and every
// write still queued in it (or sent to it later) is never run: the queued ones are answered as
// refused and not written. A worker that failed then sends Reply::Error and Reply::Disconnected.
// The session is released and both channel ends are dropped.
void worker_main(CommandReceiver commands, ReplySender replies, bool policy_writes_enabled,
                 WorkerEnv env = {});

// The body of the worker thread: worker_main with the thread's stop token, and nothing escapes it.
void worker_thread_entry(std::stop_token stop, CommandReceiver commands, ReplySender replies,
                         bool policy_writes_enabled, WorkerEnv env);

// A running worker: its thread and the interface's ends of its two channels. The thread is never
// detached: stopping (or dropping) the worker lets only the command in hand finish (a list build
// gives up at its next chunk), answers each write still queued as refused and not written, and
// waits for the thread, so no worker outlives its owner or the program's exit.
class Worker {
 public:
  Worker() = default;
  Worker(Worker&& other) noexcept = default;
  Worker& operator=(Worker&& other) noexcept;
  Worker(const Worker&) = delete;
  Worker& operator=(const Worker&) = delete;
  ~Worker() { stop(); }

  // Sends without waiting; false when the worker has ended (or is ending) and the command was
  // dropped unanswered.
  bool send(Command command) const { return commands_.send(std::move(command)); }
  const CommandSender& commands() const { return commands_; }
  ReplyReceiver& replies() { return replies_; }
  bool running() const { return thread_.joinable(); }

  // Ends the worker and waits for its thread. Replies it sent (the refusals of the writes it did
  // not run among them) stay in `replies()`.
  void stop();

 private:
  friend Worker spawn_worker(bool policy_writes_enabled, WorkerEnv env);

  CommandSender commands_;
  ReplyReceiver replies_;
  std::jthread thread_;
};

// Creates the two channels and starts a worker thread on them. A thread that cannot be started
// stops the program with "failed to spawn thread".
Worker spawn_worker(bool policy_writes_enabled, WorkerEnv env = {});

}  // namespace velquor::bridge
