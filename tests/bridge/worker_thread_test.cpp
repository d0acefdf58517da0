// The worker as a thread: it answers over its channels in order, ends on Shutdown, on a stop or
// when its command channel closes (writes it did not run are answered as refused, other commands
// dropped), releases the game on the way out, and is always joined: stopping or dropping a Worker
// waits for its thread but not for a long list build. A worker that fails (an exception out of a
// command, the session counter exhausted) answers what it holds, then says so and that it is gone.

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <limits>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "bridge/worker.hpp"
#include "bridge/worker_fixture.hpp"
#include "bridge/worker_save.hpp"
#include "bridge/write_gate.hpp"

namespace velquor::bridge {
namespace {

using testing::as;
using testing::names_of;
using Names = std::vector<std::string>;

// The pid add_game() registers by default and the pid each Attach names; the two must match for
// the attach to find the fake game.
constexpr std::uint32_t kPid = 6160;

// For tests where the write is answered without reaching a game, with no session or with the
// worker ending. Only the id matters there; bytes {1} to {2} and the address are filler.
Command write_command(write_tracker::WriteId id) {
  return Command::Write{write_tracker::SubmittedWrite{{1}, {2}, std::nullopt, id, 0x200000000}};
}

// For writes aimed at real bytes of the fake: `expected` is what the address should hold
// beforehand, `data` what replaces it. A refusal test must give an `expected` that matches memory,
// or a mismatch could explain the refusal as well.
Command write_command(Bytes expected, Bytes data, std::uint64_t address,
                      write_tracker::WriteId id) {
  return Command::Write{write_tracker::SubmittedWrite{std::move(expected), std::move(data),
                                                      std::nullopt, id, address}};
}

// A save every check accepts, on the Steam build's map (its module file is not steered, so the
// game is not pinned and validates on the first poll).
const testing::WorkerSave& steam_save() {
  // Built on first use and then shared, const, by the tests that call add_game(). Each test loads
  // the image into its own fake process, so a write in one test does not show in another.
  static const testing::WorkerSave save(*game_identity::recorded_build_named("FM27_STEAM"));
  return save;
}

// The first player's current ability: two bytes a plain write may change.
std::uint64_t ca_address() {
  return steam_save().good.players[0] + steam_save().good.player_offsets.ca;
}

// Hands back empty lists at once, so a Poll goes from attached to ListsLoaded without a real
// build.
Result<SharedSearchLists> no_lists(const game_identity::AttachedGame&, const SaveProbe&,
                                   const search_lists::ProgressSink&, std::stop_token) {
  return std::make_shared<const search_lists::SearchLists>();
}

// The environment of a worker on the fake, with a detection log of its own.
struct ThreadEnv {
  // The result holds raw pointers to `api` and `counter`, so this ThreadEnv must outlive the
  // worker. Tests declare it before the Worker; locals are destroyed in reverse order, so the
  // thread is joined while both still exist.
  WorkerEnv env() {
    WorkerEnv e;
    e.api = &api;
    e.log_folder = temp.path();
    e.policy_sessions = &counter;
    // Waits the worker makes through its environment return at once, which keeps the tests fast.
    e.sleep = [](std::chrono::milliseconds) {};
    return e;
  }
  // The save's game, running as `pid`.
  fixture::FakeProcess& add_game(std::uint32_t pid = kPid) {
    const fixture::SaveBuilder& save = steam_save().save();
    const std::filesystem::path folder =
        temp.path() / testing::steam_folder(game_identity::GameRelease::Fm27);
    std::filesystem::create_directories(folder);
    // The module file goes to disk under the same path that add_module() reports below, so the
    // module's listed path leads to a file with the matching contents.
    fixture::write_bytes_file(folder / "game_plugin.dll", save.module_file());
    fixture::FakeProcess& p = api.add_process(pid);
    p.add_module("game_plugin.dll", (folder / "game_plugin.dll").string(), save.module_base(),
                 static_cast<std::uint32_t>(save.module_size()));
    p.load(save.memory_image());
    // The reference points at the process held by `api`; tests keep it to peek at memory and count
    // writes after the worker has gone.
    return p;
  }

  fixture::FakeProcessApi api;
  fixture::TempDir temp;
  PolicySessionCounter counter;
};

// The replies worker_main gives to `commands`, all queued before it starts and the channel then
// closed: the whole run happens on the test's thread, in a known order.
std::vector<Reply> run_main(std::vector<Command> commands, WorkerEnv env) {
  auto [tx, rx] = make_channel<Command>();
  auto [reply_tx, replies] = make_channel<Reply>();
  for (Command& c : commands) EXPECT_TRUE(tx.send(std::move(c)));
  // Closing the channel before the call is what lets worker_main return when no Shutdown is
  // queued. Both run on this one thread, so with the sender still open it would wait for a command
  // nobody could send.
  tx.reset();
  worker_main(std::move(rx), std::move(reply_tx), false, std::move(env));
  std::vector<Reply> out = replies.drain();
  // worker_main took the reply sender by move, so its return must leave the channel closed: no
  // reply can follow the ones drained.
  EXPECT_TRUE(replies.closed());
  return out;
}

TEST(WorkerThread, AnswersInOrderAndDropsWhatComesAfterShutdown) {
  ThreadEnv t;
  Worker worker = spawn_worker(false, t.env());
  ASSERT_TRUE(worker.running());
  worker.send(Command::Poll{});
  worker.send(write_command(1));
  // With no game attached this gets no reply, so the expected names go straight from write 1 to
  // write 2.
  worker.send(Command::LoadPlayer{{0x200000000, 0}});
  worker.send(write_command(2));
  worker.send(Command::Shutdown{});
  // Taken by the channel only when the worker had not yet closed it; then answered, never run.
  const bool third_taken = worker.send(write_command(3));
  worker.send(Command::Poll{});
  // Everything up to the Shutdown is answered before the worker ends on its own.
  std::vector<Reply> replies;
  while (std::optional<Reply> reply = worker.replies().recv()) replies.push_back(std::move(*reply));
  // The loop above ends only once the reply channel has closed, so the worker had already finished
  // by itself. The stop here just joins the thread and cannot be what ended it.
  worker.stop();
  EXPECT_FALSE(worker.running());
  Names expected{"Disconnected", "WriteResult", "WriteResult"};
  if (third_taken) expected.push_back("WriteResult");
  ASSERT_EQ(names_of(replies), expected);
  EXPECT_EQ(as<Reply::WriteResult>(replies[1]).write_id, 1u);
  // Writes 1 and 2 were run and found no session; write 3, if taken, carries kWriteWorkerStopped
  // instead. The message tells a write that was run from one refused after Shutdown.
  EXPECT_EQ(as<Reply::WriteResult>(replies[1]).message, kWriteNoSession);
  EXPECT_EQ(as<Reply::WriteResult>(replies[2]).write_id, 2u);
  if (third_taken) {
    EXPECT_EQ(as<Reply::WriteResult>(replies[3]).write_id, 3u);
    EXPECT_EQ(as<Reply::WriteResult>(replies[3]).message, kWriteWorkerStopped);
  }
  EXPECT_TRUE(worker.replies().closed());
  // Sending to a worker that has ended is a quiet no-op.
  EXPECT_FALSE(worker.send(Command::Poll{}));
}

TEST(WorkerMain, WritesQueuedBehindShutdownAreRefusedAndNeverReachTheGame) {
  ThreadEnv t;
  fixture::FakeProcess& p = t.add_game();
  WorkerEnv env = t.env();
  env.build_lists = no_lists;
  const Bytes before = p.peek(ca_address(), 2);
  std::vector<Command> commands;
  commands.emplace_back(Command::Attach{kPid});
  commands.emplace_back(Command::Poll{});
  // The one write that runs: it leaves {130, 0} in memory. Writes 2 and 3 both expect exactly
  // those bytes, so a mismatch could not account for their refusal; only the Shutdown in front of
  // them can.
  commands.emplace_back(write_command(before, {130, 0}, ca_address(), 1));
  commands.emplace_back(Command::Shutdown{});
  commands.emplace_back(write_command({130, 0}, {131, 0}, ca_address(), 2));
  commands.emplace_back(Command::Poll{});
  commands.emplace_back(write_command({130, 0}, {132, 0}, ca_address(), 3));
  const auto r = run_main(std::move(commands), std::move(env));
  // The single Poll yields SaveReady, HumanManagerLoaded and ListsLoaded; write 1 is answered by
  // PolicyWriteResult. The Poll behind Shutdown leaves no reply.
  ASSERT_EQ(names_of(r), (Names{"Attached", "SaveReady", "HumanManagerLoaded", "ListsLoaded",
                                "PolicyWriteResult", "WriteResult", "WriteResult"}));
  for (std::size_t i : {5u, 6u}) {
    const auto refused = as<Reply::WriteResult>(r[i]);
    // Reply 5 belongs to write 2 and reply 6 to write 3, hence i - 3.
    EXPECT_EQ(refused.write_id, i - 3);
    EXPECT_EQ(refused.message, kWriteWorkerStopped);
    EXPECT_FALSE(refused.written);
  }
  EXPECT_EQ(p.writes().size(), 1u);
  EXPECT_EQ(p.peek(ca_address(), 2), (Bytes{130, 0}));
}

TEST(WorkerThread, StoppingDuringALongListBuildLetsItEndAndRefusesTheQueuedWrites) {
  ThreadEnv t;
  fixture::FakeProcess& p = t.add_game();
  const Bytes before = p.peek(ca_address(), 2);
  // Set from inside the build, so the test knows the worker is busy there before it queues
  // anything more. A promise can be set only once, so the build must run just once.
  std::promise<void> building;
  // A plain bool is enough: the worker thread writes it and the test reads it after stop() has
  // joined that thread.
  bool saw_stop = false;
  WorkerEnv env = t.env();
  // A build that would take minutes unless it is told to stop.
  env.build_lists = [&](const game_identity::AttachedGame&, const SaveProbe&,
                        const search_lists::ProgressSink&,
                        std::stop_token stop) -> Result<SharedSearchLists> {
    building.set_value();
    // At least 120 seconds in steps of 1 ms. The bound means a stop that never arrives shows up as
    // saw_stop being false rather than as a test that hangs.
    for (int i = 0; i < 120'000 && !stop.stop_requested(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    saw_stop = stop.stop_requested();
    return fail(std::string(search_lists::kStopped));
  };
  Worker worker = spawn_worker(false, std::move(env));
  worker.send(Command::Attach{kPid});
  worker.send(Command::Poll{});
  // If the build never starts, this gives up after 60 seconds. Going on without it could let the
  // stop land before the build, which would then not be tested.
  ASSERT_EQ(building.get_future().wait_for(std::chrono::seconds(60)), std::future_status::ready);
  for (write_tracker::WriteId id = 1; id <= 3; ++id) {
    // The worker is still inside the build, so its command channel must be open and take all
    // three.
    ASSERT_TRUE(worker.send(write_command(before, {130, 0}, ca_address(), id)));
  }
  // Not a write, so it is dropped: no reply for it appears among the expected names.
  worker.send(Command::LoadLists{});
  worker.stop();
  EXPECT_TRUE(saw_stop);
  const auto r = worker.replies().drain();
  // The interrupted build still reports its own end as ListsFailed, and only then come the
  // refusals, in the order the writes were sent.
  ASSERT_EQ(names_of(r), (Names{"Attached", "SaveReady", "HumanManagerLoaded", "ListsFailed",
                                "WriteResult", "WriteResult", "WriteResult"}));
  EXPECT_EQ(as<Reply::ListsFailed>(r[3]).text, search_lists::kStopped);
  for (std::size_t i = 4; i < 7; ++i) {
    const auto refused = as<Reply::WriteResult>(r[i]);
    EXPECT_EQ(refused.write_id, i - 3);
    EXPECT_EQ(refused.message, kWriteWorkerStopped);
    EXPECT_FALSE(refused.written);
  }
  EXPECT_TRUE(p.writes().empty());
  EXPECT_EQ(p.peek(ca_address(), 2), before);
  EXPECT_EQ(t.api.open_handles(), 0u);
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
    // The inner scope is the point of the test: its closing brace destroys the Worker with no
    // explicit stop(), and the counts below are read after that.
    Worker worker = spawn_worker(false, t.env());
    worker.send(Command::Attach{kPid});
    worker.send(Command::Poll{});
    // Dropped once attached, with the poll possibly still queued: the game is closed.
    const auto attached = worker.replies().recv();
    ASSERT_TRUE(attached);
    EXPECT_EQ(testing::reply_name(*attached), "Attached");
  }
  // Waiting for Attached above makes sure the game was opened before the drop. The counts must be
  // the same whether or not the queued Poll got to run.
  EXPECT_EQ(t.api.calls().opens, 1u);  // the session's
  EXPECT_EQ(t.api.calls().closes, 1u);
  EXPECT_EQ(t.api.open_handles(), 0u);
  EXPECT_EQ(t.api.bad_closes(), 0u);
}

TEST(WorkerThread, ReplacingAWorkerEndsTheOldOne) {
  ThreadEnv t;
  Worker worker = spawn_worker(false, t.env());
  // Depending on timing this is run without a session or refused at the stop. Both give a
  // WriteResult, so the test checks the name and not the message.
  worker.send(write_command(1));
  // Moved out first because the assignment below replaces the worker's receiver, and the old
  // replies would go with it.
  ReplyReceiver old_replies = std::move(worker.replies());
  // The new worker is spawned before the assignment ends the old one, so for a moment both may run
  // on the same api and counter.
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
  // Closing does not discard what is queued: the Poll sent earlier is still run and answered with
  // Disconnected.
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
  // Dropped before the thread starts, so the worker has no reader from its very first reply.
  replies.reset();
  std::thread worker(worker_main, std::move(command_rx), std::move(reply_tx), false, t.env());
  for (int i = 0; i < 100; ++i) commands.send(Command::Poll{});
  commands.reset();
  worker.join();
  // The join returning shows the worker ended; the counter, moved from 1 to 2, shows it had really
  // started and taken its session value.
  EXPECT_EQ(t.counter.peek(), 2u);
}

TEST(WorkerMain, AnExhaustedCounterStopsTheThreadWithItsText) {
  ThreadEnv t;
  // At the maximum no value is left to hand out, so the worker fails while starting, before it
  // runs a command.
  PolicySessionCounter exhausted(std::numeric_limits<std::uint64_t>::max());
  WorkerEnv env = t.env();
  env.policy_sessions = &exhausted;
  ::testing::internal::CaptureStderr();
  Worker worker = spawn_worker(false, std::move(env));
  worker.send(Command::Poll{});
  // Joined before the captured stderr is read, so the text the thread prints is complete by then.
  worker.stop();
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("policy session counter exhausted"),
            std::string::npos);
  const auto r = worker.replies().drain();
  // The Poll adds nothing: the one Disconnected is the worker's closing word, after the Error.
  ASSERT_EQ(names_of(r), (Names{"Error", "Disconnected"}));
  EXPECT_EQ(as<Reply::Error>(r[0]).text, "policy session counter exhausted");
  EXPECT_TRUE(worker.replies().closed());
}

TEST(WorkerMain, ACounterExhaustedMidwayAnswersTheQueuedWritesThenSaysSo) {
  ThreadEnv t;
  t.add_game();
  // Room for one value: starting takes max - 1 and leaves the counter at max, so the Attach, which
  // needs a value of its own, is where it runs out.
  PolicySessionCounter almost(std::numeric_limits<std::uint64_t>::max() - 1);
  WorkerEnv env = t.env();
  env.policy_sessions = &almost;
  std::vector<Command> commands;
  commands.emplace_back(Command::Attach{kPid});  // takes the last value: the worker ends
  commands.emplace_back(write_command(4));
  commands.emplace_back(Command::Poll{});
  ::testing::internal::CaptureStderr();
  const auto r = run_main(std::move(commands), std::move(env));
  (void)::testing::internal::GetCapturedStderr();
  // The failed Attach has no reply of its own. The queued write is refused first, so its sender
  // has an answer before the Error and the final Disconnected.
  ASSERT_EQ(names_of(r), (Names{"WriteResult", "Error", "Disconnected"}));
  EXPECT_EQ(as<Reply::WriteResult>(r[0]).write_id, 4u);
  EXPECT_EQ(as<Reply::WriteResult>(r[0]).message, kWriteWorkerStopped);
  EXPECT_EQ(as<Reply::Error>(r[1]).text, "policy session counter exhausted");
  EXPECT_EQ(t.api.open_handles(), 0u);
}

// The fake, with a read or a write of one address that throws.
class ThrowingApi final : public process::ProcessApi {
 public:
  // Keeps a reference, so the inner fake must outlive this object. Calls that do not throw are
  // forwarded, so handles and memory can still be checked on the fake.
  explicit ThrowingApi(fixture::FakeProcessApi& inner) : inner_(inner) {}
  std::optional<std::uint64_t> throw_on_read;
  std::optional<std::uint64_t> throw_on_write;

  process::PlatformResult<std::vector<process::ProcessEntry>> process_snapshot() override {
    return inner_.process_snapshot();
  }
  process::PlatformResult<std::vector<process::ModuleEntry>> module_snapshot(
      std::uint32_t pid) override {
    return inner_.module_snapshot(pid);
  }
  process::PlatformResult<process::NativeHandle> open_process(std::uint32_t pid) override {
    return inner_.open_process(pid);
  }
  process::PlatformResult<std::size_t> read(process::NativeHandle handle, std::uint64_t address,
                                            std::span<std::uint8_t> out) override {
    // An empty optional equals no address, so nothing throws until a test sets one. Only a read
    // starting exactly there throws; a larger read that merely covers the address goes through.
    if (throw_on_read == address) throw std::runtime_error("read went wrong");
    return inner_.read(handle, address, out);
  }
  process::PlatformResult<std::size_t> write(process::NativeHandle handle, std::uint64_t address,
                                             ByteView data) override {
    // Thrown before forwarding, so the fake's memory stays unchanged.
    if (throw_on_write == address) throw std::runtime_error("write went wrong");
    return inner_.write(handle, address, data);
  }
  process::PlatformResult<void> close(process::NativeHandle handle) override {
    return inner_.close(handle);
  }
  // Forwarded without the address check, so a scattered read that includes the chosen address does
  // not throw.
  std::vector<process::PieceFault> read_scatter(
      process::NativeHandle handle, std::span<const process::ReadPiece> pieces) override {
    return inner_.read_scatter(handle, pieces);
  }

 private:
  fixture::FakeProcessApi& inner_;
};

TEST(WorkerMain, AnExceptionOutOfACommandAnswersItAndEndsTheWorkerSayingWhy) {
  struct Case {
    const char* label;
    bool on_write;  // the write call throws, else the re-read before it
    std::string message;
    // True when the write call itself throws: from the exception the worker cannot tell whether
    // bytes reached the game, so it reports the write as made. A failure in the re-read comes
    // before any write, so there it is false.
    bool written;
    std::string error;
  };
  const Case cases[] = {
      {"in the re-read", false, fmt::format(kWriteInternalError, "read went wrong"), false,
       fmt::format(kWorkerFailed, "read went wrong")},
      {"in the write", true, fmt::format(kWriteInternalErrorWritten, "write went wrong"), true,
       fmt::format(kWorkerFailed, "write went wrong")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ThreadEnv t;
    fixture::FakeProcess& p = t.add_game();
    ThrowingApi api(t.api);
    (c.on_write ? api.throw_on_write : api.throw_on_read) = ca_address();
    WorkerEnv env = t.env();
    env.api = &api;
    env.build_lists = no_lists;
    const Bytes before = p.peek(ca_address(), 2);
    std::vector<Command> commands;
    commands.emplace_back(Command::Attach{kPid});
    commands.emplace_back(Command::Poll{});
    commands.emplace_back(write_command(before, {130, 0}, ca_address(), 1));
    // Expects the original bytes, which are still in place since write 1 never lands. Its refusal
    // therefore comes from the worker ending, not from a mismatch.
    commands.emplace_back(write_command(before, {131, 0}, ca_address(), 2));
    commands.emplace_back(Command::Poll{});
    ::testing::internal::CaptureStderr();
    const auto r = run_main(std::move(commands), std::move(env));
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("worker stopped: "),
              std::string::npos);
    ASSERT_EQ(names_of(r), (Names{"Attached", "SaveReady", "HumanManagerLoaded", "ListsLoaded",
                                  "WriteResult", "WriteResult", "Error", "Disconnected"}));
    const auto failed = as<Reply::WriteResult>(r[4]);
    EXPECT_EQ(failed.write_id, 1u);
    // The write that was running carries the exception's text; the one still queued gets the
    // general kWriteWorkerStopped.
    EXPECT_EQ(failed.message, c.message);
    EXPECT_EQ(failed.written, c.written);
    EXPECT_EQ(as<Reply::WriteResult>(r[5]).write_id, 2u);
    EXPECT_EQ(as<Reply::WriteResult>(r[5]).message, kWriteWorkerStopped);
    EXPECT_EQ(as<Reply::Error>(r[6]).text, c.error);
    EXPECT_EQ(p.peek(ca_address(), 2), before);
    EXPECT_EQ(t.api.open_handles(), 0u);
  }
}

TEST(WorkerMain, AnExceptionOutOfAListBuildEndsTheWorkerAfterItsReplies) {
  ThreadEnv t;
  t.add_game();
  WorkerEnv env = t.env();
  env.build_lists = [](const game_identity::AttachedGame&, const SaveProbe&,
                       const search_lists::ProgressSink&,
                       std::stop_token) -> Result<SharedSearchLists> {
    // Neither ListsLoaded nor ListsFailed follows: unlike a returned failure, an exception from
    // the build ends the worker.
    throw std::logic_error("lists went wrong");
  };
  std::vector<Command> commands;
  commands.emplace_back(Command::Attach{kPid});
  commands.emplace_back(Command::Poll{});
  commands.emplace_back(write_command(8));
  ::testing::internal::CaptureStderr();
  const auto r = run_main(std::move(commands), std::move(env));
  (void)::testing::internal::GetCapturedStderr();
  ASSERT_EQ(names_of(r), (Names{"Attached", "SaveReady", "HumanManagerLoaded", "WriteResult",
                                "Error", "Disconnected"}));
  EXPECT_EQ(as<Reply::WriteResult>(r[3]).message, kWriteWorkerStopped);
  // The wording is spelled out here, not built from kWorkerFailed as in the test above, so a
  // change to the text the user sees fails this test.
  EXPECT_EQ(as<Reply::Error>(r[4]).text,
            "Erro interno do editor (lists went wrong); a ligação com o jogo foi encerrada");
}

}  // namespace
}  // namespace velquor::bridge
