// Validation end to end: the synthetic game process holds a save, the editor reads it through the
// Linux backend.

#ifdef __linux__

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "fixture/synthetic_game.hpp"
#include "process/builds.hpp"
#include "validation/good_save.hpp"
#include "validation/layout_validate.hpp"

namespace velquor::validation {
namespace {

using fixture::SyntheticGame;
using process::AttachedGame;
using process::MapStatus;

const process::RecordedBuild& build_named(std::string_view name) {
  return *process::recorded_build_named(name);
}

struct Running {
  SyntheticGame game;
  AttachedGame attached;
};

// The save's game running, attached unpinned with `installed`'s map as attaching would leave it.
Running start(const testing::GoodSave& s, const process::RecordedBuild& installed) {
  auto game = SyntheticGame::start(s.save.synthetic_options());
  if (!game) {
    ADD_FAILURE() << game.error();
    std::abort();
  }
  auto attached = s.save.attach_synthetic(*game);
  if (!attached) {
    ADD_FAILURE() << attached.error();
    std::abort();
  }
  attached->pinned = false;
  attached->status = MapStatus::awaiting_save();
  attached->chosen.reset();
  attached->store = installed.store;
  attached->build = process::GameBuild{
      installed.addresses, &installed,
      process::BuildRecognition::detected(process::DetectionQuality::MatchesRecorded),
      installed.store};
  return Running{std::move(*game), std::move(*attached)};
}

TEST(ValidateEndToEnd, AGoodSaveValidatesThroughTheBackend) {
  const process::RecordedBuild& build = build_named("FM27_GAMEPASS");
  const testing::GoodSave s(build);
  Running r = start(s, build);
  std::vector<std::chrono::milliseconds> sleeps;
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
  const process::RecordedBuild& fits = build_named("FM27_GAMEPASS");
  const testing::GoodSave s(fits);
  Running r = start(s, build_named("FM27_STEAM"));
  std::vector<std::chrono::milliseconds> sleeps;
  const auto result =
      validate_layout(r.attached, [&](std::chrono::milliseconds ms) { sleeps.push_back(ms); });
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(*result, std::nullopt);
  EXPECT_EQ(r.attached.status, MapStatus::validated());
  EXPECT_EQ(r.attached.chosen, "FM27_GAMEPASS");
  EXPECT_EQ(r.attached.build.recorded, &fits);
  EXPECT_EQ(r.attached.build.addresses, fits.addresses);
  EXPECT_EQ(sleeps, (std::vector<std::chrono::milliseconds>{std::chrono::milliseconds(200)}));
  ASSERT_TRUE(r.attached.last_validation.has_value());
  for (const process::LayoutCheck& c : *r.attached.last_validation) EXPECT_TRUE(c.ok) << c.name;
}

}  // namespace
}  // namespace velquor::validation

#endif  // __linux__
