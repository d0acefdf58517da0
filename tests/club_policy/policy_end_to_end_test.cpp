// The trial end to end through the real Linux backend: a synthetic game of FM27_STEAM whose
// module file has the trial's fingerprint, previewed, applied and undone, and refused when the
// game or the session is not what the preview saw.

#ifdef __linux__

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>

#include "club_policy/policy_apply.hpp"
#include "club_policy/policy_preview.hpp"
#include "club_policy/policy_save.hpp"
#include "fixture/synthetic_game.hpp"
#include "process/memory.hpp"

namespace velquor::club_policy {
namespace {

using namespace policy_fixture;
using fixture::SyntheticGame;

constexpr std::uint64_t kSession = 3;
const Bytes kOriginal{4};
const Bytes kProposed{0};
// Protection applies to whole pages, so the address of the policy byte is rounded down to a
// multiple of this.
constexpr std::uint64_t kPage = 0x1000;

// The default file is the one the trial accepts; a test that needs a refusal passes a file with
// another fingerprint.
SyntheticGame start_game(const PolicySave& save, Bytes module_file = policy_module_file()) {
  fixture::SyntheticGameOptions options;
  // The module has to sit at kModuleBase, because the save's fixed addresses, such as that of the
  // game date, are counted from there.
  options.modules = {
      fixture::SyntheticModule{"game_plugin.dll", std::move(module_file), kModuleBase}};
  options.image = save.image();
  auto game = SyntheticGame::start(std::move(options));
  if (!game) {
    ADD_FAILURE() << game.error();
    // There is no game to return at this point, and ADD_FAILURE alone would let the function run
    // on into the move below.
    std::abort();
  }
  return std::move(*game);
}

// The session as attaching leaves it for a pinned FM27_STEAM game.
game_identity::AttachedGame attach(const SyntheticGame& game) {
  game_identity::AttachedGame session;
  // The handle comes from the platform's default API, so the preview's reads and the guarded write
  // act on another live process and not on a fake.
  auto handle = process::open_game_process(process::default_process_api(), game.pid());
  if (!handle) {
    ADD_FAILURE() << handle.error();
    std::abort();
  }
  const fixture::LoadedModule& module = game.module("game_plugin.dll");
  session.process = std::move(*handle);
  session.pid = game.pid();
  session.module_base = module.base;
  // One past the last byte of the module.
  session.module_end = module.base + module.size;
  session.module_path = module.path.string();
  session.build = fm27_steam_build();
  session.release = game_identity::GameRelease::Fm27;
  session.store = game_identity::Storefront::Steam;
  session.pinned = true;
  session.chosen = "FM27_STEAM";
  return session;
}

std::uint8_t game_byte(SyntheticGame& game, std::uint64_t address) {
  auto bytes = game.read(address, 1);
  if (!bytes) {
    ADD_FAILURE() << bytes.error();
    // Neither 4 nor 0, so the caller's own comparison fails too.
    return 0xFF;
  }
  return (*bytes)[0];
}

std::string text_of(const PolicyOutcome& outcome) {
  return outcome.result ? std::string() : outcome.result.error();
}

// The address is the start of the witness and the offset is its first differing byte.
std::string stale_text(std::string_view label, std::uint64_t address, std::uint64_t offset) {
  return fmt::format(
      "Stale policy preview/Undo: {} at 0x{:X} (+0x{:X}) changed; identity, ownership, date, "
      "policy or save must be rechecked",
      label, address, offset);
}

class PolicyEndToEnd : public ::testing::Test {
 protected:
  // Members are built in the order of their declaration: the save first, then a game from its
  // image, then a session from the running game's pid and module. Declaring them in another order
  // would make a constructor use a member that does not exist yet.
  PolicyEndToEnd() : game(start_game(save)), session(attach(game)) {}

  Result<PolicyPreview> preview() {
    return prepare_policy_preview(session, kSession, save.identity(1));
  }
  PolicyOutcome write(const PolicyGuard& guard, ByteView expected, ByteView data) {
    return apply_policy_byte(guard, session, kSession, save.policy_byte(1), expected, data);
  }

  PolicySave save;
  SyntheticGame game;
  game_identity::AttachedGame session;
};

TEST_F(PolicyEndToEnd, PreviewApplyAndUndo) {
  const auto previewed = preview();
  ASSERT_TRUE(previewed) << previewed.error();
  EXPECT_EQ(previewed->observed, Bytes(7, 4));
  EXPECT_EQ(previewed->guard.witnesses.size(), 15u);
  EXPECT_EQ(previewed->guard.pid, game.pid());

  EXPECT_EQ(write(previewed->guard, kOriginal, kProposed), PolicyOutcome::confirmed(std::nullopt));
  EXPECT_EQ(game_byte(game, save.policy_byte(1)), 0);
  // The table has seven policy bytes. The six after the first must still be 4, which shows that
  // the write was one byte long.
  EXPECT_EQ(game.read(save.policy_byte(1) + 1, 6), Bytes(6, 4));

  // Reuses the guard of the preview made before the Apply. No new preview could be made at this
  // point, as one requires all seven bytes to be 4.
  EXPECT_EQ(write(previewed->guard, kProposed, kOriginal), PolicyOutcome::confirmed(std::nullopt));
  EXPECT_EQ(game_byte(game, save.policy_byte(1)), 4);
}

TEST_F(PolicyEndToEnd, AnotherBuildOrModuleFileIsRefused) {
  const std::string unsupported = "Policy trial unsupported for this platform/build/fingerprint";
  // Only the session's build changes here; the process and its module file remain the accepted
  // ones. The second half attaches a new session with the Steam build, so there the file alone
  // causes the refusal.
  session.build =
      game_identity::game_build_of(*game_identity::recorded_build_named("FM27_GAMEPASS"));
  EXPECT_EQ(preview().error(), unsupported);

  // The same save in a game whose module file is not the one the trial knows.
  SyntheticGame other = start_game(save, policy_module_file(0x0123456789ABCDEF));
  game_identity::AttachedGame other_session = attach(other);
  const auto refused = prepare_policy_preview(other_session, kSession, save.identity(1));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), unsupported);
}

TEST_F(PolicyEndToEnd, ChangesOfTheGameBetweenPreviewAndApplyAreRefused) {
  struct Case {
    const char* label;
    std::uint64_t address;
    Bytes bytes;
    std::string error;
  };
  // Each row overwrites a single byte of a witness. In the last row it is the second byte of the
  // team's club pointer, so the difference is reported at kTeamClubOffset + 1.
  const Case cases[] = {
      {"the game date moved",
       PolicySave::date_address(),
       {201},
       stale_text("game date", PolicySave::date_address(), 0)},
      {"the policy byte already changed",
       save.policy_byte(1),
       {0},
       stale_text("club info", save.club_info(1), kPolicyOffset)},
      {"the manager left the club",
       save.manager_team(0) + kTeamClubOffset + 1,
       {0x20},
       stale_text("retained save record", save.manager_team(0), kTeamClubOffset + 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // A new preview for each row, taken while memory is in its original state.
    const auto previewed = preview();
    ASSERT_TRUE(previewed) << previewed.error();
    auto before = game.read(c.address, c.bytes.size());
    ASSERT_TRUE(before) << before.error();
    ASSERT_TRUE(game.write(c.address, c.bytes));
    EXPECT_EQ(write(previewed->guard, kOriginal, kProposed), PolicyOutcome::refused(c.error));
    // Puts the game back for the next row. Without it the next preview would start from altered
    // data, and after the policy byte row it would be refused because one of the seven bytes is 0.
    ASSERT_TRUE(game.write(c.address, *before));
  }
  EXPECT_EQ(game_byte(game, save.policy_byte(1)), 4);
}

TEST_F(PolicyEndToEnd, AGuardOfAnotherSessionOrProcessIsRefused) {
  const auto previewed = preview();
  ASSERT_TRUE(previewed) << previewed.error();

  // The worker attached again: a new session value, the same process.
  EXPECT_EQ(apply_policy_byte(previewed->guard, session, kSession + 1, save.policy_byte(1),
                              kOriginal, kProposed),
            PolicyOutcome::refused("Stale policy attachment session"));

  // Another game process with the same save under the same session value.
  SyntheticGame other = start_game(save);
  game_identity::AttachedGame other_session = attach(other);
  EXPECT_EQ(apply_policy_byte(previewed->guard, other_session, kSession, save.policy_byte(1),
                              kOriginal, kProposed),
            PolicyOutcome::refused("Stale policy attachment session"));
  EXPECT_EQ(game_byte(other, save.policy_byte(1)), 4);
  EXPECT_EQ(game_byte(game, save.policy_byte(1)), 4);
}

TEST_F(PolicyEndToEnd, AWriteThatDoesNotLandIsNotConfirmed) {
  const auto previewed = preview();
  ASSERT_TRUE(previewed) << previewed.error();
  // The page of the policy byte turns read-only: the write fails, the byte stays.
  const std::uint64_t page = save.policy_byte(1) / kPage * kPage;
  // The page stays readable, so the validation before the write passes and the write itself is the
  // first step to fail.
  ASSERT_TRUE(game.protect(page, kPage, fixture::Protection::Read));
  const PolicyOutcome outcome = write(previewed->guard, kOriginal, kProposed);
  EXPECT_EQ(outcome.kind(), PolicyOutcomeKind::NotConfirmed);
  // The write call was made, so the outcome has to allow for changed memory even though the byte
  // turns out to be the old one.
  EXPECT_TRUE(outcome.written);
  // The read-back expects the requested 0 and finds 4, which gives the stale text at
  // kPolicyOffset. The write error follows in its quoted form, with error 14 printed as
  // 0x0000000E.
  EXPECT_EQ(
      text_of(outcome),
      fmt::format("Policy write not confirmed; memory may have changed. {}. Write API: "
                  "Err(\"WriteProcessMemory at 0x{:X}: Bad address (0x0000000E)\"). Inspect "
                  "readback before retrying; the untouched backup is the recovery path.",
                  stale_text("club info", save.club_info(1), kPolicyOffset), save.policy_byte(1)));
  EXPECT_EQ(game_byte(game, save.policy_byte(1)), 4);
}

}  // namespace
}  // namespace velquor::club_policy

#endif  // __linux__
