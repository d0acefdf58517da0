// A contract-policy write through the write gate: past the gate's first three checks it is the
// trial's guarded apply that decides, under the worker's policy session value; its confirmation is
// answered as a confirmed write, its refusal with the trial's text.

#include <gtest/gtest.h>

#include <optional>

#include "bridge/save_gate.hpp"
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

}  // namespace
}  // namespace velquor::bridge
