// The worker as a thread: it answers over its channels in order, ends on Shutdown or when its
// command channel closes (later commands are dropped unanswered), releases the game on the way out,
// and is always joined: stopping or dropping a Worker waits for its thread.

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "bridge/worker.hpp"
#include "bridge/worker_fixture.hpp"
#include "bridge/worker_save.hpp"
#include "bridge/write_gate.hpp"

namespace velquor::bridge {
namespace {

using testing::as;
using testing::names_of;
using Names = std::vector<std::string>;

constexpr std::uint32_t kPid = 6160;

Command write_command(write_tracker::WriteId id) {
  return Command::Write{write_tracker::SubmittedWrite{{1}, {2}, std::nullopt, id, 0x200000000}};
}

// The environment of a worker on the fake, with a detection log of its own.
struct ThreadEnv {
  WorkerEnv env() {
    WorkerEnv e;
    e.api = &api;
    e.log_folder = temp.path();
    e.policy_sessions = &counter;
    e.sleep = [](std::chrono::milliseconds) {};
    return e;
  }
  fixture::FakeProcessApi api;
  fixture::TempDir temp;
  PolicySessionCounter counter;
};

TEST(WorkerThread, AnswersInOrderAndDropsWhatComesAfterShutdown) {
  ThreadEnv t;
  Worker worker = spawn_worker(false, t.env());
  ASSERT_TRUE(worker.running());
  worker.send(Command::Poll{});
  worker.send(write_command(1));
  worker.send(Command::LoadPlayer{{0x200000000, 0}});
  worker.send(write_command(2));
  worker.send(Command::Shutdown{});
  worker.send(write_command(3));
  worker.send(Command::Poll{});
  worker.stop();
  EXPECT_FALSE(worker.running());
  const std::vector<Reply> replies = worker.replies().drain();
  ASSERT_EQ(names_of(replies), (Names{"Disconnected", "WriteResult", "WriteResult"}));
  EXPECT_EQ(as<Reply::WriteResult>(replies[1]).write_id, 1u);
  EXPECT_EQ(as<Reply::WriteResult>(replies[1]).message, kWriteNoSession);
  EXPECT_EQ(as<Reply::WriteResult>(replies[2]).write_id, 2u);
  // Sending to a worker that has ended is a quiet no-op.
  worker.send(Command::Poll{});
}

TEST(WorkerThread, DroppingAWorkerStopsAndJoinsItAndClosesTheGame) {
  ThreadEnv t;
  const testing::WorkerSave save(*game_identity::recorded_build_named("FM27_STEAM"));
  const std::filesystem::path folder =
      t.temp.path() / testing::steam_folder(game_identity::GameRelease::Fm27);
  std::filesystem::create_directories(folder);
  fixture::write_bytes_file(folder / "game_plugin.dll", save.save().module_file());
  fixture::FakeProcess& p = t.api.add_process(kPid);
  p.add_module("game_plugin.dll", (folder / "game_plugin.dll").string(), save.save().module_base(),
               static_cast<std::uint32_t>(save.save().module_size()));
  p.load(save.save().memory_image());
  {
    Worker worker = spawn_worker(false, t.env());
    worker.send(Command::Attach{kPid});
    worker.send(Command::Poll{});
    // Dropped here with its commands possibly still queued: it finishes them, then ends.
  }
  EXPECT_EQ(t.api.calls().opens, 1u);  // the session's
  EXPECT_EQ(t.api.calls().closes, 1u);
  EXPECT_EQ(t.api.open_handles(), 0u);
  EXPECT_EQ(t.api.bad_closes(), 0u);
}

TEST(WorkerThread, ReplacingAWorkerEndsTheOldOne) {
  ThreadEnv t;
  Worker worker = spawn_worker(false, t.env());
  worker.send(write_command(1));
  ReplyReceiver old_replies = std::move(worker.replies());
  worker = spawn_worker(true, t.env());
  // The old one had answered before it was joined.
  EXPECT_EQ(names_of(old_replies.drain()), Names{"WriteResult"});
  worker.send(write_command(2));
  worker.stop();
  const auto replies = worker.replies().drain();
  ASSERT_EQ(names_of(replies), Names{"WriteResult"});
  EXPECT_EQ(as<Reply::WriteResult>(replies[0]).write_id, 2u);
  // Each worker took its own policy session value.
  EXPECT_EQ(t.counter.peek(), 3u);
}

TEST(WorkerMain, EndsWhenItsCommandChannelClosesAfterAnsweringWhatWasSent) {
  ThreadEnv t;
  auto [commands, command_rx] = make_channel<Command>();
  auto [reply_tx, replies] = make_channel<Reply>();
  commands.send(Command::Poll{});
  commands.send(write_command(5));
  commands.reset();
  worker_main(std::move(command_rx), std::move(reply_tx), false, t.env());
  EXPECT_EQ(names_of(replies.drain()), (Names{"Disconnected", "WriteResult"}));
  // The worker's reply end went with it.
  EXPECT_EQ(replies.recv(), std::nullopt);
}

TEST(WorkerMain, AWorkerWhoseRepliesNobodyReadsCarriesOn) {
  ThreadEnv t;
  auto [commands, command_rx] = make_channel<Command>();
  auto [reply_tx, replies] = make_channel<Reply>();
  replies.reset();
  std::thread worker(worker_main, std::move(command_rx), std::move(reply_tx), false, t.env());
  for (int i = 0; i < 100; ++i) commands.send(Command::Poll{});
  commands.reset();
  worker.join();
  EXPECT_EQ(t.counter.peek(), 2u);
}

TEST(WorkerMain, AnExhaustedCounterStopsTheThreadWithItsText) {
  ThreadEnv t;
  PolicySessionCounter exhausted(std::numeric_limits<std::uint64_t>::max());
  WorkerEnv env = t.env();
  env.policy_sessions = &exhausted;
  ::testing::internal::CaptureStderr();
  Worker worker = spawn_worker(false, std::move(env));
  worker.send(Command::Poll{});
  worker.stop();
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("policy session counter exhausted"),
            std::string::npos);
  EXPECT_TRUE(worker.replies().drain().empty());
}

}  // namespace
}  // namespace velquor::bridge
