// Map validation on the in-memory fake: pinned and unpinned games, the fallback over the other
// recorded builds with its stability re-check, the status, the chosen build and the texts.

#include "address_map/layout_validate.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "core/sample.hpp"
#include "fixture/fake_process.hpp"
#include "game_identity/builds.hpp"
#include "address_map/good_save.hpp"
#include "address_map/module_arrays.hpp"

namespace velquor::address_map {
namespace {

using game_identity::AttachedGame;
using game_identity::LayoutCheck;
using game_identity::MapStatus;
using testing::GoodSave;
using testing::SaveCounts;

constexpr std::uint32_t kPid = 4242;

const game_identity::RecordedBuild& build_named(std::string_view name) {
  return *game_identity::recorded_build_named(name);
}

// An unpinned game as attaching leaves it: the first candidate's map, awaiting a save.
void unpin(AttachedGame& game, const game_identity::RecordedBuild& build,
           game_identity::Storefront store) {
  game.pinned = false;
  game.status = MapStatus::awaiting_save();
  game.chosen.reset();
  game.store = store;
  game.build = game_identity::GameBuild{
      build.addresses, &build,
      game_identity::BuildRecognition::detected(game_identity::DetectionQuality::MatchesRecorded),
      store};
}

void pin(AttachedGame& game, const game_identity::RecordedBuild& build) {
  game.pinned = true;
  game.status = MapStatus::pinned();
  game.chosen = std::string(build.name);
  game.build = game_identity::game_build_of(build);
}

// Counts the pauses instead of taking them.
struct Sleeps {
  std::vector<std::chrono::milliseconds> taken;
  std::function<void()> during;  // what the game does meanwhile
  SleepFn fn() {
    return [this](std::chrono::milliseconds ms) {
      taken.push_back(ms);
      if (during) during();
    };
  }
};

// Validation passed without a warning.
::testing::AssertionResult passed(const Result<std::optional<std::string>>& result) {
  if (!result) return ::testing::AssertionFailure() << result.error();
  if (*result) return ::testing::AssertionFailure() << "warning: " << **result;
  return ::testing::AssertionSuccess();
}

std::string summary_of(const AttachedGame& game) {
  return game.last_validation ? validation_summary(*game.last_validation) : "none";
}

// The six checks of a map whose arrays cannot be read at all, as the summary shows them.
std::string unreadable_summary(std::uint64_t humans_word, std::uint64_t staff_word,
                               std::uint64_t clubs_word, bool finance_class) {
  const auto error = [](std::uint64_t a) {
    return fmt::format("ReadProcessMemory at 0x{:X}: Bad address (0x0000000E)", a);
  };
  return fmt::format(
      "players 0/0 (0%, need 95%) \u2014 {}\n"
      "staff 0/0 (0%, need 95%) \u2014 {}\n"
      "clubs 0/0 (0%, need 95%) \u2014 {}\n"
      "club finance 0/0 (0%, need at least one) \u2014 {}\n"
      "contracts 0/0 (0%, need at least one) \u2014 not applicable: no sampled player has a "
      "contract\n"
      "stadium 0/0 (0%, need at least one) \u2014 not applicable: stadium root chain offsets are "
      "not mapped in the layout",
      error(humans_word), error(staff_word), error(clubs_word),
      finance_class ? error(clubs_word) : "not applicable: no finance class for this build");
}

TEST(ValidateLayout, AGoodSavePassesUnpinnedAndPinned) {
  for (const char* name : {"FM24_EPIC", "FM26_STEAM", "FM27_GAMEPASS_27_1"}) {
    SCOPED_TRACE(name);
    const game_identity::RecordedBuild& build = build_named(name);
    const GoodSave s(build);
    fixture::FakeProcessApi api;
    AttachedGame game = s.save.attach_fake(api, kPid);
    Sleeps sleeps;

    unpin(game, build, build.store);
    game.status = MapStatus::failed("an earlier failure");
    auto result = validate_layout(game, sleeps.fn());
    ASSERT_TRUE(result) << result.error();
    EXPECT_EQ(*result, std::nullopt);
    EXPECT_EQ(game.status, MapStatus::validated());
    EXPECT_EQ(game.chosen, name);
    EXPECT_EQ(game.build.recorded, &build);
    ASSERT_TRUE(game.last_validation.has_value());
    EXPECT_EQ(game.last_validation->size(), 6u);

    pin(game, build);
    game.last_validation.reset();
    result = validate_layout(game, sleeps.fn());
    ASSERT_TRUE(result) << result.error();
    EXPECT_EQ(*result, std::nullopt);
    EXPECT_EQ(game.status, MapStatus::pinned());
    EXPECT_EQ(game.chosen, name);
    EXPECT_TRUE(game.last_validation.has_value());
    EXPECT_TRUE(sleeps.taken.empty());
  }
}

TEST(ValidateLayout, APinnedGameOnlyWarns) {
  const game_identity::RecordedBuild& build = build_named("FM27_GAMEPASS");
  GoodSave s(build, SaveCounts{20, 20, 20});
  for (const std::uint64_t club : {s.clubs[0], s.clubs[9]}) {
    s.put(club, s.club_offsets.full_name, std::uint64_t{0});
    s.put(club, s.club_offsets.name, std::uint64_t{0});
  }
  fixture::FakeProcessApi api;
  AttachedGame game = s.save.attach_fake(api, kPid);
  pin(game, build);
  Sleeps sleeps;
  const auto result = validate_layout(game, sleeps.fn());
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(*result, "Layout validation warning: " + summary_of(game));
  EXPECT_NE(result->value().find("clubs 18/20 (90%, need 95%)"), std::string::npos);
  EXPECT_EQ(game.status, MapStatus::pinned());
  EXPECT_EQ(game.chosen, "FM27_GAMEPASS");
  EXPECT_EQ(game.build, game_identity::game_build_of(build));
  EXPECT_TRUE(sleeps.taken.empty());
}

TEST(ValidateLayout, AScannedMapIsNamedScanned) {
  // A map of free addresses, recognised as a complete scan, on the 2026 release.
  game_identity::ModuleAddresses map = build_named("FM26_STEAM").addresses;
  map.rva_humans_data = 0x3000;
  map.rva_humans_end = 0x3008;
  map.rva_staff_data = 0x3010;
  map.rva_staff_end = 0x3018;
  map.rva_clubs_data = 0x3020;
  map.rva_clubs_end = 0x3028;
  map.rva_stadium_base = 0x3030;
  GoodSave s(build_named("FM26_STEAM"), SaveCounts{20, 20, 20}, map);
  fixture::FakeProcessApi api;
  AttachedGame game = s.save.attach_fake(api, kPid);
  ASSERT_FALSE(game.build.recognition.is_recorded());
  Sleeps sleeps;
  EXPECT_TRUE(passed(validate_layout(game, sleeps.fn())));
  EXPECT_EQ(game.chosen, "scanned");
  EXPECT_EQ(game.status, MapStatus::validated());

  // The same map failing: the only recorded build of the release fails the quick check (its
  // words are not in this module), so one line, for the scanned map.
  for (std::uint64_t i = 0; i < 2; ++i) {
    s.put(s.staff[i * 5], s.staff_offsets.dob, std::uint32_t{0});
  }
  fixture::FakeProcessApi api2;
  AttachedGame broken = s.save.attach_fake(api2, kPid);
  const auto failed = validate_layout(broken, sleeps.fn());
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(),
            "Layout validation failed (staff): scanned: players 20/20 (100%, need 95%)\n"
            "staff 18/20 (90%, need 95%)\n"
            "clubs 20/20 (100%, need 95%)\n"
            "club finance 0/0 (0%, need at least one) \u2014 not applicable: no finance class for "
            "this build\n"
            "contracts 20/20 (100%, need 90%)\n"
            "stadium 0/0 (0%, need at least one) \u2014 not applicable: stadium root chain "
            "offsets are not mapped in the layout");
  EXPECT_EQ(broken.status, MapStatus::failed(failed.error()));
  EXPECT_EQ(broken.chosen, std::nullopt);
  EXPECT_TRUE(sleeps.taken.empty());
}

TEST(ValidateLayout, TheInstalledRecordedBuildIsNotTriedAgain) {
  // The Game Pass map itself fails its players check, though its arrays are large enough to pass
  // the quick check a fallback starts with: tried again, it would pass that check, pause and add
  // a second line. The other two builds of the release are not in the module.
  const game_identity::RecordedBuild& build = build_named("FM27_GAMEPASS");
  GoodSave s(build);
  for (const std::uint64_t player : s.players) s.put(player, s.player_offsets.ca, std::uint16_t{0});
  fixture::FakeProcessApi api;
  AttachedGame game = s.save.attach_fake(api, kPid);
  ASSERT_TRUE(quick_check_arrays(game).has_value());
  unpin(game, build, game_identity::Storefront::GamePass);
  Sleeps sleeps;
  const auto result = validate_layout(game, sleeps.fn());
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(),
            "Layout validation failed (players): FM27_GAMEPASS: players 0/256 (0%, need 95%)\n"
            "staff 128/128 (100%, need 95%)\n"
            "clubs 100/100 (100%, need 95%)\n"
            "club finance 1/1 (100%, need at least one)\n"
            "contracts 256/256 (100%, need 90%)\n"
            "stadium 0/0 (0%, need at least one) \u2014 not applicable: stadium root chain "
            "offsets are not mapped in the layout");
  EXPECT_TRUE(sleeps.taken.empty());
}

// An FM27 save laid out for the first Game Pass build, whose arrays the later Game Pass map
// finds too (its words lie in the same module section). The Steam map reads nothing: its words
// lie past the end of this module.
struct TwoMapSave {
  TwoMapSave() : s(build_named("FM27_GAMEPASS_27_1")) {
    const game_identity::ModuleAddresses& other = build_named("FM27_GAMEPASS").addresses;
    s.save.set_array_words(other.rva_humans_data, other.rva_humans_end, s.save.humans().begin,
                           s.save.humans().end);
    s.save.set_array_words(other.rva_staff_data, other.rva_staff_end, s.save.staff().begin,
                           s.save.staff().end);
    s.save.set_array_words(other.rva_clubs_data, other.rva_clubs_end, s.save.clubs().begin,
                           s.save.clubs().end);
  }
  AttachedGame attach_on_steam_map(fixture::FakeProcessApi& api) {
    AttachedGame game = s.save.attach_fake(api, kPid);
    unpin(game, build_named("FM27_STEAM"), game_identity::Storefront::Steam);
    return game;
  }
  std::string steam_summary() const {
    const game_identity::ModuleAddresses& steam = build_named("FM27_STEAM").addresses;
    const std::uint64_t base = s.save.module_base();
    return unreadable_summary(base + steam.rva_humans_data, base + steam.rva_staff_data,
                              base + steam.rva_clubs_data, true);
  }
  GoodSave s;
};

TEST(ValidateLayout, TheFallbackInstallsTheFirstRecordedBuildThatPasses) {
  TwoMapSave two;
  fixture::FakeProcessApi api;
  AttachedGame game = two.attach_on_steam_map(api);
  Sleeps sleeps;
  const auto result = validate_layout(game, sleeps.fn());
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(*result, std::nullopt);
  const game_identity::RecordedBuild& chosen = build_named("FM27_GAMEPASS_27_1");
  EXPECT_EQ(game.chosen, "FM27_GAMEPASS_27_1");
  EXPECT_EQ(game.status, MapStatus::validated());
  EXPECT_EQ(game.build.recorded, &chosen);
  EXPECT_EQ(game.build.addresses, chosen.addresses);
  EXPECT_EQ(game.build.recognition, game_identity::BuildRecognition::detected(
                                        game_identity::DetectionQuality::MatchesRecorded));
  EXPECT_EQ(game.build.store, game_identity::Storefront::Steam);  // the store stays
  ASSERT_TRUE(game.last_validation.has_value());
  for (const LayoutCheck& c : *game.last_validation) EXPECT_TRUE(c.ok) << c.name;
  EXPECT_EQ(sleeps.taken, (std::vector<std::chrono::milliseconds>{std::chrono::milliseconds(200)}));
}

TEST(ValidateLayout, EveryAttemptIsListedAndTheEntryMapNamesTheFailure) {
  // The first Game Pass build's humans words are broken, so only the later Game Pass map reaches
  // the checks; it fails club finance (the finance objects carry the other build's class).
  TwoMapSave two;
  const game_identity::ModuleAddresses& first = build_named("FM27_GAMEPASS_27_1").addresses;
  two.s.save.set_array_words(first.rva_humans_data, first.rva_humans_end, 0, 0);
  fixture::FakeProcessApi api;
  AttachedGame game = two.attach_on_steam_map(api);
  Sleeps sleeps;
  const auto result = validate_layout(game, sleeps.fn());
  ASSERT_FALSE(result);
  const std::string later = summary_of(game);
  EXPECT_NE(later.find("club finance 0/100 (0%, need at least one) \u2014 unresolved full "
                       "finance object"),
            std::string::npos)
      << later;
  EXPECT_EQ(result.error(), "Layout validation failed (players): FM27_STEAM: " +
                                two.steam_summary() + "\nFM27_GAMEPASS: " + later);
  EXPECT_EQ(game.status, MapStatus::failed(result.error()));
  EXPECT_EQ(game.chosen, std::nullopt);
  EXPECT_EQ(sleeps.taken.size(), 1u);
}

TEST(ValidateLayout, ACandidateWhoseCountsMoveIsSkipped) {
  // The first Game Pass build would pass, but its humans array changes during the pause; the
  // later Game Pass map then reaches the checks and fails them (see above).
  struct Case {
    const char* what;
    bool unreadable;  // else one more human
  };
  const Case cases[] = {{"counts move", false}, {"arrays go away", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TwoMapSave two;
    fixture::FakeProcessApi api;
    AttachedGame game = two.attach_on_steam_map(api);
    fixture::FakeProcess& process = api.process(kPid);
    const std::uint64_t end_word =
        two.s.save.module_base() + build_named("FM27_GAMEPASS_27_1").addresses.rva_humans_end;
    Sleeps sleeps;
    sleeps.during = [&] {
      if (sleeps.taken.size() != 1) return;
      if (c.unreadable) {
        process.fail_reads_at(end_word);
      } else {
        process.put_u64(end_word, two.s.save.humans().end + 8);
      }
    };
    const auto result = validate_layout(game, sleeps.fn());
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().find("FM27_GAMEPASS_27_1:"), std::string::npos);
    EXPECT_NE(result.error().find("\nFM27_GAMEPASS: players 256/256"), std::string::npos);
    EXPECT_EQ(sleeps.taken.size(), 2u);
  }
}

TEST(ValidateLayout, OneValidationReadsWhatTheCapsAllowWhateverTheSaveSize) {
  // 256 players (the cap), 2,000 and 2,000,000: the sampled players are the same kind of record
  // in all three, so the reads must be the same.
  const game_identity::RecordedBuild& build = build_named("FM27_STEAM");
  std::vector<std::uint64_t> reads;
  for (const std::uint64_t humans : {256u, 2'000u, 2'000'000u}) {
    SCOPED_TRACE(humans);
    GoodSave s(build, SaveCounts{256, 1'000, 100});
    std::vector<std::uint64_t> array(humans, 0);
    const std::vector<std::uint64_t> positions = sample_positions(humans, kPlayerSampleCap);
    for (std::size_t i = 0; i < positions.size(); ++i) array[positions[i]] = s.players[i];
    s.save.set_humans(array);
    fixture::FakeProcessApi api;
    AttachedGame game = s.save.attach_fake(api, kPid);
    unpin(game, build, build.store);
    api.reset_calls();
    Sleeps sleeps;
    ASSERT_TRUE(passed(validate_layout(game, sleeps.fn())));
    reads.push_back(api.calls().reads + api.calls().scatter_pieces);
  }
  EXPECT_EQ(reads[0], reads[1]);
  EXPECT_EQ(reads[1], reads[2]);
  // Six array words, and for every sampled record its slot plus the loader's own reads (about
  // a dozen today): a fixed number, far from anything that grows with the save.
  EXPECT_LT(reads[0], 32u * (256 + 128 + 100));
}

}  // namespace
}  // namespace velquor::address_map
