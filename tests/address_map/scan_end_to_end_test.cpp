// A patched build of each release in the synthetic game process, read through the system's
// backend: the resolution finds no recorded map, scans, and installs exactly the save's map, with
// the notes the same scan gives on the in-memory fake.

#include <gtest/gtest.h>

#include <string>

#include "fixture/fake_process.hpp"
#include "fixture/synthetic_game.hpp"
#include "address_map/layout_resolution.hpp"
#include "address_map/scan_save.hpp"
#include "game_identity/detection_log.hpp"
#include "address_map/layout_scan_cache.hpp"
#include "address_map/module_arrays.hpp"

namespace velquor::address_map {
namespace {

using game_identity::GameRelease;

TEST(ScanEndToEnd, ResolutionFindsThePatchedMapOfEachRelease) {
  for (const GameRelease release : {GameRelease::Fm24, GameRelease::Fm26, GameRelease::Fm27}) {
    SCOPED_TRACE(game_identity::release_label(release));
    const fixture::scan::ScanSave save =
        fixture::scan::build_scan_save(fixture::scan::patched_spec(release));
    const fixture::SaveBuilder& b = *save.builder;

    // The notes the scan gives on the fake, where the module is mapped as the game maps it.
    fixture::FakeProcessApi api;
    game_identity::AttachedGame fake = fixture::scan::attach_fake_scan(api, save);
    const auto on_fake = scan_layout(fake);
    ASSERT_TRUE(on_fake.has_value()) << on_fake.error();

    auto started = fixture::SyntheticGame::start(b.synthetic_options());
    ASSERT_TRUE(started) << started.error();
    auto attached = b.attach_synthetic(*started);
    ASSERT_TRUE(attached) << attached.error();
    game_identity::AttachedGame& game = *attached;
    game.build = fixture::scan::attach_build(*b.build().recorded);
    const game_identity::GameBuild before = game.build;

    std::string err;
    game_identity::DetectionLog log(game_identity::DetectionLogEnv{
        .local_data_folder = [] { return std::optional<std::filesystem::path>(); },
        .wall_clock = [] { return std::int64_t{0}; },
        .write_stderr = [&err](std::string_view text) { err += text; },
        .platform = "linux/x86_64",
    });
    ResolveEnv env;
    env.log = &log;
    ASSERT_TRUE(resolve_layout(game, env));

    EXPECT_EQ(game.build.addresses, b.addresses());
    EXPECT_EQ(game.build.recorded, before.recorded);
    EXPECT_EQ(game.build.recognition,
              game_identity::BuildRecognition::detected(game_identity::DetectionQuality::Complete));
    // A scanned map: the write gate refuses every write through it.
    EXPECT_TRUE(game_identity::is_scanned_map(game.build));
    ASSERT_TRUE(game.scan_cache.has_value());
    EXPECT_EQ(game.scan_cache->notes, on_fake->notes);
    EXPECT_TRUE(game.scan_cache->missing.empty());
    EXPECT_EQ(quick_check_arrays(game),
              (ArrayCounts{save.humans.count(8), save.staff.count(8), save.clubs.count(8)}));
    EXPECT_NE(err.find(scan_summary(*game.scan_cache) + "\nscan took "), std::string::npos) << err;
  }
}

}  // namespace
}  // namespace velquor::address_map
