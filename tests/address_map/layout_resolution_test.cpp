// Layout resolution: recorded maps first, then the cached scan, a rescan at most every 10
// seconds, and a detection-log note whenever a rescan changes the scan summary.

#include "address_map/layout_resolution.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>
#include <vector>

#include "address_map/layout_scan_cache.hpp"
#include "fixture/fake_process.hpp"
#include "game_identity/detection_log.hpp"

namespace velquor::address_map {
namespace {

using namespace std::chrono_literals;
using fixture::FakeProcessApi;
using game_identity::DetectionQuality;
using game_identity::ModuleAddresses;
using game_identity::Storefront;

constexpr std::uint64_t kBase = 0x180000000;
constexpr std::uint64_t kModuleSize = 0x6000000;
// The arrays lie outside the module, which ends at 0x180000000 + 0x6000000 = 0x186000000.
constexpr std::uint64_t kHeap = 0x200000000;
constexpr std::uint32_t kPid = 77;

// A map where no recorded build keeps anything.
constexpr ModuleAddresses kScannedMap{0x3000, 0x3008, 0x3048, 0x3050, 0x31B8, 0x31C0,
                                      0x2F80, 0x2F00, 0x10,   0x18,   0x20};

// Only for names that are recorded, as the result of the lookup is dereferenced directly.
const game_identity::RecordedBuild& build_named(std::string_view name) {
  return *game_identity::recorded_build_named(name);
}

// Runs resolve_layout with a hand-driven clock, a scripted scan and a log kept in memory. A test
// sets next_scan, moves now, and then looks at the scan count, the game's build and the notes in
// err. Time passes only when a test adds to now or a scan adds scan_takes.
class ResolutionTest : public ::testing::Test {
 protected:
  // The log is given no folder and its stderr text is gathered in err, where the tests look for
  // notes.
  ResolutionTest()
      : log(game_identity::DetectionLogEnv{
            .local_data_folder = [] { return std::optional<std::filesystem::path>(); },
            .wall_clock = [] { return std::int64_t{0}; },
            .write_stderr = [this](std::string_view text) { err += text; },
            .platform = "linux/x86_64",
        }) {
    env.clock = [this] { return now; };
    env.log = &log;
    env.scan = [this](game_identity::AttachedGame& g) {
      ++scans;
      EXPECT_EQ(g.build, remembered);  // the scan starts from the remembered build
      // Moves the clock during the scan, so a test can tell the start of a scan from its end and
      // check the logged duration.
      now += scan_takes;
      return next_scan;
    };
  }

  // Remembers the first candidate's map for the release and store. Its arrays are not in memory
  // yet, so the quick check fails until a test installs some.
  void attach(game_identity::GameRelease release, Storefront store) {
    const auto candidates = game_identity::recorded_builds_for(release, store);
    remembered = game_identity::GameBuild{
        candidates.front()->addresses, candidates.front(),
        game_identity::BuildRecognition::detected(DetectionQuality::MatchesRecorded), store};
    game = fixture::attach_fake_game(api, kPid, kBase, kModuleSize, remembered);
  }

  // Arrays that pass the quick check, their words at the map's offsets.
  void install_arrays(const ModuleAddresses& m) {
    // All three arrays share one block: 8,000 bytes make 1,000 pointers for humans and for staff,
    // and 800 bytes make 100 clubs. Only the first 8 pointers are filled in.
    fixture::FakeProcess& p = api.process(kPid);
    p.put_u64(kBase + m.rva_humans_data, kHeap).put_u64(kBase + m.rva_humans_end, kHeap + 8000);
    p.put_u64(kBase + m.rva_staff_data, kHeap).put_u64(kBase + m.rva_staff_end, kHeap + 8000);
    p.put_u64(kBase + m.rva_clubs_data, kHeap).put_u64(kBase + m.rva_clubs_end, kHeap + 800);
    for (std::uint64_t i = 0; i < 8; ++i) p.put_u64(kHeap + i * 8, kHeap + 0x10000);
  }
  // Clearing the begin word of one array is enough to make the whole map fail the quick check.
  void clear_arrays(const ModuleAddresses& m) {
    api.process(kPid).put_u64(kBase + m.rva_humans_data, 0);
  }

  // By default nothing is missing, which the tests see as a complete scan; naming a missing item
  // makes it partial.
  static Result<LayoutScanResult> found(const ModuleAddresses& map,
                                        std::vector<std::string> missing = {},
                                        std::vector<std::string> notes = {"a note"}) {
    return LayoutScanResult{std::move(missing), std::move(notes), map};
  }

  // Counts how often the closing line of a note appears in the gathered text, since each note ends
  // with one.
  std::size_t log_notes() const {
    std::size_t n = 0;
    for (std::size_t at = err.find("scan took"); at != std::string::npos;
         at = err.find("scan took", at + 1)) {
      ++n;
    }
    return n;
  }

  FakeProcessApi api;
  // Declared after api, which it is made from, so the process exists before attach or
  // install_arrays asks for it.
  fixture::FakeProcess& process_ = api.add_process(kPid);
  game_identity::AttachedGame game;
  game_identity::GameBuild remembered;
  // Must stay above log, whose stderr function appends to it.
  std::string err;
  game_identity::DetectionLog log;
  MonoTime now{std::chrono::seconds(1000)};
  std::chrono::nanoseconds scan_takes{0};
  // Returned again by each scan until a test replaces it, so repeated scans give the same result.
  Result<LayoutScanResult> next_scan = fail("not set");
  int scans = 0;
  ResolveEnv env;
};

TEST_F(ResolutionTest, RecordedMapsInCandidateOrder) {
  struct Case {
    game_identity::GameRelease release;
    Storefront store;
    std::vector<std::string_view> valid;  // builds whose maps hold the arrays
    std::string_view chosen;
  };
  using game_identity::GameRelease;
  // The first passing candidate wins, not just any passing one. With the same three maps in
  // memory, Game Pass takes FM27_GAMEPASS_27_1 and Steam takes FM27_STEAM. When the store's own
  // map does not pass, another store's map is used.
  const Case cases[] = {
      {game_identity::GameRelease::Fm27,
       Storefront::GamePass,
       {"FM27_STEAM", "FM27_GAMEPASS_27_1", "FM27_GAMEPASS"},
       "FM27_GAMEPASS_27_1"},
      {game_identity::GameRelease::Fm27,
       Storefront::GamePass,
       {"FM27_STEAM", "FM27_GAMEPASS"},
       "FM27_GAMEPASS"},
      {game_identity::GameRelease::Fm27,
       Storefront::Steam,
       {"FM27_STEAM", "FM27_GAMEPASS_27_1", "FM27_GAMEPASS"},
       "FM27_STEAM"},
      {game_identity::GameRelease::Fm27,
       Storefront::Steam,
       {"FM27_GAMEPASS_27_1", "FM27_GAMEPASS"},
       "FM27_GAMEPASS_27_1"},
      {game_identity::GameRelease::Fm27,
       Storefront::Epic,
       {"FM27_STEAM", "FM27_GAMEPASS"},
       "FM27_STEAM"},
      {game_identity::GameRelease::Fm24, Storefront::Epic, {"FM24_EPIC"}, "FM24_EPIC"},
      {game_identity::GameRelease::Fm24, Storefront::GamePass, {"FM24_STEAM"}, "FM24_STEAM"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(fmt::format("{} {} {}", game_identity::release_label(c.release),
                             game_identity::store_label(c.store), c.chosen));
    // Each row needs a process of its own, because arrays left by an earlier row would let the
    // wrong map pass.
    FakeProcessApi fresh;
    fresh.add_process(kPid);
    const auto candidates = game_identity::recorded_builds_for(c.release, c.store);
    // Starts with empty addresses and the last candidate, so the addresses checked below must have
    // been filled in by resolve_layout.
    game_identity::AttachedGame g = fixture::attach_fake_game(
        fresh, kPid, kBase, kModuleSize,
        game_identity::GameBuild{
            {}, candidates.back(), game_identity::BuildRecognition::recorded(), c.store});
    fixture::FakeProcess& p = fresh.process(kPid);
    for (std::string_view name : c.valid) {
      const ModuleAddresses& m = build_named(name).addresses;
      p.put_u64(kBase + m.rva_humans_data, kHeap).put_u64(kBase + m.rva_humans_end, kHeap + 8000);
      p.put_u64(kBase + m.rva_staff_data, kHeap).put_u64(kBase + m.rva_staff_end, kHeap + 8000);
      p.put_u64(kBase + m.rva_clubs_data, kHeap).put_u64(kBase + m.rva_clubs_end, kHeap + 800);
    }
    for (std::uint64_t i = 0; i < 8; ++i) p.put_u64(kHeap + i * 8, kHeap + 0x10000);
    EXPECT_TRUE(resolve_layout(g, env));
    EXPECT_EQ(g.build.recorded->name, c.chosen);
    EXPECT_EQ(g.build.addresses, g.build.recorded->addresses);
    EXPECT_EQ(g.build.recognition,
              game_identity::BuildRecognition::detected(DetectionQuality::MatchesRecorded));
    // Taking another store's map does not change the store: Epic stays Epic when FM27_STEAM is
    // chosen.
    EXPECT_EQ(g.build.store, c.store);
    EXPECT_FALSE(g.scan_cache.has_value());
  }
  // In every row a recorded map passed, so the scan was never needed.
  EXPECT_EQ(scans, 0);
}

TEST_F(ResolutionTest, FirstScanIsCachedInstalledAndLogged) {
  attach(game_identity::GameRelease::Fm27, Storefront::Epic);
  install_arrays(kScannedMap);
  scan_takes = 1500ms;
  // The missing finance class is what turns the quality to Partial; the map is still installed and
  // used.
  next_scan = found(kScannedMap, {"finance class"}, {"first", "second"});
  EXPECT_TRUE(resolve_layout(game, env));
  EXPECT_EQ(scans, 1);
  ASSERT_TRUE(game.scan_cache.has_value());
  const game_identity::LayoutScanCache& cache = *game.scan_cache;
  // The cache is dated at the start of the scan, 1,000 s, not at its end 1.5 s later, so the wait
  // for a rescan includes the scan itself.
  EXPECT_EQ(cache.scanned_at, MonoTime(std::chrono::seconds(1000)));
  EXPECT_EQ(cache.missing, (std::vector<std::string>{"finance class"}));
  EXPECT_EQ(cache.notes, (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(cache.quality, DetectionQuality::Partial);
  EXPECT_EQ(cache.store, Storefront::Epic);
  // Installed over the remembered build: its recorded build and release stay.
  EXPECT_EQ(game.build.addresses, kScannedMap);
  EXPECT_EQ(game.build.recorded, remembered.recorded);
  EXPECT_EQ(game.build.recognition,
            game_identity::BuildRecognition::detected(DetectionQuality::Partial));
  EXPECT_EQ(game.build.store, Storefront::Epic);
  EXPECT_EQ(log_notes(), 1u);
  EXPECT_NE(err.find("\nscan took 1.50 s\n"), std::string::npos) << err;
  // The note goes under the report of the remembered map, with the new scan in its summary.
  EXPECT_NE(err.find("  first\n  second\nscan took"), std::string::npos) << err;

  // The cache is used whatever its age, without scanning again.
  now += 1h;
  // Puts the old build back, so the scanned map can only return from the cache.
  game.build = remembered;
  EXPECT_TRUE(resolve_layout(game, env));
  EXPECT_EQ(scans, 1);
  EXPECT_EQ(game.build.addresses, kScannedMap);

  // The cached map comes with the store it was found for, not the one installed now.
  game.build = remembered;
  // A different store now makes it visible which one the cached map brings along.
  game.build.store = Storefront::Steam;
  EXPECT_TRUE(resolve_layout(game, env));
  EXPECT_EQ(scans, 1);
  EXPECT_EQ(game.build.addresses, kScannedMap);
  EXPECT_EQ(game.build.store, Storefront::Epic);
}

TEST_F(ResolutionTest, RescanOnlyAfterTenWholeSeconds) {
  attach(game_identity::GameRelease::Fm27, Storefront::Steam);
  next_scan = found(kScannedMap);
  // Nothing passes: the scan's map fails the quick check too.
  EXPECT_FALSE(resolve_layout(game, env));
  EXPECT_EQ(scans, 1);
  // When nothing passes, the build stays as it was, and the failing scanned map is not left
  // installed.
  EXPECT_EQ(game.build, remembered);
  EXPECT_EQ(game.build.recognition, remembered.recognition);

  // At 9.99 s the wait is not over, so the failing cache is tried again but no scan runs.
  now += 9990ms;
  EXPECT_FALSE(resolve_layout(game, env));
  EXPECT_EQ(scans, 1);
  EXPECT_EQ(game.build, remembered);

  now += 10ms;  // 10.0 s after the scan started
  EXPECT_FALSE(resolve_layout(game, env));
  // The limit is inclusive: exactly 10 s after the start of the last scan is late enough.
  EXPECT_EQ(scans, 2);
  // The same map again: no note.
  EXPECT_EQ(log_notes(), 1u);
}

TEST_F(ResolutionTest, NotesOnlyWhenTheSummaryChanges) {
  attach(game_identity::GameRelease::Fm27, Storefront::Steam);
  struct Step {
    Result<LayoutScanResult> scan;
    std::size_t notes_after;
  };
  ModuleAddresses other = kScannedMap;
  // Differs from the scanned map in this one offset, so the last step shows that a changed address
  // alone changes the summary.
  other.rva_current_date = 0;
  // Only a step whose result differs from the one before adds a note: another error, the first
  // success, other notes or another map. The second and fifth steps repeat their predecessor and
  // add none.
  const Step steps[] = {
      {fail("players array not found"), 1},  // the first scan always notes, also a failure
      {fail("players array not found"), 1},
      {fail("PE section walk failed: empty PE section table"), 2},
      {found(kScannedMap), 3},
      {found(kScannedMap), 3},
      {found(kScannedMap, {}, {"another note"}), 4},
      {found(other, {}, {"another note"}), 5},
  };
  for (const Step& step : steps) {
    next_scan = step.scan;
    EXPECT_FALSE(resolve_layout(game, env));
    EXPECT_EQ(log_notes(), step.notes_after);
    // A full 10 s between steps makes each of them rescan; with less, the cache would answer and
    // its summary could not change.
    now += 10s;
  }
  EXPECT_EQ(scans, static_cast<int>(std::size(steps)));
}

TEST_F(ResolutionTest, FailedScanIsCachedAndRetriedEveryTenSeconds) {
  attach(game_identity::GameRelease::Fm26, Storefront::Steam);
  next_scan = fail("players array not found");
  EXPECT_FALSE(resolve_layout(game, env));
  // A failure is cached as well, though not usable, and this is what holds back the next scan for
  // 10 seconds.
  ASSERT_TRUE(game.scan_cache.has_value());
  EXPECT_FALSE(game.scan_cache->usable());
  EXPECT_EQ(game.scan_cache->outcome.error(), "players array not found");
  // There is no map to go with a store, so none is kept.
  EXPECT_FALSE(game.scan_cache->store.has_value());
  EXPECT_TRUE(game.scan_cache->notes.empty());
  EXPECT_NE(err.find("scan failed: players array not found\nscan took 0.00 s"), std::string::npos)
      << err;
  now += 5s;
  EXPECT_FALSE(resolve_layout(game, env));
  EXPECT_EQ(scans, 1);
  // Together with the 5 s before, this makes exactly 10 s, and the arrays appear in time for the
  // second scan.
  now += 5s;
  install_arrays(kScannedMap);
  next_scan = found(kScannedMap);
  EXPECT_TRUE(resolve_layout(game, env));
  EXPECT_EQ(scans, 2);
  // Nothing was missing from this scan, so the quality is Complete.
  EXPECT_EQ(game.scan_cache->quality, DetectionQuality::Complete);
}

TEST_F(ResolutionTest, FailedRescanKeepsAUsableCache) {
  attach(game_identity::GameRelease::Fm27, Storefront::Steam);
  // The scan finds a map but the arrays are absent, which leaves a cache that is usable and yet
  // fails the quick check.
  next_scan = found(kScannedMap, {}, {"kept"});
  EXPECT_FALSE(resolve_layout(game, env));  // the arrays are not there yet
  const std::string summary = scan_summary(*game.scan_cache);

  now += 12s;
  const MonoTime rescan_started = now;
  next_scan = fail("players array not found");
  install_arrays(kScannedMap);
  // The cached map passes before any rescan.
  EXPECT_TRUE(resolve_layout(game, env));
  // 12 s have passed, so a rescan would be allowed, but the cached map is tried first and passes,
  // and the prepared failure is not reached.
  EXPECT_EQ(scans, 1);
  // Makes the cached map fail again at the same clock time, so this time the rescan does run.
  clear_arrays(kScannedMap);
  game.build = remembered;

  EXPECT_FALSE(resolve_layout(game, env));
  EXPECT_EQ(scans, 2);
  // The failed rescan must not replace the map found before, which may pass again once the game
  // has its arrays. The unchanged summary is also why no second note is written.
  EXPECT_EQ(scan_summary(*game.scan_cache), summary);
  EXPECT_EQ(game.scan_cache->scanned_at, rescan_started);
  EXPECT_EQ(log_notes(), 1u);
  EXPECT_EQ(game.build, remembered);

  // Re-dated: the next rescan waits another 10 seconds.
  now += 9s;
  // The clock stands at 1,021 s, 9 s after the rescan at 1,012 s. Had the cache kept its first
  // date of 1,000 s, a third scan would run here.
  EXPECT_FALSE(resolve_layout(game, env));
  EXPECT_EQ(scans, 2);
  now += 1s;
  EXPECT_FALSE(resolve_layout(game, env));
  EXPECT_EQ(scans, 3);
}

TEST_F(ResolutionTest, ARecordedMapThatStartsToPassReplacesTheScannedOne) {
  attach(game_identity::GameRelease::Fm27, Storefront::Steam);
  install_arrays(kScannedMap);
  next_scan = found(kScannedMap);
  EXPECT_TRUE(resolve_layout(game, env));
  EXPECT_EQ(game.build.addresses, kScannedMap);
  // From now on both maps pass, so the outcome depends only on the order in which they are tried.
  install_arrays(build_named("FM27_GAMEPASS").addresses);
  EXPECT_TRUE(resolve_layout(game, env));
  // Recorded maps are tried before the cached scan on every call, even when a scanned map is
  // installed and still good. This one belongs to another store than the game's, and no new scan
  // was needed to reach it.
  EXPECT_EQ(game.build.recorded->name, "FM27_GAMEPASS");
  EXPECT_EQ(scans, 1);
}

}  // namespace
}  // namespace velquor::address_map
