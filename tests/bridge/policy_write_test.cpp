// A contract-policy write through the write gate: past the gate's first three checks it is the
// trial's guarded apply that decides, under the worker's policy session value; its confirmation is
// answered as a confirmed write, its refusal with the trial's text. And the trial through a worker
// that attaches to the game itself: preview, Apply, the save unloaded, Undo refused as stale.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "bridge/save_gate.hpp"
#include "bridge/worker_fixture.hpp"
#include "bridge/write_gate.hpp"
#include "club_policy/policy_preview.hpp"
#include "club_policy/policy_save.hpp"
#include "game_identity/builds.hpp"

namespace velquor::bridge {
namespace {

using club_policy::policy_fixture::FakePolicyGame;
using club_policy::policy_fixture::PolicySave;
using club_policy::policy_fixture::PolicySaveOptions;

constexpr std::uint64_t kPolicySession = 7;

TEST(PolicyWriteThroughTheGate, TheTrialDecidesUnderTheWorkersPolicySession) {
  // The trial's save, grown to the size of a real one so that the save gate confirms it.
  PolicySaveOptions options;
  options.clubs = 100;
  options.ordinary_staff = 1'000;
  FakePolicyGame game(options);
  const PolicySave& save = game.save();
  const auto& map = game_identity::recorded_build_named("FM27_STEAM")->addresses;
  game.process().put_u64(PolicySave::module_slot(map.rva_humans_data), save.staff_begin());
  game.process().put_u64(PolicySave::module_slot(map.rva_humans_end),
                         save.staff_begin() + 8 * 1'000);
  const std::optional<SaveProbe> accepted = probe_save(game.session());
  ASSERT_TRUE(is_plausible(*accepted));

  const auto preview =
      club_policy::prepare_policy_preview(game.session(), kPolicySession, save.identity(1));
  ASSERT_TRUE(preview) << preview.error();
  const write_tracker::SubmittedWrite apply{{4}, {0}, preview->guard, 55, save.policy_byte(1)};

  // Another policy session (the game may have changed since the preview): refused by the trial.
  const Reply stale =
      run_write_gate(WriteGateState{&game.session(), &accepted, kPolicySession + 1, true}, apply);
  const auto* refused = std::get_if<Reply::WriteResult>(&stale.value);
  ASSERT_NE(refused, nullptr);
  EXPECT_EQ(refused->write_id, 55u);
  EXPECT_EQ(refused->message, "Stale policy attachment session");
  EXPECT_FALSE(refused->written);
  EXPECT_EQ(game.process().peek(save.policy_byte(1), 1), Bytes{4});

  const Reply done =
      run_write_gate(WriteGateState{&game.session(), &accepted, kPolicySession, true}, apply);
  const auto* confirmed = std::get_if<Reply::PolicyWriteResult>(&done.value);
  ASSERT_NE(confirmed, nullptr);
  EXPECT_EQ(confirmed->write_id, 55u);
  EXPECT_EQ(game.process().peek(save.policy_byte(1), 1), Bytes{0});
}

// The trial's save in a game the worker attaches to on its own: its module file, with the trial's
// fingerprint, in a Steam install; the humans array pointed at the staff so the gate sees a save.
struct WorkerPolicyGame {
  static constexpr std::uint32_t kPid = 4343;

  explicit WorkerPolicyGame(testing::WorkerHarness& h) : save(options()) {
    const std::filesystem::path folder =
        h.root() / testing::steam_folder(game_identity::GameRelease::Fm27);
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / "game_plugin.dll";
    const Bytes module = club_policy::policy_fixture::policy_module_file();
    fixture::write_bytes_file(file, module);
    process = &h.api.add_process(kPid);
    process->add_module("game_plugin.dll", file.string(), club_policy::policy_fixture::kModuleBase,
                        club_policy::policy_fixture::kModuleImageSize);
    // The loaded image's headers, as the game maps them.
    fixture::MemoryImage headers;
    headers.put(club_policy::policy_fixture::kModuleBase,
                ByteView(module.data(), std::min<std::size_t>(module.size(), 0x1000)));
    process->load(headers);
    process->load(save.image());
    reload();
  }

  static PolicySaveOptions options() {
    PolicySaveOptions o;
    o.clubs = 100;
    o.ordinary_staff = 1'000;
    return o;
  }
  void unload() const {
    process->put_u64(PolicySave::module_slot(map().rva_humans_data), 0);
    process->put_u64(PolicySave::module_slot(map().rva_humans_end), 0);
  }
  void reload() const {
    process->put_u64(PolicySave::module_slot(map().rva_humans_data), save.staff_begin());
    process->put_u64(PolicySave::module_slot(map().rva_humans_end),
                     save.staff_begin() + 8 * 1'000);
  }
  static const game_identity::ModuleAddresses& map() {
    return game_identity::recorded_build_named("FM27_STEAM")->addresses;
  }

  PolicySave save;
  fixture::FakeProcess* process = nullptr;
};

TEST(PolicyTrialInTheWorker, PreviewApplyThenTheSaveGoesAndTheUndoIsStale) {
  using testing::as;
  using testing::names_of;
  using Names = std::vector<std::string>;
  testing::WorkerHarness h(
      [](WorkerEnv& env) {
        // The trial's save is no save the layout checks know; its lists are not what is tried.
        env.validate = [](game_identity::AttachedGame&,
                          const SleepFn&) -> Result<std::optional<std::string>> {
          return std::optional<std::string>();
        };
        env.build_lists = [](const game_identity::AttachedGame&, const SaveProbe&,
                             const search_lists::ProgressSink&,
                             std::stop_token) -> Result<SharedSearchLists> {
          return std::make_shared<const search_lists::SearchLists>();
        };
      },
      true);
  WorkerPolicyGame game(h);
  const std::uint64_t byte = game.save.policy_byte(1);

  auto r = h.run(Command::Attach{WorkerPolicyGame::kPid});
  ASSERT_EQ(names_of(r), Names{"Attached"});
  EXPECT_EQ(h.core().session()->build.recorded, game_identity::recorded_build_named("FM27_STEAM"));
  r = h.run(Command::Poll{});
  ASSERT_FALSE(r.empty());
  ASSERT_EQ(testing::reply_name(r[0]), "SaveReady");

  r = h.run(Command::PolicyPreview{31, game.save.identity(1)});
  ASSERT_EQ(names_of(r), Names{"PolicyPreview"});
  const auto preview = as<Reply::PolicyPreview>(r[0]);
  EXPECT_EQ(preview.request_id, 31u);
  ASSERT_TRUE(preview.preview) << preview.preview.error();
  EXPECT_EQ(preview.preview->observed, (Bytes{4, 4, 4, 4, 4, 4, 4}));
  const club_policy::PolicyGuard guard = preview.preview->guard;
  EXPECT_EQ(guard.session, h.core().policy_session());

  const auto write = [&](Bytes expected, Bytes data, write_tracker::WriteId id) {
    return h.run(Command::Write{write_tracker::SubmittedWrite{expected, data, guard, id, byte}});
  };
  r = write({4}, {0}, 1);
  ASSERT_EQ(names_of(r), Names{"PolicyWriteResult"});
  EXPECT_EQ(as<Reply::PolicyWriteResult>(r[0]).write_id, 1u);
  EXPECT_EQ(as<Reply::PolicyWriteResult>(r[0]).note, std::nullopt);
  EXPECT_EQ(game.process->peek(byte, 1), Bytes{0});

  game.unload();
  EXPECT_EQ(names_of(h.run(Command::Poll{})), Names{"SaveUnloaded"});
  // While no save is accepted the gate refuses before the trial is asked.
  r = write({0}, {4}, 2);
  ASSERT_EQ(names_of(r), Names{"WriteResult"});
  EXPECT_EQ(as<Reply::WriteResult>(r[0]).message, kWriteSaveNotReady);
  EXPECT_FALSE(as<Reply::WriteResult>(r[0]).written);

  // The same save back and accepted again: the guard belongs to the session before the unload.
  game.reload();
  EXPECT_EQ(names_of(h.run(Command::Poll{})), Names{"GameDate"});
  ASSERT_EQ(testing::reply_name(h.run(Command::Poll{}).at(0)), "SaveReady");
  r = write({0}, {4}, 3);
  ASSERT_EQ(names_of(r), Names{"WriteResult"});
  EXPECT_EQ(as<Reply::WriteResult>(r[0]).write_id, 3u);
  EXPECT_EQ(as<Reply::WriteResult>(r[0]).message, "Stale policy attachment session");
  EXPECT_FALSE(as<Reply::WriteResult>(r[0]).written);
  EXPECT_EQ(game.process->peek(byte, 1), Bytes{0});
}

}  // namespace
}  // namespace velquor::bridge
