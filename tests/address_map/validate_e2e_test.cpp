// Validation end to end: the synthetic game process holds a save, the editor reads it through the
// Linux backend.

#ifdef __linux__

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "fixture/synthetic_game.hpp"
#include "game_identity/builds.hpp"
#include "address_map/good_save.hpp"
#include "address_map/layout_validate.hpp"

namespace velquor::address_map {
namespace {

using fixture::SyntheticGame;
using game_identity::AttachedGame;
using game_identity::MapStatus;

// The name must be that of a recorded build, as the pointer found is dereferenced without a check.
// The result is a reference to the recorded entry itself, not a copy, so a test can compare builds
// by address.
const game_identity::RecordedBuild& build_named(std::string_view name) {
  return *game_identity::recorded_build_named(name);
}

// Keeps the synthetic process together with the attachment that reads it. Members are destroyed in
// reverse order, so the attachment goes before the game does.
struct Running {
  SyntheticGame game;
  AttachedGame attached;
};

// The save's game running, attached unpinned with `installed`'s map as attaching would leave it.
Running start(const testing::GoodSave& s, const game_identity::RecordedBuild& installed) {
  auto game = SyntheticGame::start(s.save.synthetic_options());
  if (!game) {
    // A gtest ASSERT needs a function returning void, so the failure is recorded with its text and
    // the run is then aborted.
    ADD_FAILURE() << game.error();
    std::abort();
  }
  auto attached = s.save.attach_synthetic(*game);
  if (!attached) {
    ADD_FAILURE() << attached.error();
    std::abort();
  }
  // What attach_synthetic set is overwritten from here on: no pin, no chosen build and a status
  // still waiting for a save, so the values the tests check afterwards can only come from
  // validate_layout.
  attached->pinned = false;
  attached->status = MapStatus::awaiting_save();
  attached->chosen.reset();
  attached->store = installed.store;
  attached->build = game_identity::GameBuild{
      installed.addresses, &installed,
      game_identity::BuildRecognition::detected(game_identity::DetectionQuality::MatchesRecorded),
      installed.store};
  return Running{std::move(*game), std::move(*attached)};
}

TEST(ValidateEndToEnd, AGoodSaveValidatesThroughTheBackend) {
  const game_identity::RecordedBuild& build = build_named("FM27_GAMEPASS");
  const testing::GoodSave s(build);
  Running r = start(s, build);
  std::vector<std::chrono::milliseconds> sleeps;
  // The sleep passed in only notes the length asked for, so the test never waits and can check the
  // pauses themselves.
  const auto result =
      validate_layout(r.attached, [&](std::chrono::milliseconds ms) { sleeps.push_back(ms); });
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(*result, std::nullopt);
  EXPECT_EQ(r.attached.status, MapStatus::validated());
  EXPECT_EQ(r.attached.chosen, "FM27_GAMEPASS");
  EXPECT_TRUE(sleeps.empty());
}

TEST(ValidateEndToEnd, TheFallbackInstallsTheBuildTheSaveFits) {
  // Attached with the Steam map, whose words lie past this module; only the later Game Pass
  // build's map fits.
  const game_identity::RecordedBuild& fits = build_named("FM27_GAMEPASS");
  const testing::GoodSave s(fits);
  Running r = start(s, build_named("FM27_STEAM"));
  std::vector<std::chrono::milliseconds> sleeps;
  const auto result =
      validate_layout(r.attached, [&](std::chrono::milliseconds ms) { sleeps.push_back(ms); });
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(*result, std::nullopt);
  EXPECT_EQ(r.attached.status, MapStatus::validated());
  EXPECT_EQ(r.attached.chosen, "FM27_GAMEPASS");
  // Compared by address: the build installed must be the recorded entry itself.
  EXPECT_EQ(r.attached.build.recorded, &fits);
  EXPECT_EQ(r.attached.build.addresses, fits.addresses);
  // Exactly one pause of 200 ms is expected here, against none when the first map fits.
  EXPECT_EQ(sleeps, (std::vector<std::chrono::milliseconds>{std::chrono::milliseconds(200)}));
  ASSERT_TRUE(r.attached.last_validation.has_value());
  // The checks kept must be those of the map that fitted; a failed one left over from the Steam
  // map would show up here by name.
  for (const game_identity::LayoutCheck& c : *r.attached.last_validation)
    EXPECT_TRUE(c.ok) << c.name;
}

}  // namespace
}  // namespace velquor::address_map

#endif  // __linux__
