// The worker end to end on the synthetic game process, driven through its standard input and read
// and written through the system's backend: attaching, waiting for a save, the two equal polls,
// the save accepted with the own manager and the lists (with progress), guarded writes read back
// from the process, a write refused because the game changed the bytes, a save unloaded and
// another loaded, the game exiting mid-session, and a map found by scanning refusing every write.

#ifdef __linux__

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "bridge/worker.hpp"
#include "bridge/worker_fixture.hpp"
#include "bridge/worker_save.hpp"
#include "bridge/write_gate.hpp"
#include "fixture/synthetic_game.hpp"
#include "address_map/scan_save.hpp"
#include "process/platform/process_api.hpp"

namespace velquor::bridge {
namespace {

using game_identity::GameRelease;
using testing::as;
using testing::names_of;
using testing::WorkerHarness;
using Names = std::vector<std::string>;

const game_identity::RecordedBuild& build_named(const char* name) {
  return *game_identity::recorded_build_named(name);
}

// The worker on the system's backend, one command at a time.
void real_backend(WorkerEnv& env) { env.api = &process::default_process_api(); }

// The save's game, installed as a Steam 2027 copy, its module file steered when asked.
fixture::SyntheticGame start_game(const fixture::SaveBuilder& save, const char* steer_to) {
  fixture::SyntheticGameOptions options = save.synthetic_options();
  options.install_folder = testing::steam_folder(GameRelease::Fm27);
  options.modules.at(0).file = testing::module_file_for(save, steer_to);
  auto game = fixture::SyntheticGame::start(std::move(options));
  if (!game) {
    ADD_FAILURE() << game.error();
    std::abort();
  }
  return std::move(*game);
}

Bytes le64(std::uint64_t value) {
  Bytes out;
  append_le(out, value);
  return out;
}

Command write_command(Bytes expected, Bytes data, std::uint64_t address,
                      write_tracker::WriteId id) {
  return Command::Write{write_tracker::SubmittedWrite{std::move(expected), std::move(data),
                                                      std::nullopt, id, address}};
}

Reply::WriteResult refused(const std::vector<Reply>& r) {
  EXPECT_EQ(names_of(r), Names{"WriteResult"});
  if (r.empty()) return {};
  return as<Reply::WriteResult>(r[0]);
}

TEST(WorkerEndToEnd, ASessionFromAttachToTheGameExiting) {
  // A pinned Game Pass build with enough records for a progress report.
  const testing::WorkerSave s(build_named("FM27_GAMEPASS"), {4'000, 1'000, 100});
  const fixture::SaveBuilder& b = s.save();
  const auto& map = b.addresses();
  const std::uint64_t humans_data = b.module_base() + map.rva_humans_data;
  const std::uint64_t humans_end = b.module_base() + map.rva_humans_end;
  fixture::SyntheticGame game = start_game(b, "FM27_GAMEPASS");
  // The game starts with no save loaded.
  ASSERT_TRUE(game.write(humans_data, Bytes(16, 0)));

  WorkerHarness h(real_backend);
  auto r = h.run(Command::Attach{game.pid()});
  ASSERT_EQ(names_of(r), Names{"Attached"});
  EXPECT_EQ(as<Reply::Attached>(r[0]).pid, game.pid());
  EXPECT_EQ(as<Reply::Attached>(r[0]).build.recorded, &build_named("FM27_GAMEPASS"));
  EXPECT_TRUE(h.core().session()->pinned);
  EXPECT_EQ(names_of(h.run(Command::Poll{})), Names{"GameDate"});

  // The user loads the save: two polls with equal counts, then it is accepted.
  ASSERT_TRUE(game.write(humans_data, le64(b.humans().begin)));
  ASSERT_TRUE(game.write(humans_end, le64(b.humans().end)));
  EXPECT_EQ(names_of(h.run(Command::Poll{})), Names{"GameDate"});
  r = h.run(Command::Poll{});
  ASSERT_EQ(names_of(r), (Names{"SaveReady", "HumanManagerLoaded", "LoadProgress", "ListsLoaded"}));
  EXPECT_EQ(as<Reply::SaveReady>(r[0]).counts, (SaveCounts{4'000, 1'001, 100}));
  const std::uint16_t year = build_named("FM27_GAMEPASS").schema->base_year;
  EXPECT_EQ(as<Reply::SaveReady>(r[0]).date, (fields::GameDate{200, year}));
  EXPECT_EQ(as<Reply::HumanManagerLoaded>(r[1]).profile.address, s.manager);
  EXPECT_EQ(as<Reply::LoadProgress>(r[2]).done, 5'000u);
  EXPECT_EQ(as<Reply::LoadProgress>(r[2]).total, 5'101u);
  const SharedSearchLists lists = as<Reply::ListsLoaded>(r[3]).lists;
  ASSERT_TRUE(lists);
  EXPECT_EQ(lists->players.size(), 4'000u);
  EXPECT_EQ(lists->staff.size(), 1'001u);
  EXPECT_EQ(lists->clubs.size(), 100u);
  EXPECT_EQ(lists->players[17].name, "Player 17");

  // A guarded write, read back from the game process.
  const std::uint64_t ca = s.good.players[17] + s.good.player_offsets.ca;
  const auto before = game.read(ca, 2);
  ASSERT_TRUE(before);
  EXPECT_EQ(*before, (Bytes{120, 0}));
  r = h.run(write_command(*before, {133, 0}, ca, 1));
  ASSERT_EQ(names_of(r), Names{"PolicyWriteResult"});
  EXPECT_EQ(as<Reply::PolicyWriteResult>(r[0]).write_id, 1u);
  EXPECT_EQ(as<Reply::PolicyWriteResult>(r[0]).note, std::nullopt);
  EXPECT_EQ(game.read(ca, 2), (Bytes{133, 0}));

  // The game changes the bytes after the editor read them: refused, nothing written.
  ASSERT_TRUE(game.write(ca, Bytes{121, 0}));
  const Reply::WriteResult changed = refused(h.run(write_command({133, 0}, {140, 0}, ca, 2)));
  EXPECT_EQ(changed.write_id, 2u);
  EXPECT_EQ(changed.message, kWriteMemoryChanged);
  EXPECT_FALSE(changed.written);
  EXPECT_EQ(game.read(ca, 2), (Bytes{121, 0}));

  // The save is unloaded, then another one (other clubs first, fewer humans) is loaded.
  ASSERT_TRUE(game.write(humans_data, Bytes(16, 0)));
  r = h.run(Command::Poll{});
  ASSERT_EQ(names_of(r), Names{"SaveUnloaded"});
  EXPECT_EQ(as<Reply::SaveUnloaded>(r[0]).pid, game.pid());
  EXPECT_EQ(refused(h.run(write_command({121, 0}, {122, 0}, ca, 3))).message, kWriteSaveNotReady);
  std::vector<std::uint64_t> clubs = s.good.clubs;
  std::reverse(clubs.begin(), clubs.end());
  Bytes club_words;
  for (const std::uint64_t c : clubs) append_le(club_words, c);
  ASSERT_TRUE(game.write(b.clubs().begin, club_words));
  ASSERT_TRUE(game.write(humans_data, le64(b.humans().begin)));
  ASSERT_TRUE(game.write(humans_end, le64(b.humans().begin + 8 * 3'990)));
  EXPECT_EQ(names_of(h.run(Command::Poll{})), Names{"GameDate"});
  r = h.run(Command::Poll{});
  ASSERT_EQ(names_of(r),
            (Names{"SaveReady", "HumanManagerLoaded", "LoadProgress", "ListsLoaded"}));
  EXPECT_EQ(as<Reply::SaveReady>(r[0]).counts, (SaveCounts{3'990, 1'001, 100}));
  EXPECT_EQ(as<Reply::ListsLoaded>(r[3]).lists->players.size(), 3'990u);
  EXPECT_EQ(as<Reply::ListsLoaded>(r[3]).lists->clubs.front().address, clubs.front());

  // The game exits mid-session.
  game.kill();
  EXPECT_EQ(names_of(h.run(Command::Poll{})), Names{"GameClosed"});
  EXPECT_EQ(names_of(h.run(Command::Poll{})), Names{"Disconnected"});
  EXPECT_EQ(refused(h.run(write_command({121, 0}, {122, 0}, ca, 4))).message, kWriteNoSession);
  EXPECT_TRUE(h.run(Command::LoadPlayer{{s.good.players[0], 0}}).empty());
  EXPECT_TRUE(h.run(Command::LoadHumanManager{}).empty());
  r = h.run(Command::LoadLists{});
  ASSERT_EQ(names_of(r), Names{"ListsFailed"});
  EXPECT_EQ(as<Reply::ListsFailed>(r[0]).text, "nenhum jogo está ligado");
}

TEST(WorkerEndToEnd, AMapFoundByScanningRefusesEveryWrite) {
  const fixture::scan::ScanSave save =
      fixture::scan::build_scan_save(fixture::scan::patched_spec(GameRelease::Fm27));
  const fixture::SaveBuilder& b = *save.builder;
  fixture::SyntheticGame game = start_game(b, nullptr);

  WorkerHarness h(real_backend);
  ASSERT_EQ(names_of(h.run(Command::Attach{game.pid()})), Names{"Attached"});
  EXPECT_FALSE(h.core().session()->pinned);
  // No recorded map shows the save; the scan finds it (a new map: no validation on this poll).
  EXPECT_EQ(names_of(h.run(Command::Poll{})), Names{"GameDate"});
  EXPECT_EQ(h.core().session()->build.addresses, b.addresses());
  EXPECT_TRUE(game_identity::is_scanned_map(h.core().session()->build));

  const std::uint64_t target = save.human_objects.front() + 0x264;  // p_ca
  const auto before = game.read(target, 2);
  ASSERT_TRUE(before);
  const auto check_refused = [&](write_tracker::WriteId id) {
    EXPECT_EQ(refused(h.run(write_command(*before, {1, 0}, target, id))).message, kWriteScannedMap);
    Command guarded = write_command(*before, {1, 0}, target, id + 1);
    std::get<Command::Write>(guarded.value).write.policy_guard = club_policy::PolicyGuard{};
    EXPECT_EQ(refused(h.run(std::move(guarded))).message, kWriteScannedMap);
  };
  check_refused(1);

  // The save is accepted on the map found by scanning; writes through it stay refused.
  const auto r = h.run(Command::Poll{});
  ASSERT_FALSE(r.empty());
  EXPECT_EQ(testing::reply_name(r[0]), "SaveReady");
  ASSERT_TRUE(h.core().save());
  check_refused(3);
  EXPECT_EQ(game.read(target, 2), *before);
}

TEST(WorkerEndToEnd, AWorkerThreadOnTheSystemsBackend) {
  const testing::WorkerSave s(build_named("FM27_STEAM"));
  fixture::SyntheticGame game = start_game(s.save(), nullptr);
  fixture::TempDir logs;
  WorkerEnv env;
  env.log_folder = logs.path();
  Worker worker = spawn_worker(false, std::move(env));
  worker.send(Command::Attach{});  // this game, unless other tests run theirs now
  worker.send(Command::Attach{game.pid()});
  worker.send(Command::Poll{});
  worker.send(Command::LoadClub{{s.good.clubs[4], 4}});
  // A Shutdown behind them lets every command run (a stop would not); the worker then ends.
  worker.send(Command::Shutdown{});
  std::vector<Reply> replies;
  while (std::optional<Reply> reply = worker.replies().recv()) replies.push_back(std::move(*reply));
  worker.stop();
  ASSERT_GE(replies.size(), 5u);
  const std::vector<Reply> last(replies.end() - 5, replies.end());
  EXPECT_EQ(names_of(last),
            (Names{"Attached", "SaveReady", "HumanManagerLoaded", "ListsLoaded", "ClubLoaded"}));
  EXPECT_EQ(as<Reply::ClubLoaded>(last[4]).profile.address, s.good.clubs[4]);
  EXPECT_NE(fixture::read_text_file(logs.path() / "ostrival" / "logs" / "game-detection.log")
                .find("save gate ran"),
            std::string::npos);
}

}  // namespace
}  // namespace velquor::bridge

#endif  // __linux__
