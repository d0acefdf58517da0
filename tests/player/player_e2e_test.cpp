// One player loaded from the synthetic game process through the system's backend, field by field.

#include <gtest/gtest.h>

#include "fields/field_access.hpp"
#include "fixture/synthetic_game.hpp"
#include "player/fm27_player_save.hpp"
#include "player/player_loader.hpp"

namespace velquor::player {
namespace {

using namespace velquor::player::testing;

// Each test builds a save in memory, starts a synthetic game from it, attaches and runs
// load_player_profile against that process. The FM27 test covers both object layouts and loads
// again after a write, while the FM24 test fills in just a few fields. ASSERT guards each step
// whose result is dereferenced next.
TEST(PlayerEndToEnd, LoadsAnFm27PlayerFromTheSyntheticGame) {
  for (const bool player_coach : {false, true}) {
    const Fm27PlayerSave s = build_fm27_player(player_coach);
    auto game = fixture::SyntheticGame::start(s.save.synthetic_options());
    ASSERT_TRUE(game) << game.error();
    auto attached = s.save.attach_synthetic(*game);
    ASSERT_TRUE(attached) << attached.error();

    auto profile = load_player_profile(*attached, s.player, 0);
    ASSERT_TRUE(profile) << profile.error();
    // A player-coach object carries 248 extra bytes at offset 648; the loader cuts them out, so
    // the same expectations fit both passes.
    EXPECT_EQ(profile->player_coach_extra, player_coach ? 248u : 0u);
    expect_full_fm27_profile(*profile, s);

    // The game changes a value; a new load sees it.
    const std::uint8_t days[] = {7, 0};
    // Days out is a little-endian u16 at +40, so {7, 0} reads as 7. It must not drop below the
    // light days at +42, or the whole injury list becomes unavailable.
    ASSERT_TRUE(game->write(s.injury + 40, days));
    auto reloaded = load_player_profile(*attached, s.player, 0);
    ASSERT_TRUE(reloaded) << reloaded.error();
    ASSERT_TRUE(reloaded->injuries.has_entries());
    EXPECT_EQ(reloaded->injuries.entries.front().days, 7u);
  }
}

TEST(PlayerEndToEnd, LoadsAnFm24PlayerFromTheModuleNamedFmExe) {
  // FM24: names at 0x2D0 and 0x2D8, p_uid (u16) at 0x284, the date word in fm.exe itself.
  fixture::SaveBuilder save(*game_identity::recorded_build_named("FM24_STEAM"));
  save.set_date(2023, 250);
  fixture::Record record(1000);
  record.u16(0x284, 4321)
      .ptr(0x2D0, save.add_name_record("Bruno"))
      .ptr(0x2D8, save.add_name_record("Alves"));
  const std::uint64_t player = save.add_player(fixture::PlayerObject{record, false, {}, std::nullopt});
  auto game = fixture::SyntheticGame::start(save.synthetic_options());
  ASSERT_TRUE(game) << game.error();
  auto attached = save.attach_synthetic(*game);
  ASSERT_TRUE(attached) << attached.error();
  auto profile = load_player_profile(*attached, player, 5);
  ASSERT_TRUE(profile) << profile.error();
  EXPECT_EQ(profile->name, "Bruno Alves");
  EXPECT_EQ(fields::read_u32_by_key(profile->images(), "p_uid"), 4321u);
  // The raw word packs the year above bit 16 and the day in the low 9 bits.
  EXPECT_EQ(profile->game_date, (ProfileDate{1, (2023u << 16) | 250u, 2023, 250}));
  // The record leaves the holder pointer at 248 zero, which FM24 reads as a known empty list, not
  // an unavailable one.
  EXPECT_EQ(profile->injuries, DetailList<InjuryEntry>::of(std::vector<InjuryEntry>{}));
  EXPECT_FALSE(profile->languages.has_value());
}

}  // namespace
}  // namespace velquor::player
