// The batched build against the per-record one through the system's own backend, on the synthetic
// game process: the kernel's scatter read, with reads that run into pages the game has unmapped.

#include <gtest/gtest.h>

#include "fixture/synthetic_game.hpp"
#include "game_identity/builds.hpp"
#include "search_lists/messy_save.hpp"
#include "search_lists/per_record.hpp"
#include "search_lists/search_lists.hpp"

namespace velquor::search_lists::testing {
namespace {

TEST(ListsEndToEnd, TheBatchedBuildGivesThePerRecordListsOnARealProcess) {
  MessySaveSpec spec;
  spec.build = game_identity::recorded_build_named("FM27_STEAM");
  spec.seed = 3;
  spec.humans = 6'000;
#ifdef _WIN32
  spec.record_at_lowest_address = false;  // the Windows game cannot map 0x10000
#endif
  const MessySave save = build_messy_save(spec);
  auto game = fixture::SyntheticGame::start(save.save.synthetic_options());
  ASSERT_TRUE(game) << game.error();
  // Holes in the heap: records, names and strings that straddle them do not read. Windows frees
  // memory only in whole 64 KiB units, which would take most of the heap with it, so the holes
  // are made where the game's pages can be freed one by one.
#ifndef _WIN32
  for (const std::uint64_t page : {0x20u, 0x41u, 0x42u, 0x77u, 0x90u}) {
    ASSERT_TRUE(game->unmap(fixture::kDefaultHeapBase + page * 0x1000, 0x1000));
  }
#endif
  auto attached = save.save.attach_synthetic(*game);
  ASSERT_TRUE(attached) << attached.error();

  const auto expected = build_per_record(*attached, save.arrays);
  ASSERT_TRUE(expected) << expected.error();
  ProgressCalls progress;
  const auto built = build_search_lists(*attached, save.arrays, record_progress(progress));
  ASSERT_TRUE(built) << built.error();
  EXPECT_EQ(describe_differences(expected->lists, **built), "");
  EXPECT_EQ(progress, expected->progress);
  EXPECT_GT((*built)->players.size(), 4'000u);

  // The game closes its save: the arrays go, the build fails instead of giving empty lists.
  const game_identity::ModuleAddresses& map = save.save.addresses();
  const std::uint8_t zero[8] = {};
  ASSERT_TRUE(game->write(save.save.module_base() + map.rva_clubs_data, zero));
  const auto gone = build_search_lists(*attached, save.arrays, {});
  ASSERT_FALSE(gone);
  EXPECT_EQ(gone.error(), kSaveGone);
}

}  // namespace
}  // namespace velquor::search_lists::testing
