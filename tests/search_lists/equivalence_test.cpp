// The batched build against the per-record one on saves full of bad memory: the same rows in the
// same order, the same skips, the same texts and the same progress, on every release and store.

#include <gtest/gtest.h>

#include <string>

#include "fixture/fake_process.hpp"
#include "game_identity/builds.hpp"
#include "search_lists/messy_save.hpp"
#include "search_lists/per_record.hpp"
#include "search_lists/search_lists.hpp"

namespace velquor::search_lists::testing {
namespace {

struct Case {
  const char* build;
  bool own_map = false;  // the recorded map with one address moved: no longer that build
  bool serial = false;   // the seam reads every scatter piece alone
};

class Equivalence : public ::testing::TestWithParam<Case> {};

TEST_P(Equivalence, BatchedBuildGivesThePerRecordLists) {
  const Case c = GetParam();
  const game_identity::RecordedBuild* recorded = game_identity::recorded_build_named(c.build);
  ASSERT_NE(recorded, nullptr);
  for (std::uint32_t seed = 1; seed <= 4; ++seed) {
    SCOPED_TRACE(::testing::Message() << "seed " << seed);
    MessySaveSpec spec;
    spec.build = recorded;
    spec.seed = seed;
    spec.humans = seed == 1 ? 10'200 : 500;  // crosses two progress steps
    if (c.own_map) {
      game_identity::ModuleAddresses moved = recorded->addresses;
      moved.rva_stadium_base += 8;
      spec.addresses = moved;
    }
    const MessySave save = build_messy_save(spec);

    fixture::FakeProcessApi api;
    api.serial_scatter = c.serial;
    const game_identity::AttachedGame game = save.attach(api);
    const auto expected = build_per_record(game, save.arrays);
    ASSERT_TRUE(expected) << expected.error();

    ProgressCalls progress;
    const auto built = build_search_lists(game, save.arrays, record_progress(progress));
    ASSERT_TRUE(built) << built.error();
    EXPECT_EQ(describe_differences(expected->lists, **built), "");
    EXPECT_TRUE(expected->lists == **built);
    EXPECT_EQ(progress, expected->progress);

    // The save holds every kind of row, so the comparison means something.
    EXPECT_GT((*built)->players.size(), 100u);
    EXPECT_GT((*built)->staff.size(), 50u);
    EXPECT_GT((*built)->clubs.size(), 10u);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Builds, Equivalence,
    ::testing::Values(Case{"FM24_STEAM"}, Case{"FM24_EPIC"}, Case{"FM26_STEAM"},
                      Case{"FM27_STEAM"}, Case{"FM27_STEAM", true}, Case{"FM27_STEAM", false, true},
                      Case{"FM27_GAMEPASS"}, Case{"FM27_GAMEPASS_27_1"}),
    [](const ::testing::TestParamInfo<Case>& param) {
      std::string name = param.param.build;
      if (param.param.own_map) name += "_OwnMap";
      if (param.param.serial) name += "_SerialSeam";
      return name;
    });

}  // namespace
}  // namespace velquor::search_lists::testing

namespace velquor::search_lists::testing {
namespace {

TEST(Batching, TheBuildReadsInFarFewerCallsThanRecords) {
  MessySaveSpec spec;
  spec.build = game_identity::recorded_build_named("FM27_STEAM");
  spec.humans = 20'000;
  spec.staff = 4'000;
  const MessySave save = build_messy_save(spec);
  fixture::FakeProcessApi api;
  const game_identity::AttachedGame game = save.attach(api);
  api.reset_calls();
  const auto built = build_search_lists(game, save.arrays, {});
  ASSERT_TRUE(built) << built.error();
  // Each batch of elements costs a handful of scatter reads (one per level), whatever its size;
  // the single reads are the few the managed clubs and the save check make.
  const auto& calls = api.calls();
  EXPECT_LT(calls.scatter_reads + calls.reads, (spec.humans + spec.staff) / 100);
}

}  // namespace
}  // namespace velquor::search_lists::testing
