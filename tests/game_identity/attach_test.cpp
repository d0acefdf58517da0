// Attaching on the fake process seam, with module files on disk whose fingerprints are steered to
// recorded builds' values: pinning, the provisional start, the summary, the failure texts, the
// process handle closed once on every road, and the detection log's own failures.

#include "game_identity/attach.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "address_map/session_summary.hpp"
#include "fixture/fake_process.hpp"
#include "game_identity/detection_env.hpp"
#include "game_identity/fingerprint.hpp"
#include "address_map/layout_check.hpp"
#include "address_map/layout_scan_cache.hpp"
#include "game_identity/platform/files.hpp"

namespace velquor::game_identity {
namespace {

namespace fs = std::filesystem;
using fixture::FakeProcess;
using fixture::FakeProcessApi;

constexpr std::uint32_t kPid = 77;
// Also the start address in the expected read errors below, which spell it out as 0x140000000;
// changing it means changing those texts too.
constexpr std::uint64_t kModuleBase = 0x140000000;
constexpr std::uint32_t kModuleSize = 0x11000;
// Far from kModuleBase, so a game that took the launcher for its module would fail the module_base
// check.
constexpr std::uint64_t kLauncherBase = 0x7FF700000000;

// A 2024 game has its code in fm.exe itself; for the later releases fm.exe is only the launcher,
// and the module to attach to is game_plugin.dll.
std::string_view module_name(GameRelease release) {
  return release == GameRelease::Fm24 ? "fm.exe" : "game_plugin.dll";
}

// Drops the two letters of the label and puts the rest after "20": "FM27" gives "27", hence
// "Football Manager 2027".
std::string product_of(GameRelease release) {
  return fmt::format("Football Manager 20{}", release_label(release).substr(2));
}

// Lets a table row list its candidates as plain literals and still compare directly with the
// vector of strings in the attached game.
std::vector<std::string> names(std::initializer_list<const char*> list) {
  return std::vector<std::string>(list.begin(), list.end());
}

// A running game of the release installed in `folder` (under the scratch folder): its game module
// the file given (the release's product module when none), mapped at kModuleBase; a 2026 or 2027
// game has an fm.exe launcher besides. The module file's path.
fs::path add_fake_game(DetectionEnv& env, FakeProcessApi& api, std::uint32_t pid,
                       GameRelease release, const fs::path& folder,
                       std::optional<Bytes> file = std::nullopt) {
  // The module goes to disk as well as into the fake process, because detection and fingerprinting
  // read the file while the memory check reads the process.
  const fs::path path =
      env.write(folder / module_name(release), file ? *file : product_module(product_of(release)));
  FakeProcess& process = api.add_process(pid);
  // For 2024 the launcher must be left out: its file would overwrite the module file just written
  // under the same name, and the process would list two fm.exe modules.
  if (release != GameRelease::Fm24) {
    const fs::path launcher = env.write(folder / "fm.exe", module_file());
    process.add_module("fm.exe", launcher.string(), kLauncherBase, 0x1000);
  }
  process.add_module(module_name(release), path.string(), kModuleBase, kModuleSize);
  // Attaching ends with a two-byte read at the module base. Without these bytes it would fail as
  // in the "cannot be read" case of FailuresCloseTheHandle.
  process.put(kModuleBase, Bytes{'M', 'Z'});
  return path;
}

// Every handle opened was closed, once.
void expect_closed(const FakeProcessApi& api, std::uint64_t opened) {
  // The three checks complement each other: the first finds a handle left open, the second a close
  // that was not valid, and the third ties the number of closes to the number of handles opened.
  EXPECT_EQ(api.open_handles(), 0u);
  EXPECT_EQ(api.bad_closes(), 0u);
  EXPECT_EQ(api.calls().closes, opened);
}

// GoogleTest builds a new fixture for each test, so the scratch folder, log and fake processes are
// shared only within one test. Tests that loop over cases on this state therefore take a new pid
// for each.
class AttachTest : public ::testing::Test {
 protected:
  fs::path add_game(std::uint32_t pid, GameRelease release, const fs::path& folder,
                    std::optional<Bytes> file = std::nullopt) {
    return add_fake_game(env_, api_, pid, release, folder, std::move(file));
  }

  DetectionEnv env_;
  FakeProcessApi api_;
};

// Each row installs a game, attaches to it and checks the whole record. A fingerprint that matches
// a build of the same release pins that build and overrides the storefront the folder suggested;
// with no match, the folder's storefront stays and a recorded build of the release serves
// provisionally.
TEST_F(AttachTest, PinsByFingerprintOrStartsProvisionally) {
  struct Case {
    const char* label;
    GameRelease release;
    // A pinned build's own storefront replaces this one: the steamapps folder holding the
    // FM27_GAMEPASS file ends up as Game Pass.
    const char* folder;  // decides the storefront
    const char* steer_to;  // the recorded build whose fingerprint the file gets; none: unknown
    // Set even when nothing is pinned, and then not necessarily of the detected storefront: 2027
    // Epic has no build among its candidates, so it runs on FM27_STEAM and still reports Epic.
    const char* build;     // the recorded build in use
    bool pinned;
    Storefront store;
    // Order matters. Builds of the storefront in use come first, not the chosen one: with
    // FM27_GAMEPASS pinned, FM27_GAMEPASS_27_1 still leads and FM27_STEAM comes last.
    std::vector<std::string> candidates;
    const char* display;
    // The summary, with {hash} for the fingerprint.
    const char* summary;
  };
  const Case cases[] = {
      {"2027 Steam, fingerprint unknown", GameRelease::Fm27,
       "steamapps/common/Football Manager 2027", nullptr, "FM27_STEAM", false, Storefront::Steam,
       names({"FM27_STEAM", "FM27_GAMEPASS_27_1", "FM27_GAMEPASS"}), "FM27",
       "FM27 Steam; module hash: {hash}; pinned: false; candidates: FM27_STEAM, "
       "FM27_GAMEPASS_27_1, FM27_GAMEPASS; chosen: none; status: AwaitingSave"},
      {"2027 detected as Steam with the Game Pass module file", GameRelease::Fm27,
       "steamapps/common/Football Manager 2027", "FM27_GAMEPASS", "FM27_GAMEPASS", true,
       Storefront::GamePass, names({"FM27_GAMEPASS_27_1", "FM27_GAMEPASS", "FM27_STEAM"}),
       "FM27 Game Pass",
       "FM27 Game Pass; module hash: {hash}; pinned: true; candidates: FM27_GAMEPASS_27_1, "
       "FM27_GAMEPASS, FM27_STEAM; chosen: FM27_GAMEPASS; status: Pinned"},
      {"2027 Game Pass with the 27.1 module file", GameRelease::Fm27,
       "XboxGames/Football Manager 2027/Content", "FM27_GAMEPASS_27_1", "FM27_GAMEPASS_27_1",
       true, Storefront::GamePass, names({"FM27_GAMEPASS_27_1", "FM27_GAMEPASS", "FM27_STEAM"}),
       "FM27 Game Pass",
       "FM27 Game Pass; module hash: {hash}; pinned: true; candidates: FM27_GAMEPASS_27_1, "
       "FM27_GAMEPASS, FM27_STEAM; chosen: FM27_GAMEPASS_27_1; status: Pinned"},
      {"2027 Epic, fingerprint unknown", GameRelease::Fm27, "Epic Games/Football Manager 2027",
       nullptr, "FM27_STEAM", false, Storefront::Epic,
       names({"FM27_STEAM", "FM27_GAMEPASS_27_1", "FM27_GAMEPASS"}), "FM27 Epic",
       "FM27 Epic; module hash: {hash}; pinned: false; candidates: FM27_STEAM, "
       "FM27_GAMEPASS_27_1, FM27_GAMEPASS; chosen: none; status: AwaitingSave"},
      {"2024 Epic module file detected as Steam", GameRelease::Fm24,
       "steamapps/common/Football Manager 2024", "FM24_EPIC", "FM24_EPIC", true,
       Storefront::Epic, names({"FM24_EPIC", "FM24_STEAM"}), "FM24 Epic",
       "FM24 Epic; module hash: {hash}; pinned: true; candidates: FM24_EPIC, FM24_STEAM; "
       "chosen: FM24_EPIC; status: Pinned"},
      {"2024 Steam module file", GameRelease::Fm24, "steamapps/common/Football Manager 2024",
       "FM24_STEAM", "FM24_STEAM", true, Storefront::Steam, names({"FM24_STEAM", "FM24_EPIC"}),
       "FM24",
       "FM24 Steam; module hash: {hash}; pinned: true; candidates: FM24_STEAM, FM24_EPIC; "
       "chosen: FM24_STEAM; status: Pinned"},
      // Detection reported FM24_EPIC as Recorded; unconfirmed it starts as MatchesRecorded.
      {"2024 Epic, fingerprint unknown", GameRelease::Fm24, "Epic Games/Football Manager 2024",
       nullptr, "FM24_EPIC", false, Storefront::Epic, names({"FM24_EPIC", "FM24_STEAM"}),
       "FM24 Epic",
       "FM24 Epic; module hash: {hash}; pinned: false; candidates: FM24_EPIC, FM24_STEAM; "
       "chosen: none; status: AwaitingSave"},
      {"2026 Steam module file", GameRelease::Fm26, "steamapps/common/Football Manager 2026",
       "FM26_STEAM", "FM26_STEAM", true, Storefront::Steam, names({"FM26_STEAM"}), "FM26",
       "FM26 Steam; module hash: {hash}; pinned: true; candidates: FM26_STEAM; chosen: "
       "FM26_STEAM; status: Pinned"},
      {"2026 Game Pass, fingerprint unknown", GameRelease::Fm26,
       "WindowsApps/Football Manager 2026", nullptr, "FM26_STEAM", false, Storefront::GamePass,
       names({"FM26_STEAM"}), "FM26 Game Pass",
       "FM26 Game Pass; module hash: {hash}; pinned: false; candidates: FM26_STEAM; chosen: "
       "none; status: AwaitingSave"},
  };
  // Incremented before use, so the first case runs as pid 1001. A new pid per case keeps its saved
  // reports apart from those of the cases before it.
  std::uint32_t pid = 1000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The pid leads the path because several rows share an install folder, and one row's module
    // file must not replace another's. The storefront is still recognised from the part after it.
    const fs::path folder = fs::path(std::to_string(++pid)) / c.folder;
    Bytes file = product_module(product_of(c.release));
    // Steering comes after the product name is in place, so the file still names its own release
    // while its fingerprint equals the recorded build's.
    if (c.steer_to != nullptr) file = steered_to(std::move(file), c.steer_to);
    const fs::path path = add_game(pid, c.release, folder, file);

    auto game = attach_game(pid, api_, env_.log());
    ASSERT_TRUE(game) << game.error();
    // Computed from the bytes in hand rather than the file, so it also shows that attaching
    // fingerprinted the module file and not the launcher's.
    EXPECT_EQ(game->module_fingerprint, fingerprint_of_bytes(file));
    EXPECT_EQ(game->build.recorded, recorded_build_named(c.build));
    EXPECT_EQ(game->build.addresses, recorded_build_named(c.build)->addresses);
    EXPECT_EQ(build_recognition_debug(game->build.recognition),
              c.pinned ? "Recorded" : "Detected(MatchesRecorded)");
    EXPECT_EQ(game->build.store, c.store);
    EXPECT_EQ(display_name(game->build), c.display);
    EXPECT_EQ(game->pinned, c.pinned);
    EXPECT_EQ(game->status, c.pinned ? MapStatus::pinned() : MapStatus::awaiting_save());
    EXPECT_EQ(game->chosen,
              c.pinned ? std::optional<std::string>(c.build) : std::optional<std::string>());
    EXPECT_EQ(game->store, c.store);
    EXPECT_EQ(game->release, c.release);
    EXPECT_EQ(game->candidates, c.candidates);
    // Attaching neither scans nor validates the layout; both fields stay empty until something
    // fills them, as SummaryCarriesTheScanAndTheValidation does by hand.
    EXPECT_FALSE(game->last_validation);
    EXPECT_FALSE(game->scan_cache);
    EXPECT_EQ(game->module_path, path.string());
    EXPECT_EQ(game->module_base, kModuleBase);
    // One past the last byte of the module: 0x140000000 + 0x11000 = 0x140011000.
    EXPECT_EQ(game->module_end, kModuleBase + kModuleSize);
    EXPECT_EQ(game->pid, pid);
    EXPECT_TRUE(game->process.is_open());
    EXPECT_EQ(game->process.pid(), pid);

    // Sixteen upper-case digits padded with zeros, so a fingerprint of 0xAB would read
    // 0x00000000000000AB.
    const std::string hash = fmt::format("0x{:016X}", *game->module_fingerprint);
    // The pattern comes from the table at run time, so fmt::runtime is needed to get past fmt's
    // compile-time format check.
    const std::string summary = fmt::format(fmt::runtime(c.summary), fmt::arg("hash", hash));
    EXPECT_EQ(address_map::build_summary(*game), summary);
    // The detection report, then the summary.
    const auto saved = env_.saved_reports(pid);
    // Exactly two also shows that the detection made while attaching is logged once. The assertion
    // must stop the test here, since the lines below index both entries.
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_TRUE(saved[0].starts_with(fmt::format("FM build detection: PID {}\n", pid)));
    EXPECT_EQ(saved[1], summary);
  }
}

// Gives each release's file the fingerprint of every build recorded for another release. The match
// must count for nothing: the game attaches as its own release, unpinned.
TEST_F(AttachTest, AFingerprintOfOneReleaseNeverPinsAnothersBuild) {
  std::uint32_t pid = 2000;
  for (const GameRelease release : {GameRelease::Fm24, GameRelease::Fm26, GameRelease::Fm27}) {
    for (const RecordedBuild& other : known_builds()) {
      // Builds of the same release are skipped because those would rightly pin, and so are entries
      // whose recorded fingerprint is 0.
      if (other.game == release || other.module_fingerprint == 0) continue;
      SCOPED_TRACE(fmt::format("{} file with the fingerprint of {}", release_label(release),
                               other.name));
      const fs::path folder = fs::path(std::to_string(++pid)) / product_of(release);
      add_game(pid, release, folder,
               steered_to(product_module(product_of(release)), other.name));
      auto game = attach_game(pid, api_, env_.log());
      ASSERT_TRUE(game) << game.error();
      // Proves the steering took effect; otherwise the unpinned result below could come from a
      // fingerprint that matched no build at all.
      EXPECT_EQ(game->module_fingerprint, other.module_fingerprint);
      EXPECT_FALSE(game->pinned);
      EXPECT_EQ(game->status, MapStatus::awaiting_save());
      EXPECT_EQ(game->build.release(), release);
      EXPECT_EQ(game->chosen, std::nullopt);
    }
  }
}

TEST_F(AttachTest, UnreadableModuleFileStillAttachesUnpinned) {
  // The module's file is gone from disk; its folder still names the release.
  const fs::path path = add_game(kPid, GameRelease::Fm27, "steamapps/common/Football Manager 2027");
  // Removed only after the game is set up: the process still lists the module at this path and its
  // memory still reads, so just the file's content is missing.
  fs::remove(path);
  // The expected reason is taken from the fingerprint function itself, which keeps the system's
  // error wording out of the test.
  const std::string unreadable = module_fingerprint_of(path.string()).error();
  ASSERT_TRUE(unreadable.starts_with("cannot read " + path.string() + ": ")) << unreadable;

  auto game = attach_game(kPid, api_, env_.log());
  ASSERT_TRUE(game) << game.error();
  EXPECT_EQ(game->module_fingerprint, std::nullopt);
  EXPECT_FALSE(game->pinned);
  EXPECT_EQ(game->status, MapStatus::awaiting_save());
  const std::string summary =
      "FM27 Steam; module hash: unavailable; pinned: false; candidates: FM27_STEAM, "
      "FM27_GAMEPASS_27_1, FM27_GAMEPASS; chosen: none; status: AwaitingSave";
  EXPECT_EQ(address_map::build_summary(*game), summary);
  // The reason follows the summary within the same report, on a line of its own, rather than being
  // logged as a third report.
  EXPECT_EQ(env_.saved_reports(kPid).at(1), summary + "\nmodule hash unavailable: " + unreadable);
}

// Each case breaks attaching one step later than the one before: opening, detection, finding the
// game module, then reading its base. Whatever was opened by then must be closed again.
TEST_F(AttachTest, FailuresCloseTheHandle) {
  struct Case {
    const char* label;
    std::function<void(DetectionEnv&, FakeProcessApi&)> arrange;
    std::string error;  // the error's first line
    // Whether a handle was given out before the failure, and so whether one close or none is
    // expected.
    bool opened;
  };
  const Case cases[] = {
      {"the process cannot be opened",
       [](DetectionEnv& env, FakeProcessApi& api) {
         // The game itself is complete, so the refused open is the only thing that can fail.
         add_fake_game(env, api, kPid, GameRelease::Fm27, "Football Manager 2027");
         api.open_error = fixture::access_denied();
       },
       "OpenProcess failed: Operation not permitted (0x00000001)", false},
      {"detection fails", [](DetectionEnv&, FakeProcessApi& api) { api.add_process(kPid); },
       "não foi possível identificar o jogo: nem o módulo nem o executável foram encontrados",
       true},
      {"fm.exe names 2026 but no game_plugin.dll is loaded",
       [](DetectionEnv& env, FakeProcessApi& api) {
         // The version resource of fm.exe is enough for detection to settle on 2026, which gets
         // attaching as far as the search for game_plugin.dll.
         const fs::path exe = env.write("Games/fm.exe", product_module("Football Manager 2026"));
         api.add_process(kPid).add_module("fm.exe", exe.string(), kModuleBase, kModuleSize);
         api.process(kPid).put(kModuleBase, Bytes{'M', 'Z'});
       },
       "game_plugin.dll not found in pid 77", true},
      {"the module base cannot be read",
       [](DetectionEnv& env, FakeProcessApi& api) {
         add_fake_game(env, api, kPid, GameRelease::Fm24, "Football Manager 2024");
         // Only the two bytes of the final check go away. The module list and the file stay
         // intact, so detection still succeeds and the handle is already open when the read fails.
         api.process(kPid).unmap(kModuleBase, 2);
       },
       "ligado ao pid 77, mas não é possível ler a memória dele: ReadProcessMemory at "
       "0x140000000: Bad address (0x0000000E)",
       true},
      {"the module base reads short",
       [](DetectionEnv& env, FakeProcessApi& api) {
         add_fake_game(env, api, kPid, GameRelease::Fm24, "Football Manager 2024");
         // One byte before the limit is readable and two are asked for, hence "short read (1/2)".
         // A partial read must count as a failure, not as success.
         api.process(kPid).stop_reads_at(kModuleBase + 1);
       },
       "ligado ao pid 77, mas não é possível ler a memória dele: ReadProcessMemory at "
       "0x140000000: short read (1/2)",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // A local process seam hides the fixture's, so open and close counts start at zero in each
    // case.
    FakeProcessApi api;
    c.arrange(env_, api);
    const auto game = attach_game(kPid, api, env_.log());
    ASSERT_FALSE(game);
    // Compares just the first line, as the error may go on with more. Without a line break find
    // gives npos, and substr then keeps the whole text.
    EXPECT_EQ(game.error().substr(0, game.error().find('\n')), c.error);
    expect_closed(api, c.opened ? 1 : 0);
  }
}

TEST_F(AttachTest, ReleasingClosesTheHandleOnce) {
  add_game(kPid, GameRelease::Fm26, "Football Manager 2026");
  {
    auto game = attach_game(kPid, api_, env_.log());
    ASSERT_TRUE(game) << game.error();
    EXPECT_EQ(api_.open_handles(), 1u);
    // Set after attaching, so it affects the release alone. The close must still be counted once
    // and not be tried again.
    api_.close_error = fixture::no_such_process();  // a failed close is ignored
    // Takes the record by move; the emptied one lives on to the end of this block, where its
    // destructor runs. The check after the block would catch a second close made there.
    release_attached_game(std::move(*game));
    expect_closed(api_, 1);
  }
  expect_closed(api_, 1);  // the moved-from record closes nothing
}

TEST_F(AttachTest, SummaryCarriesTheScanAndTheValidation) {
  add_game(kPid, GameRelease::Fm27, "Football Manager 2027");
  auto game = attach_game(kPid, api_, env_.log());
  ASSERT_TRUE(game) << game.error();
  // Taken while the scan and validation fields are empty, so it is the bare summary that the later
  // parts are appended to.
  const std::string first_line = address_map::build_summary(*game);

  LayoutScanCache scan;
  scan.outcome = fail("no array found");
  game->scan_cache = scan;
  const std::vector<LayoutCheck> checks = {
      LayoutCheck{std::nullopt, kCheckPlayers, 256, 250, true, 95},
  };
  game->last_validation = checks;
  EXPECT_EQ(address_map::build_summary(*game), first_line + "\n" + address_map::scan_summary(scan) +
                                                   "\n" + address_map::validation_summary(checks));
  // With the scan gone the validation must move up directly under the first line, leaving no blank
  // line in its place.
  game->scan_cache.reset();
  EXPECT_EQ(address_map::build_summary(*game),
            first_line + "\n" + address_map::validation_summary(checks));
}

TEST_F(AttachTest, DetectionNoteFollowsTheSummary) {
  add_game(kPid, GameRelease::Fm24, "Football Manager 2024");
  auto game = attach_game(kPid, api_, env_.log());
  ASSERT_TRUE(game) << game.error();
  address_map::log_detection_note(*game, "layout validation failed: players 0/0", env_.log());
  // The same text a second time must add nothing: two reports from attaching plus one note make
  // the three expected below.
  address_map::log_detection_note(*game, "layout validation failed: players 0/0",
                                  env_.log());  // unchanged
  const auto saved = env_.saved_reports(kPid);
  ASSERT_EQ(saved.size(), 3u);
  EXPECT_EQ(saved[2],
            address_map::build_summary(*game) + "\nlayout validation failed: players 0/0");
}

// Spoils the log in two ways and attaches anyway. Attaching must succeed, both reports must reach
// standard error, and a later attach with a working log must save them.
TEST_F(AttachTest, LogThatCannotBeSavedWarnsAndLosesNoReport) {
  const fs::path good_base = env_.root() / "local";
  struct Case {
    const char* label;
    // Spoils the log; what it returns is held until the log may work again.
    std::function<std::optional<files::File>(DetectionEnv&)> spoil;
    // Left empty, it makes the ends_with check below ask for no more than a final line break.
    std::string reason;  // the warning's end; empty: the system's text
  };
  const Case cases[] = {
      {"the log folder cannot be created",
       [](DetectionEnv& env) -> std::optional<files::File> {
         // A plain file used as the log's base: no folder can be created beneath it, so the log
         // folder cannot come into being.
         env.write("not-a-folder", Bytes{'x'});
         env.set_log_base(env.root() / "not-a-folder");
         return std::nullopt;
       },
       ""},
      {"another editor process holds the lock",
       [](DetectionEnv& env) -> std::optional<files::File> {
         // The test takes the lock before this case has logged anything, so it cannot rely on the
         // log folder being there.
         fs::create_directories(env.log_dir());
         auto lock = files::open_lock_file(env.log_dir() / "game-detection.lock");
         EXPECT_TRUE(lock && files::try_lock_exclusive(*lock));
         if (!lock) return std::nullopt;
         // Moved out to the caller because the lock lasts only as long as the open file; were it
         // closed here, the log would be writable again before attaching.
         return std::move(*lock);
       },
       "game detection log is locked by another editor process"},
  };
  std::uint32_t pid = kPid;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ++pid;
    add_game(pid, GameRelease::Fm27, fs::path(std::to_string(pid)) / "Football Manager 2027");
    // Each case starts from the working log, so the text read next is what must remain unchanged
    // while the log is spoiled.
    env_.set_log_base(good_base);
    const std::string saved_before = fixture::read_text_file(env_.log_file());
    std::optional<files::File> spoiled = c.spoil(env_);
    // Read after spoiling, since the warning names the folder in use at that moment, which the
    // first case has changed.
    const std::string dir = env_.log_dir().string();
    // Throws away what was captured so far, so the text examined below begins with this attach.
    env_.take_err();

    auto game = attach_game(pid, api_, env_.log());
    ASSERT_TRUE(game) << game.error();
    // Both reports still reach standard error, each followed by the warning.
    const std::string err = env_.take_err();
    const std::string warning =
        fmt::format("[ostrival] warning: could not write game detection log in {}: ", dir);
    const std::string summary = address_map::build_summary(*game);
    EXPECT_TRUE(err.starts_with(
        fmt::format("[ostrival] game detection (pid {}):\nFM build detection: PID", pid)))
        << err;
    EXPECT_NE(err.find(fmt::format("\n{}", warning)), std::string::npos) << err;
    // Searches for header, summary and warning as one piece, which proves the second report got
    // its own warning straight after it.
    const std::size_t summary_at =
        err.find(fmt::format("[ostrival] game detection (pid {}):\n{}\n{}", pid, summary, warning));
    ASSERT_NE(summary_at, std::string::npos) << err;
    EXPECT_TRUE(err.ends_with(c.reason + "\n")) << err;
    // The path is built from good_base because in the first case the environment's log still
    // points at the spoiled base.
    EXPECT_EQ(fixture::read_text_file(good_base / "ostrival/logs/game-detection.log"),
              saved_before);

    // Once the log can be written again, the same reports are saved: nothing was lost.
    spoiled.reset();
    env_.set_log_base(good_base);
    // Same pid and same reports as before. Unchanged text is normally not logged again, so this
    // saves them only if the failed attempt was not remembered as done.
    ASSERT_TRUE(attach_game(pid, api_, env_.log()));
    const auto saved = env_.saved_reports(pid);
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_TRUE(saved[0].starts_with(fmt::format("FM build detection: PID {}\n", pid)));
    EXPECT_EQ(saved[1], summary);
  }
}

}  // namespace
}  // namespace velquor::game_identity
