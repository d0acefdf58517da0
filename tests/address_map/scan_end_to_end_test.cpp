// A patched build of each release in the synthetic game process, read through the system's
// backend: the resolution finds no recorded map, scans, and installs exactly the save's map, with
// the notes the same scan gives on the in-memory fake.

#include <gtest/gtest.h>

#include <string>

#include "fixture/fake_process.hpp"
#include "fixture/synthetic_game.hpp"
#include "layout_scan/layout_resolution.hpp"
#include "layout_scan/scan_save.hpp"
#include "process/detection_log.hpp"
#include "process/layout_scan_cache.hpp"
#include "process/module_arrays.hpp"

namespace velquor::layout_scan {
namespace {

using process::GameRelease;

TEST(ScanEndToEnd, ResolutionFindsThePatchedMapOfEachRelease) {
  for (const GameRelease release : {GameRelease::Fm24, GameRelease::Fm26, GameRelease::Fm27}) {
    SCOPED_TRACE(process::release_label(release));
    const fixture::scan::ScanSave save =
        fixture::scan::build_scan_save(fixture::scan::patched_spec(release));
    const fixture::SaveBuilder& b = *save.builder;

    // The notes the scan gives on the fake, where the module is mapped as the game maps it.
    fixture::FakeProcessApi api;
    process::AttachedGame fake = fixture::scan::attach_fake_scan(api, save);
    const auto on_fake = scan_layout(fake);
    ASSERT_TRUE(on_fake.has_value()) << on_fake.error();

    auto started = fixture::SyntheticGame::start(b.synthetic_options());
    ASSERT_TRUE(started) << started.error();
    auto attached = b.attach_synthetic(*started);
    ASSERT_TRUE(attached) << attached.error();
    process::AttachedGame& game = *attached;
    game.build = fixture::scan::attach_build(*b.build().recorded);
    const process::GameBuild before = game.build;

    std::string err;
    process::DetectionLog log(process::DetectionLogEnv{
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
              process::BuildRecognition::detected(process::DetectionQuality::Complete));
    // A scanned map: the write gate refuses every write through it.
    EXPECT_TRUE(process::is_scanned_map(game.build));
    ASSERT_TRUE(game.scan_cache.has_value());
    EXPECT_EQ(game.scan_cache->notes, on_fake->notes);
    EXPECT_TRUE(game.scan_cache->missing.empty());
    EXPECT_EQ(
        process::quick_check_arrays(game),
        (process::ArrayCounts{save.humans.count(8), save.staff.count(8), save.clubs.count(8)}));
    EXPECT_NE(err.find(process::scan_summary(*game.scan_cache) + "\nscan took "), std::string::npos)
        << err;
  }
}

}  // namespace
}  // namespace velquor::layout_scan
