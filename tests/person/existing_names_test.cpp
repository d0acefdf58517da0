// The existing-names list: every name record players and staff point to, counted per slot, in its
// fixed order, with player-coach and human-manager objects read at their moved offsets.

#include "person/existing_names.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fields/schema.hpp"
#include "fixture/fake_process.hpp"
#include "fixture/save_builder.hpp"
#include "fixture/staff_club_builder.hpp"
#include "game_identity/builds.hpp"

namespace velquor::person {
namespace {

using fixture::PlayerObject;
using fixture::Record;
using fixture::SaveBuilder;
using fixture::StaffSpec;

// FM27 player name slots in the plain layout; a player-coach object has them 248 bytes on.
constexpr std::uint64_t kPlayerFirst = 0x2D8;
constexpr std::uint64_t kPlayerLast = 0x2E0;
constexpr std::uint64_t kPlayerCommon = 0x2E8;
constexpr std::uint64_t kCoachInsert = 648;

const game_identity::RecordedBuild& fm27() {
  return *game_identity::recorded_build_named("FM27_STEAM");
}

class ExistingNames : public ::testing::Test {
 protected:
  explicit ExistingNames(const game_identity::RecordedBuild& build = fm27()) : save(build) {}

  std::uint64_t player(std::uint64_t first, std::uint64_t last, std::uint64_t common,
                       bool coach = false, Bytes coach_block = {}) {
    Record record(992);
    record.ptr(kPlayerFirst, first).ptr(kPlayerLast, last).ptr(kPlayerCommon, common);
    return save.add_player(PlayerObject{record, coach, std::move(coach_block), std::nullopt});
  }
  // A staff member pointing its three name slots at existing records.
  std::uint64_t staff(std::uint64_t first, std::uint64_t last, std::uint64_t common,
                      bool human_manager) {
    StaffSpec spec;
    spec.human_manager = human_manager;
    const auto at = add_staff(save, fixture::fm27_staff_layout(), spec);
    // Written in the plain layout's places, or the moved ones of a human manager.
    const std::uint64_t shift = human_manager ? 832 : 0;
    save.place_u64(at.record + 0x150 + shift, first);
    save.place_u64(at.record + 0x158 + shift, last);
    save.place_u64(at.record + 0x160 + shift, common);
    return at.record;
  }
  std::optional<std::vector<NameEntry>> load() {
    game = save.attach_fake(api);
    api.reset_calls();
    const EntityArray humans{save.humans().begin, save.humans().count(8)};
    const EntityArray staff_array{save.staff().begin, save.staff().count(8)};
    return load_existing_names(game, humans, staff_array);
  }

  SaveBuilder save;
  fixture::FakeProcessApi api;
  game_identity::AttachedGame game;
};

TEST_F(ExistingNames, CountsSortsAndReadsMovedSlots) {
  const std::uint64_t silva_a = save.add_name_record("Silva");
  const std::uint64_t silva_b = save.add_name_record("Silva");
  // Two equal names used once each: the lower address first, whatever order they are met in.
  const std::uint64_t souza_high = save.add_name_record_at(0x2F0000000, "Souza");
  const std::uint64_t souza_low = save.add_name_record("Souza");
  const std::uint64_t ana = save.add_name_record("Ana");
  const std::uint64_t anabela = save.add_name_record("Anabela");
  const std::uint64_t zico = save.add_name_record("Zico");
  const std::uint64_t abner = save.add_name_record("Ábner");
  const std::uint64_t coach_name = save.add_name_record("Treinador");
  const std::uint64_t decoy = save.add_name_record("Errado");
  const std::uint64_t dangling = save.add_name_record("Perdido");
  save.place_u64(dangling, 0x7FFF00000000);  // its string cannot be read

  std::vector<std::uint64_t> humans;
  // "Silva" A: 13 players in every slot and one more as first name, 40 slots in all.
  for (int i = 0; i < 13; ++i) humans.push_back(player(silva_a, silva_a, silva_a));
  humans.push_back(player(silva_a, 0, 0));
  humans.push_back(player(souza_high, ana, dangling));
  humans.push_back(player(anabela, zico, abner));
  // A player-coach: the slots lie 248 further on; the plain places hold a decoy.
  Bytes block(248, 0);
  for (const std::uint64_t slot : {kPlayerFirst, kPlayerLast, kPlayerCommon}) {
    store_le(block.data() + (slot - kCoachInsert), decoy);
  }
  humans.push_back(player(coach_name, 0, 0, true, block));
  humans.push_back(0x10);  // not a plausible person
  humans.push_back(0);
  save.set_humans(humans);
  // "Silva" B through a human manager, whose plain name places hold rubbish.
  save.set_staff(std::vector<std::uint64_t>{staff(silva_b, silva_b, silva_b, true),
                                            staff(souza_low, 0, 0, false)});

  const auto names = load();
  ASSERT_TRUE(names);
  const std::vector<NameEntry> expected = {
      {"Ana", ana, 1},
      {"Anabela", anabela, 1},
      {"Silva", silva_a, 40},
      {"Silva", silva_b, 3},
      {"Souza", souza_low, 1},
      {"Souza", souza_high, 1},
      {"Treinador", coach_name, 1},
      {"Zico", zico, 1},
      {"Ábner", abner, 1},
  };
  EXPECT_EQ(*names, expected);
}

// One read per array, the class word and three slots per person, then one word and one string
// per distinct record.
TEST_F(ExistingNames, VisitsEachPersonAndRecordOnce) {
  const std::uint64_t a = save.add_name_record("A");
  const std::uint64_t b = save.add_name_record("B");
  std::vector<std::uint64_t> humans;
  for (int i = 0; i < 10; ++i) humans.push_back(player(a, b, a));
  save.set_humans(humans);
  save.set_staff(std::vector<std::uint64_t>{staff(b, a, b, false), staff(a, a, a, true)});
  ASSERT_EQ(load()->size(), 2u);
  EXPECT_EQ(api.calls().reads, 1 + 10 * 4 + 1 + 2 * 4 + 2 * 2);
}

TEST_F(ExistingNames, UnreadableArrayGivesNothing) {
  const std::uint64_t a = save.add_name_record("A");
  save.set_humans(std::vector<std::uint64_t>{player(a, a, a)});
  save.set_staff(std::vector<std::uint64_t>{staff(a, a, a, false)});
  game = save.attach_fake(api);
  const EntityArray humans{save.humans().begin, 1};
  const EntityArray staff_array{save.staff().begin, 1};
  EXPECT_TRUE(load_existing_names(game, humans, staff_array));
  EXPECT_FALSE(load_existing_names(game, {0x7FFF00000000, 1}, staff_array));
  EXPECT_FALSE(load_existing_names(game, humans, {save.staff().begin, 1000000}));
  EXPECT_FALSE(load_existing_names(game, humans, {save.staff().begin, std::uint64_t{1} << 61}));
  EXPECT_EQ(load_existing_names(game, {}, {}), std::vector<NameEntry>{});
}

TEST(ExistingNamesRelease, OnlyReleasesWithNameLayouts) {
  for (const char* name : {"FM24_STEAM", "FM26_STEAM"}) {
    SaveBuilder save(*game_identity::recorded_build_named(name));
    fixture::FakeProcessApi api;
    const game_identity::AttachedGame game = save.attach_fake(api);
    EXPECT_FALSE(load_existing_names(game, {}, {})) << name;
  }
}

// A schema whose name slot is missing or absent has no usable name records.
TEST(ExistingNamesRelease, EveryNameKeyMustBeMapped) {
  for (const bool remove : {true, false}) {
    std::vector<fields::FieldDef> staff_fields;
    for (fields::FieldDef def : fields::fm27_schema().staff_fields) {
      if (def.key == "s_name_common_sub") {
        if (remove) continue;
        def.location = fields::FieldLocation::Absent;
        def.offset = 0;
      }
      staff_fields.push_back(def);
    }
    fields::ReleaseSchema schema = fields::fm27_schema();
    schema.staff_fields = staff_fields;
    game_identity::RecordedBuild recorded = fm27();
    recorded.schema = &schema;

    fixture::FakeProcessApi api;
    api.add_process(4242);
    const game_identity::AttachedGame game = fixture::attach_fake_game(
        api, 4242, 0x180000000, 0x10000, game_identity::game_build_of(recorded));
    EXPECT_FALSE(load_existing_names(game, {}, {})) << remove;
  }
}

}  // namespace
}  // namespace velquor::person
