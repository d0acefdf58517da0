// The scan summary and the mark of a scanned map.

#include "address_map/layout_scan_cache.hpp"

#include <gtest/gtest.h>

namespace velquor::address_map {
namespace {

// One cache is built up and summarised several times. The address fields are printed in the order
// the aggregate lists them, a zero address appears as 0x0 instead of being left out, and each note
// follows on its own line after two spaces.
TEST(ScanSummary, FoundMap) {
  game_identity::LayoutScanCache cache;
  cache.outcome = game_identity::ModuleAddresses{0x57037D0, 0x57037D8, 0x5703818, 0x5703820,
                                                 0x5703988, 0x5703990, 0x5703750, 0,
                                                 0x4CF0CC8, 0,         0x4CC086C};
  cache.missing = {"player-coach class"};
  cache.notes = {"writable sections: 3 pointer pairs", "current date not found: x"};
  // Neither the quality nor the store shows up in the expected text, so the missing list is the
  // reader's sign that a map is partial.
  cache.quality = game_identity::DetectionQuality::Partial;
  cache.store = game_identity::Storefront::Steam;
  EXPECT_EQ(scan_summary(cache),
            "scan: humans 0x57037D0/0x57037D8, staff 0x5703818/0x5703820, clubs "
            "0x5703988/0x5703990, stadium 0x5703750, date 0x0, finance vtable 0x4CF0CC8, "
            "player-coach vtable 0x0, human-manager vtable 0x4CC086C; missing: player-coach class\n"
            "  writable sections: 3 pointer pairs\n"
            "  current date not found: x");
  cache.missing = {"player-coach class", "finance class"};
  // With notes present the text would end in the last note; clearing them makes the missing list
  // the tail that ends_with compares.
  cache.notes.clear();
  EXPECT_TRUE(scan_summary(cache).ends_with("; missing: player-coach class, finance class"));
  cache.missing.clear();
  EXPECT_TRUE(scan_summary(cache).ends_with("; missing: none"));
  EXPECT_TRUE(cache.usable());
}

TEST(ScanSummary, FailedScan) {
  game_identity::LayoutScanCache cache;
  // An error as the outcome replaces the whole summary: no addresses, missing list or notes, just
  // the prefix and the error text.
  cache.outcome = fail("PE section walk failed: empty PE section table");
  EXPECT_EQ(scan_summary(cache), "scan failed: PE section walk failed: empty PE section table");
  EXPECT_FALSE(cache.usable());
}

TEST(ScannedMap, OnlyCompleteOrPartialDetections) {
  game_identity::GameBuild build;
  EXPECT_FALSE(game_identity::is_scanned_map(build));  // recorded
  // A detection that matched a recorded build does not count as scanned, although it was detected
  // too.
  build.recognition =
      game_identity::BuildRecognition::detected(game_identity::DetectionQuality::MatchesRecorded);
  EXPECT_FALSE(game_identity::is_scanned_map(build));
  build.recognition =
      game_identity::BuildRecognition::detected(game_identity::DetectionQuality::Complete);
  EXPECT_TRUE(game_identity::is_scanned_map(build));
  build.recognition =
      game_identity::BuildRecognition::detected(game_identity::DetectionQuality::Partial);
  EXPECT_TRUE(game_identity::is_scanned_map(build));
}

}  // namespace
}  // namespace velquor::address_map
